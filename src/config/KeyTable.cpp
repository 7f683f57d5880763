/*
 * Holds the setting keys in two forms: typed tables that tie a key to a member of the settings
 * record, and one flat list of every key with its kind of value. The flat list is built from the
 * typed tables, the stat prefixes, the log formats and the exports, so a row added to one of those
 * appears in it by itself. Lookups go through the flat list.
 */
#include "config/KeyTable.h"

#include "config/ExportKind.h"

const char* const STAT_KEY_PREFIXES[4] = {"stat_min", "stat_max", "stat_wei", "init_stat"};

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The same holds for the decimal and flag tables.
const std::vector<RecordKey<int>>& integer_keys()
{
    static const std::vector<RecordKey<int>> keys = {
        {"chara", &CGAparam::m_chara},
        {"style", &CGAparam::m_style},
        {"level", &CGAparam::m_level},
        {"init_level", &CGAparam::m_init_level},
        {"init_point", &CGAparam::m_init_point},
        {"opt_random_rate", &CGAparam::m_opt_random_rate},
        {"ga_try_time", &CGAparam::m_ga_try_time},
        {"ga_generation", &CGAparam::m_ga_generation},
        {"ga_unit_elite", &CGAparam::m_ga_unit_elite},
        {"ga_unit_twice", &CGAparam::m_ga_unit_twice},
        {"ga_unit_unif", &CGAparam::m_ga_unit_unif},
        {"ga_unit_swap", &CGAparam::m_ga_unit_swap},
        {"ga_rank_param", &CGAparam::m_ga_rank_param},
        {"ga_threads", &CGAparam::m_ga_threads},
        {"ga_islands", &CGAparam::m_ga_islands},
    };
    return keys;
}

const std::vector<RecordKey<double>>& decimal_keys()
{
    static const std::vector<RecordKey<double>> keys = {
        {"stat_wei_hp", &CGAparam::m_stat_wei_hp},
        {"stat_wei_mp", &CGAparam::m_stat_wei_mp},
        {"opt_penalty_xien", &CGAparam::m_opt_penalty_xien},
        {"opt_penalty_stat", &CGAparam::m_opt_penalty_stat},
        {"ga_mutate_rate", &CGAparam::m_ga_mutate_rate},
        {"ga_time_limit", &CGAparam::m_ga_time_limit},
        {"opt_target_confidence", &CGAparam::m_opt_target_confidence},
    };
    return keys;
}

const std::vector<RecordKey<bool>>& flag_keys()
{
    static const std::vector<RecordKey<bool>> keys = {
        {"init_use", &CGAparam::m_init_use},
        {"opt_output_fix", &CGAparam::m_opt_output_fix},
        {"opt_cap_hpmp", &CGAparam::m_opt_cap_hpmp},
        {"opt_polish_deep", &CGAparam::m_opt_polish_deep},
    };
    return keys;
}

namespace {

// The order matters to searches that keep the first of several equal matches, such as the typo
// search in the advice.
std::vector<SettingKey> all_setting_keys()
{
    std::vector<SettingKey> keys;
    for (const RecordKey<int>& k : integer_keys())
        keys.push_back({k.key, ValueKind::integer});
    // Each prefix is joined with each stat letter, so "stat_min" and "S" give "stat_min_S".
    for (const char* prefix : STAT_KEY_PREFIXES)
        for (const TWlvupManual& stat : g_tw_lvup_manual)
            keys.push_back({std::string(prefix) + "_" + stat.abbr, ValueKind::integer});
    for (const RecordKey<double>& k : decimal_keys())
        keys.push_back({k.key, ValueKind::decimal});
    for (const RecordKey<bool>& k : flag_keys())
        keys.push_back({k.key, ValueKind::flag});
    // These keys have no row in the typed tables, so they must be listed by hand to be known at
    // all.
    keys.push_back({INIT_FROM_IMPORT_KEY, ValueKind::flag});
    keys.push_back({INIT_XIEN_KEY, ValueKind::xien});
    for (const char* key : INIT_QUANTITY_KEYS)
        keys.push_back({key, ValueKind::integer});
    keys.push_back({EVALUATE_ONLY_KEY, ValueKind::flag});
    keys.push_back({RANDOM_SEED_KEY, ValueKind::integer});
    keys.push_back({IMPORT_SETTINGS_KEY, ValueKind::flag});
    keys.push_back({"ignored_xien", ValueKind::xien});
    keys.push_back({"ignored_stat", ValueKind::stat});
    for (const LogFormat& format : log_formats())
        keys.push_back({format.import_key, ValueKind::file});
    for (const ExportKind& kind : export_kinds())
        keys.push_back({kind.key, ValueKind::file});
    keys.push_back({"output_encoding", ValueKind::encoding});
    return keys;
}

} // namespace

const std::vector<SettingKey>& setting_keys()
{
    // Built once and never changed afterwards, which keeps the row pointers given out by
    // find_setting_key valid.
    static const std::vector<SettingKey> keys = all_setting_keys();
    return keys;
}

// The match is exact, including case and the underscore: "stat_min-S" gives null even though the
// reader accepts it by pattern.
const SettingKey* find_setting_key(const std::string& key)
{
    for (const SettingKey& entry : setting_keys()) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

bool is_file_key(const char* key)
{
    const SettingKey* entry = find_setting_key(key);
    // An unknown key is no file key, so a misspelled one gives false.
    return entry && entry->kind == ValueKind::file;
}
