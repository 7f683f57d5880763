/*
 * Gathers the rule tables, the settings' keys and the log formats into one JSON object that the
 * page can build its form from. game_tables() makes a rules object, walks characters, stats and
 * skill lines by index, and adds the parts the helpers return. Entries carry their table index,
 * and the Shift_JIS texts are converted to UTF-8 as they are put in. The ordered JSON type keeps
 * members in the order they are added.
 */
#include "web/GameTables.h"

#include <nlohmann/json.hpp>

#include <memory>

#include "config/KeyTable.h"
#include "engine/StopReason.h"
#include "imex/GAimex.h"
#include "text/Encoding.h"
#include "web/PageSettings.h"

using json = nlohmann::ordered_json;

namespace {

const char* kind_name(ValueKind kind)
{
    switch (kind) {
    case ValueKind::integer:
        return "integer";
    case ValueKind::decimal:
        return "decimal";
    case ValueKind::flag:
        return "flag";
    case ValueKind::xien:
        return "skill_line";
    case ValueKind::stat:
        return "stat";
    case ValueKind::file:
        return "file";
    case ValueKind::encoding:
        return "encoding";
    }
    return "";
}

json character_of(const CTWparam& rules, int chara)
{
    json styles = json::array();
    // Each character's three styles lie together in g_tw_style: character 2 has entries 6, 7 and
    // 8.
    for (int k = 0; k < 3; k++) {
        const TWstyle& style = g_tw_style[3 * chara + k];
        styles.push_back(json{{"index", 3 * chara + k},
                              {"name", sjis_to_utf8(style.name)},
                              {"skill_line", rules.str2idx(style.xien)}});
    }
    json lines = json::array();
    for (int x = 0; x < XIEN_NUM; x++) {
        // A zero in the first threshold column leaves the line out for this character. Positions
        // in the array then no longer match skill line numbers, which is why each entry carries
        // its index.
        if (rules.skill_level_find(chara, x, 0) == 0)
            continue;
        json thresholds = json::array();
        for (int j = 0; j < SKILL_COLUMNS; j++)
            thresholds.push_back(rules.skill_level_find(chara, x, j));
        lines.push_back(json{{"index", x}, {"thresholds", thresholds}});
    }
    return json{{"index", chara},
                {"name", sjis_to_utf8(rules.idx2str_chara(chara, false))},
                {"styles", styles},
                {"skill_lines", lines}};
}

// How the page tells a search that stopped before its end.
const char* stop_text(StopReason reason)
{
    // These literals are Shift_JIS; stop_reasons() converts them before they enter the JSON.
    switch (reason) {
    case StopReason::none:
        return "";
    case StopReason::interrupt:
        return "停止ボタンで止めました";
    case StopReason::time_limit:
        return "制限時間で止まりました";
    case StopReason::stalled:
        return "新しい計画が見つからなくなったため止まりました";
    }
    return "";
}

// {"interrupt": "停止ボタンで止めました", ...}: every name "stopped_by"
// can have, with its text.
json stop_reasons()
{
    json reasons = json::object();
    for_each_stop_reason([&](StopReason reason) { reasons[stop_reason_name(reason)] = sjis_to_utf8(stop_text(reason)); });
    return reasons;
}

json keys_with_defaults()
{
    // Freshly constructed settings supply the defaults, so the page shows the values a run starts
    // from and no second list has to be kept in step.
    const PageSettings defaults;
    const json values = defaults.values();
    json keys = json::array();
    for (const SettingKey& entry : setting_keys()) {
        json key{{"key", entry.key}, {"kind", kind_name(entry.kind)}};
        // The test must come before the lookup: values is const, and operator[] on a const object
        // may not be given a missing key. A key without a value is still listed, only without
        // "default".
        if (values.contains(entry.key))
            key["default"] = values[entry.key];
        keys.push_back(key);
    }
    return keys;
}

// What the page offers of each log format: the choice of the log it reads
// and the download of the plan found.
json log_formats_json()
{
    json formats = json::array();
    for (const LogFormat& format : log_formats()) {
        // The native format is recognised by its address, not its name, so the loop has to take
        // each format by reference; a copy would never compare equal.
        formats.push_back(json{{"name", format.name},
                               {"title", sjis_to_utf8(format.title)},
                               {"download", format.download},
                               {"native", &format == &native_log_format()}});
    }
    return formats;
}

} // namespace

json game_tables()
{
    const auto rules = std::make_unique<CTWparam>();  // its tables are large for a thread's stack
    json characters = json::array();
    for (int chara = 0; chara < CHARA_NUM; chara++)
        characters.push_back(character_of(*rules, chara));
    json stats = json::array();
    for (int s = 0; s < STAT_NUM; s++)
        stats.push_back(json{{"index", s}, {"key", g_tw_lvup_manual[s].abbr}, {"name", g_tw_lvup_manual[s].name}});
    json skill_lines = json::array();
    for (int x = 0; x < XIEN_NUM; x++) {
        const TWlvupAuto& line = g_tw_lvup_auto[x];
        skill_lines.push_back(json{{"index", x},
                                   {"name", sjis_to_utf8(line.name)},
                                   {"main_stat", line.stat_main},
                                   {"sub_stat", line.stat_sub}});
    }
    return json{{"characters", characters},
                {"stats", stats},
                {"skill_lines", skill_lines},
                {"keys", keys_with_defaults()},
                {"stop_reasons", stop_reasons()},
                {"log_formats", log_formats_json()},
                {"limits", {{"request_bytes", REQUEST_BODY_LIMIT}, {"log_bytes", LOG_SIZE}}}};
}
