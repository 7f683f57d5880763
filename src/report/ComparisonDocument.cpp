#include "report/ComparisonDocument.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "rules/TWparam.h"

using json = nlohmann::ordered_json;

namespace {

// Stats are multiples of a hundredth; differences are taken in hundredths
// so that they are exact.
long long hundredths(const json& value)
{
    return std::llround(value.get<double>() * 100);
}

json difference(const json& a, const json& b)
{
    if (a.is_number_integer() && b.is_number_integer())
        return b.get<long long>() - a.get<long long>();
    return double(hundredths(b) - hundredths(a)) / 100;
}

json stats_difference(const json& a, const json& b)
{
    json out = json::array();
    for (int s = 0; s < STAT_NUM; s++)
        out.push_back(difference(a[s], b[s]));
    return out;
}

// The entry of levels[] for a level; null when the plan does not reach it
// or starts after it.
const json* level_row(const json& plan, int level)
{
    const json& levels = plan["levels"];
    const int index = level - levels.front()["level"].get<int>();
    return index >= 0 && index < int(levels.size()) ? &levels[size_t(index)] : nullptr;
}

// A continued plan's road goes through its history (the levels played
// before its start state) and then its own levels: the entry of the
// history for a level, null outside it.
const json* history_row(const json& plan, int level)
{
    const json& history = plan["history"];
    if (!history.is_object() || level < 1 || level > history["last_level"].get<int>())
        return nullptr;
    return &history["levels"][size_t(level - 1)];
}

// The first level of a plan's road that has a choice.
int first_on_road(const json& plan)
{
    return plan["history"].is_object() ? 2 : plan["settings"]["start"]["level"].get<int>() + 1;
}

int last_planned(const json& plan)
{
    return plan["level"];
}

// The row of the road that holds a level's choice: the plan's own, else
// its history's.
const json* choice_row(const json& plan, int level)
{
    const json* row = level_row(plan, level);
    if (row && row->contains("xien"))
        return row;
    row = history_row(plan, level);
    return row && row->contains("xien") ? row : nullptr;
}

// The choice a plan makes on reaching a level, named; null when the level
// is not on its road.
json choice_at(const json& plan, int level)
{
    const json* row = choice_row(plan, level);
    if (!row)
        return nullptr;
    const int xien = (*row)["xien"];
    const int stat = (*row)["stat"];
    return {{"xien", {{"index", xien}, {"name", plan["names"]["skill_lines"][xien]}}},
            {"stat", plan["names"]["stats"][stat]}};
}

// The state after a level: the plan's own (its start state among them),
// else its history's.
json state_at(const json& plan, int level)
{
    const json* row = level_row(plan, level);
    if (!row)
        row = history_row(plan, level);
    if (!row)
        return nullptr;
    return {{"stats", (*row)["stats"]}, {"point", (*row)["point"]}};
}

json state_difference(const json& a, const json& b)
{
    if (a.is_null() || b.is_null())
        return nullptr;
    return {{"stats", stats_difference(a["stats"], b["stats"])}, {"point", difference(a["point"], b["point"])}};
}

// The last level of each of a plan's own bands.
std::set<int> band_ends(const json& plan)
{
    std::set<int> ends;
    for (const json& band : plan["bands"])
        ends.insert(band["last"].get<int>());
    return ends;
}

// The last level of each band of a plan's road: its own bands' and its
// history's (where the history's choice changes, and its last level).
std::set<int> road_band_ends(const json& plan)
{
    std::set<int> ends = band_ends(plan);
    const json& history = plan["history"];
    if (history.is_object()) {
        const int last = history["last_level"];
        for (int level = 2; level <= last; level++)
            if (level == last || choice_at(plan, level + 1) != choice_at(plan, level))
                ends.insert(level);
    }
    return ends;
}

std::set<int> joined(std::set<int> a, const std::set<int>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Both plans' roads cut at every level where either changes its choice.
json shared_axis(const json& a, const json& b)
{
    std::set<int> starts;
    for (const json* plan : {&a, &b}) {
        for (const json& band : (*plan)["bands"])
            starts.insert(band["first"].get<int>());
        if ((*plan)["history"].is_object())
            starts.insert(2);
    }
    for (const int end : joined(road_band_ends(a), road_band_ends(b)))
        starts.insert(end + 1);
    json axis = json::array();
    for (auto it = starts.begin(); std::next(it) != starts.end(); ++it) {
        const int first = *it;
        const int last = *std::next(it) - 1;
        const json in_a = choice_at(a, first);
        const json in_b = choice_at(b, first);
        axis.push_back({{"first", first}, {"last", last}, {"a", in_a}, {"b", in_b}, {"differ", in_a != in_b}});
    }
    return axis;
}

// The state of both after every level where a band of either ends: where
// one switches, and the end of each.
json switch_levels(const json& a, const json& b)
{
    json rows = json::array();
    const std::set<int> a_ends = band_ends(a);
    const std::set<int> b_ends = band_ends(b);
    for (const int level : joined(a_ends, b_ends)) {
        const json in_a = state_at(a, level);
        const json in_b = state_at(b, level);
        rows.push_back({{"level", level},
                        {"band_end", {{"a", a_ends.count(level) != 0}, {"b", b_ends.count(level) != 0}}},
                        {"a", in_a},
                        {"b", in_b},
                        {"difference", state_difference(in_a, in_b)}});
    }
    return rows;
}

json first_difference(const json& a, const json& b)
{
    const int from = std::min(first_on_road(a), first_on_road(b));
    const int to = std::max(last_planned(a), last_planned(b));
    for (int level = from; level <= to; level++) {
        const json in_a = choice_at(a, level);
        const json in_b = choice_at(b, level);
        if (in_a != in_b)
            return {{"level", level}, {"a", in_a}, {"b", in_b}};
    }
    return nullptr;
}

// One object {"a", "b", "difference"} of a field of both plans.
json side_by_side(const json& a, const json& b, const std::function<json(const json&)>& field,
                  const std::function<json(const json&, const json&)>& differ)
{
    const json in_a = field(a);
    const json in_b = field(b);
    return {{"a", in_a}, {"b", in_b}, {"difference", differ(in_a, in_b)}};
}

json final_state(const json& plan)
{
    json stats = json::array();
    for (const json& stat : plan["final"]["stats"])
        stats.push_back(stat["value"]);
    return {{"stats", stats}, {"point", plan["final"]["point"]}};
}

json range_of(const json& quantity)
{
    return {{"min", quantity["min"]},
            {"max", quantity["max"]},
            {"central_min", quantity["central"]["min"]},
            {"central_max", quantity["central"]["max"]},
            {"mean", quantity["mean"]}};
}

json fields_difference(const json& a, const json& b)
{
    json out = json::object();
    for (const auto& field : a.items())
        out[field.key()] = difference(field.value(), b[field.key()]);
    return out;
}

json quantities(const json& a, const json& b)
{
    json out = json::array();
    for (size_t q = 0; q < a["quantities"].size(); q++) {
        json row = side_by_side(
            a, b, [q](const json& plan) { return range_of(plan["quantities"][q]); }, fields_difference);
        json named = {{"name", a["quantities"][q]["name"]}};
        named.update(row);
        out.push_back(named);
    }
    return out;
}

json score(const json& a, const json& b)
{
    const auto total_and_terms = [](const json& plan) -> json {
        json fields = {{"total", plan["score"]["total"]}};
        fields.update(plan["score"]["terms"]);
        return fields;
    };
    return side_by_side(a, b, total_and_terms, fields_difference);
}

json switches(const json& a, const json& b)
{
    json out = json::object();
    for (const json* plan : {&a, &b}) {
        const PlanSwitches counted = count_switches(*plan);
        out[plan == &a ? "a" : "b"] = {
            {"bands", (*plan)["bands"].size()}, {"skill_line", counted.skill_line}, {"stat", counted.stat}};
    }
    return out;
}

// The settings that tell the evaluations apart, as the player names them:
// a score of one plan and one of the other mean the same only where none
// of these differ.
struct SettingField {
    std::string key;
    std::string name;
    std::function<std::string(const json&)> text;
};

std::string number_text(const json& value)
{
    if (value.is_number_float()) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value.get<double>());
        return text;
    }
    return value.dump();
}

std::string names_text(const json& names)
{
    std::string text;
    for (const json& name : names)
        text += (text.empty() ? "" : u8"、") + name.get<std::string>();
    return text.empty() ? u8"なし" : text;
}

std::string start_text(const json& plan)
{
    const json& start = plan["settings"]["start"];
    std::string text = "Lv " + start["level"].dump() + u8"、残りポイント " + start["point"].dump();
    for (int s = 0; s < STAT_NUM; s++)
        text += " " + plan["names"]["stats"][s]["key"].get<std::string>() + number_text(start["stats"][s]);
    return text;
}

std::vector<SettingField> setting_fields(const json& names)
{
    std::vector<SettingField> fields = {
        {"chara", u8"キャラクター", [](const json& p) { return p["character"]["name"].get<std::string>(); }},
        {"style", u8"スタイル", [](const json& p) { return p["style"]["name"].get<std::string>(); }},
        {"level", u8"キャラクターレベル", [](const json& p) { return number_text(p["level"]); }},
        {"init_use", u8"初期状態", start_text},
        {"opt_random_rate", u8"ランダム上昇率", [](const json& p) { return number_text(p["settings"]["random_rate"]) + "%"; }},
    };
    const struct {
        const char* prefix;
        const char* field;
        const char* label;
    } stat_fields[] = {{"stat_min_", "target", u8"目標値"}, {"stat_max_", "maximum", u8"最大値"}, {"stat_wei_", "weight", u8"重要度"}};
    for (int s = 0; s < STAT_NUM; s++) {
        const std::string key = names["stats"][s]["key"];
        for (const auto& f : stat_fields) {
            const std::string field = f.field;
            fields.push_back({f.prefix + key, names["stats"][s]["name"].get<std::string>() + f.label,
                              [s, field](const json& p) { return number_text(p["settings"]["stats"][s][field]); }});
        }
    }
    fields.push_back({"ignored_stat", u8"上げないステータス", [](const json& p) {
                          json names = json::array();
                          for (int s = 0; s < STAT_NUM; s++) {
                              if (p["settings"]["stats"][s]["ignored"].get<bool>())
                                  names.push_back(p["names"]["stats"][s]["name"]);
                          }
                          return names_text(names);
                      }});
    fields.push_back({"ignored_xien", u8"選ばない系統",
                      [](const json& p) { return names_text(p["settings"]["ignored_skill_lines"]); }});
    fields.push_back({"stat_wei_hp", u8"HP重要度", [](const json& p) { return number_text(p["settings"]["hp_weight"]); }});
    fields.push_back({"stat_wei_mp", u8"MP重要度", [](const json& p) { return number_text(p["settings"]["mp_weight"]); }});
    fields.push_back({"opt_penalty_xien", u8"系統変更ペナルティ",
                      [](const json& p) { return number_text(p["settings"]["penalty_xien"]); }});
    fields.push_back({"opt_penalty_stat", u8"ステータス変更ペナルティ",
                      [](const json& p) { return number_text(p["settings"]["penalty_stat"]); }});
    return fields;
}

json settings_differences(const json& a, const json& b)
{
    json out = json::array();
    for (const SettingField& field : setting_fields(a["names"])) {
        const std::string in_a = field.text(a);
        const std::string in_b = field.text(b);
        if (in_a != in_b)
            out.push_back({{"setting", field.key}, {"name", field.name}, {"a", in_a}, {"b", in_b}});
    }
    return out;
}

// The ranges of a plan whose start state does not give them are what its
// planned levels add: u8"。HP・MP は Lv 61 から増える分".
std::string added_only(const json& plan)
{
    std::string names;
    for (const json& quantity : plan["quantities"])
        if (quantity["start"].is_null())
            names += (names.empty() ? "" : u8"・") + quantity["name"].get<std::string>();
    if (names.empty())
        return "";
    return u8"。" + names + u8" は Lv " + std::to_string(plan["settings"]["start"]["level"].get<int>() + 1) +
           u8" から増える分";
}

// A continued plan names what it goes on from, and the level of its start
// state, in a sentence after the plan's name: u8"A の Lv 60 の状態からの
// 続きです (...)".
json continued_from(const PlanOrigin& from, const json& plan)
{
    if (from.continues.from.empty() || !plan["history"].is_object())
        return nullptr;
    const std::string level = plan["history"]["last_level"].dump();
    const bool log = from.continues.from == "history";
    const std::string road = log ? from.continues.file + " (" + from.continues.format + ")" : from.continues.from;
    return {{"from", from.continues.from},
            {"file", from.continues.file},
            {"log_format", from.continues.format},
            {"level", plan["history"]["last_level"]},
            {"text", road + u8" の Lv " + level + u8" の状態からの続きです (Lv 2 - Lv " + level + u8" は" +
                         (log ? std::string(u8"そのログ") : " " + from.continues.from + " ") + u8"のとおり" +
                         added_only(plan) + ")"}};
}

json plan_entry(const char* label, const PlanOrigin& from, const json& plan)
{
    return {{"label", label},
            {"file", from.file},
            {"log_format", from.format},
            {"continues", continued_from(from, plan)},
            {"plan", plan}};
}

} // namespace

PlanSwitches count_switches(const json& plan)
{
    PlanSwitches counted;
    const json* before = nullptr;
    for (const json& row : plan["levels"]) {
        if (!row.contains("xien"))
            continue;
        if (before) {
            counted.skill_line += row["xien"] != (*before)["xien"];
            counted.stat += row["stat"] != (*before)["stat"];
        }
        before = &row;
    }
    return counted;
}

json comparison_document(const json& a, const PlanOrigin& a_from, const json& b, const PlanOrigin& b_from)
{
    return {{"format", "varnel-comparison"},
            {"version", COMPARISON_DOCUMENT_VERSION},
            {"plans", json::array({plan_entry("A", a_from, a), plan_entry("B", b_from, b)})},
            {"settings_differences", settings_differences(a, b)},
            {"first_difference", first_difference(a, b)},
            {"switches", switches(a, b)},
            {"axis", shared_axis(a, b)},
            {"levels", switch_levels(a, b)},
            {"final", side_by_side(a, b, final_state, state_difference)},
            {"quantities", quantities(a, b)},
            {"score", score(a, b)}};
}
