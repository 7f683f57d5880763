/*
 * Builds the report page as one HTML string out of the plan's JSON document; apart from counting
 * bands and switches and choosing what to mark, it works out nothing about the plan itself.
 * plan_page joins the sections in reading order, and each section function only reads the document
 * and returns its own markup, so none depends on another having run. The document must be
 * complete: looking up a missing key in a const json object is undefined, not an empty value.
 * Japanese literals carry u8 to stay UTF-8 whatever the compiler's execution character set.
 */
#include "report/PlanPage.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "engine/StopReason.h"
#include "report/ComparisonDocument.h"
#include "report/PageText.h"
#include "report/PlanCharts.h"

using json = nlohmann::ordered_json;
using namespace varnel_report;

namespace {

// Below this chance a target is marked as one a player may well miss.
constexpr double RISKY_CHANCE = 0.95;

// Names and notes from the document go through here, so that characters special to HTML can't
// break the markup. It throws if the value isn't a string.
std::string text_of(const json& value)
{
    return escaped(value.get<std::string>());
}

std::string integer(const json& value)
{
    return std::to_string(value.get<long long>());
}

// A decimal setting as it was given: no trailing zeros.
std::string decimal(const json& value)
{
    // %g keeps six significant digits and drops trailing zeros: 0.50 shows as 0.5, 3.0 as 3.
    return format("%g", value.get<double>());
}

// Stat values are multiples of 0.01; the band rows show their whole
// points, as the text report does.
std::string whole_points(const json& value)
{
    // Rounds to hundredths before cutting, as a double may lie a hair below the value it stands
    // for: something like 57.9999999 still shows 58, while a true 57.99 shows 57.
    return std::to_string(std::llround(value.get<double>() * 100) / 100);
}

std::string stat_name(const json& document, int s)
{
    return text_of(document["names"]["stats"][s]["name"]);
}

// Both parts go in as they are, because cells may hold markup such as a line break; callers escape
// their own text.
std::string row(const std::string& head, const std::string& cell)
{
    return "<tr><th>" + head + "</th><td>" + cell + "</td></tr>";
}

// Opens html and body, which plan_page closes after the footer.
std::string page_head(const json& document)
{
    return "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width\">"
           "<title>" +
           text_of(document["character"]["name"]) + " / " + text_of(document["style"]["name"]) + u8" Lv " +
           integer(document["level"]) + u8" の育成計画 - Varnel for TalesWeaver</title><style>" + REPORT_STYLE +
           "</style></head><body>";
}

bool missed(const json& stat)
{
    // A stat of weight 0 can have a shortfall too, but the score ignores it, so it doesn't count
    // as missed.
    return stat["weight"].get<long long>() != 0 && stat["shortfall"].get<double>() > 0;
}

} // namespace

// Gives one of three verdicts: the missed stats with their shortfalls, else all reached, else no
// target. The last needs the separate any_target flag, since an empty list alone can't tell "all
// reached" from "nothing asked for". It stands between the two unnamed namespaces so that it has
// external linkage, unlike the helpers around it.
std::string targets_summary(const json& document)
{
    std::string missed_list;
    bool any_target = false;
    const json& stats = document["final"]["stats"];
    for (int s = 0; s < STAT_NUM; s++) {
        any_target = any_target || (stats[s]["weight"].get<long long>() != 0 && stats[s]["target"].get<int>() > 0);
        if (missed(stats[s]))
            missed_list += (missed_list.empty() ? "" : u8"、") + stat_name(document, s) + u8" あと " +
                           fixed(stats[s]["shortfall"], 2);
    }
    if (!missed_list.empty())
        return u8"<span class=\"missed\">目標に届かない: " + missed_list + "</span>";
    return any_target ? u8"<span class=\"reached\">目標をすべて達成</span>" : std::string(u8"目標なし");
}

namespace {

std::string page_header(const json& document)
{
    const json& settings = document["settings"];
    return "<header><h1>" + text_of(document["character"]["name"]) + " / " + text_of(document["style"]["name"]) +
           u8" の育成計画</h1><p class=\"summary\">Lv " + integer(settings["start"]["level"]) + u8" → Lv " +
           integer(document["level"]) + u8"　・　ランダム上昇率 " + integer(settings["random_rate"]) +
           u8"%　・　スコア <b>" + integer(document["score"]["total"]) + u8"</b>　・　" + targets_summary(document) +
           "</p></header>";
}

std::string start_description(const json& document)
{
    const json& start = document["settings"]["start"];
    // Any origin other than "style" is worded as a given start state, with its level.
    std::string text = start["from"] == "style" ? u8"スタイルの初期状態 (Lv 1)"
                                                 : u8"指定した初期状態 (Lv " + integer(start["level"]) + ")";
    text += u8"、残りポイント " + integer(start["point"]) + "<br>";
    for (int s = 0; s < STAT_NUM; s++)
        text += (s ? " " : "") + stat_name(document, s) + " " + whole_points(start["stats"][s]);
    return text;
}

// Shows the setting and what one change costs in score, a hundred times as much: 1.5 reads as 150
// points. Rounding keeps a product such as 28.999999999999996 for 0.29 from showing as 28.
std::string penalty(const json& value)
{
    return decimal(value) + u8" (1回につき " + std::to_string(std::lround(value.get<double>() * 100)) + u8" 点)";
}

// Fills two lists, skill lines and stats, and only then puts them in rows. Excluded choices that
// the plan still uses are added to the list of their kind, with the levels, so that the row
// doesn't seem to contradict the plan below it.
std::string ignored_description(const json& document)
{
    std::string names;
    for (const json& name : document["settings"]["ignored_skill_lines"])
        names += (names.empty() ? "" : u8"、") + text_of(name);
    std::string stats;
    for (int s = 0; s < STAT_NUM; s++) {
        if (document["settings"]["stats"][s]["ignored"].get<bool>())
            stats += (stats.empty() ? "" : u8"、") + stat_name(document, s);
    }
    // An imported plan keeps its levels as they are, excluded or not.
    for (const json& use : document["excluded_used"])
        (use["kind"] == "stat" ? stats : names) += u8" (" + text_of(use["name"]) + u8" は計画の " +
                                                   text_of(use["levels"]) + u8" で使われています)";
    return row(u8"選ばない系統", names.empty() ? u8"なし" : names) +
           row(u8"上げないステータス", stats.empty() ? u8"なし" : stats);
}

std::string search_description(const json& document)
{
    const json& s = document["settings"]["search"];
    std::string text = u8"試行 " + integer(s["trials"]) + u8" 回 × " + integer(s["generations"]) + u8" 世代、集団 " +
                       integer(s["population"]) + u8" (エリート " + integer(s["elite"]) + u8"、二点交叉 " +
                       integer(s["two_point"]) + u8"、一様交叉 " + integer(s["uniform"]) + u8"、入れ替え " +
                       integer(s["relocation"]) + u8")<br>選択の強さ " + integer(s["rank_param"]) +
                       u8"%、突然変異率 " + decimal(s["mutate_rate"]) + u8"%、制限時間 ";
    // A limit of 0 or less means the search has none.
    text += s["time_limit"].get<double>() > 0 ? decimal(s["time_limit"]) + u8" 秒" : std::string(u8"なし");
    return row(u8"探索の設定", text);
}

std::string general_settings(const json& document)
{
    const json& settings = document["settings"];
    std::string table = "<table class=\"settings\">";
    table += row(u8"キャラクター", text_of(document["character"]["name"]));
    table += row(u8"スタイル", text_of(document["style"]["name"]));
    table += row(u8"開始", start_description(document));
    table += row(u8"キャラクターレベル", "Lv " + integer(document["level"]));
    table += row(u8"ランダム上昇率", integer(settings["random_rate"]) + u8"% (系統の副ステータスも上がる確率)");
    table += row(u8"HP重要度", decimal(settings["hp_weight"]) + u8" (HP 1 につき " +
                                   format("%g", settings["hp_weight"].get<double>() * 100) + u8" 点)");
    table += row(u8"MP重要度", decimal(settings["mp_weight"]) + u8" (MP 1 につき " +
                                   format("%g", settings["mp_weight"].get<double>() * 100) + u8" 点)");
    table += row(u8"系統変更ペナルティ", penalty(settings["penalty_xien"]));
    table += row(u8"ステータス変更ペナルティ", penalty(settings["penalty_stat"]));
    table += ignored_description(document);
    table += search_description(document);
    return table + "</table>";
}

std::string stat_settings(const json& document)
{
    std::string table = "<table class=\"targets\"><tr><th>" + std::string(u8"ステータス") +
                        u8"</th><th class=\"n\">目標値</th><th class=\"n\">最大値</th><th class=\"n\">重要度</th></tr>";
    for (int s = 0; s < STAT_NUM; s++) {
        const json& setting = document["settings"]["stats"][s];
        const bool scored = setting["weight"].get<long long>() != 0;
        // The coloured edge uses the stat's colour from STAT_COLOURS, as the legend, the band rows
        // and the final table do, so a stat can be followed through the page.
        table += format("<tr><td style=\"border-left:5px solid %s\">", STAT_COLOURS[s]) + stat_name(document, s) +
                 "</td><td class=\"n\">" + integer(setting["target"]) + "</td><td class=\"n\">" +
                 integer(setting["maximum"]) + "</td><td class=\"n\">" +
                 (scored ? integer(setting["weight"]) : std::string(u8"0 (スコア対象外)")) + "</td></tr>";
    }
    return table + "</table>";
}

std::string settings_section(const json& document)
{
    return u8"<section id=\"settings\"><h2>設定</h2><div class=\"pair\">" + general_settings(document) +
           stat_settings(document) + "</div></section>";
}

// What the settings allowed and what the plan left short: the notes made
// before the search (start state, feasibility), each missed target with
// its likeliest reason, and a continued log's levels before the plan.
std::string outcome_section(const json& document)
{
    std::string items;
    for (const json& note : document["notes"])
        items += std::string(note["warning"].get<bool>() ? "<li class=\"missed\">" : "<li>") + text_of(note["text"]) +
                 "</li>";
    // The loop variable hides the function missed() in here; the texts come ready-made from the
    // document.
    for (const json& missed : document["missed_targets"])
        items += "<li class=\"missed\">" + text_of(missed["text"]) + "</li>";
    const json& history = document["history"];
    std::string past;
    // Without a continued log, history isn't an object and the table is left out.
    if (history.is_object()) {
        past = u8"<h3>これまでの育成 (" + text_of(history["source"]) + u8")</h3><table class=\"history\"><tr><th>レベル</th>"
               u8"<th>系統</th><th>ステータス</th><th class=\"n\">残りP</th></tr>";
        const json& levels = history["levels"];
        // Entry 0 isn't listed; the rows begin with entry 1. Neighbouring levels with the same
        // line and stat become one row: if levels 2 to 10 agree and 11 differs, the row reads "Lv
        // 2 - 10" and shows the points left at level 10. Setting i to end makes the next row start
        // at 11.
        for (size_t i = 1; i < levels.size(); i++) {
            size_t end = i;
            while (end + 1 < levels.size() && levels[end + 1]["xien"] == levels[i]["xien"] &&
                   levels[end + 1]["stat"] == levels[i]["stat"])
                end++;
            past += "<tr><td>Lv " + integer(levels[i]["level"]) + " - " + integer(levels[end]["level"]) + "</td><td>" +
                    text_of(document["names"]["skill_lines"][levels[i]["xien"].get<int>()]) + "</td><td>" +
                    stat_name(document, levels[i]["stat"].get<int>()) + "</td><td class=\"n\">" +
                    integer(levels[end]["point"]) + "</td></tr>";
            i = end;
        }
        past += "</table>";
    }
    // With neither notes nor history the whole section goes, heading included.
    if (items.empty() && past.empty())
        return "";
    return u8"<section id=\"outcome\"><h2>計画について</h2>" + (items.empty() ? "" : "<ul>" + items + "</ul>") + past +
           "</section>";
}

std::string legend(const json& document)
{
    std::string text = "<div class=\"legend\">";
    for (int s = 0; s < STAT_NUM; s++)
        text += format("<span><i style=\"border-color:%s\"></i>", STAT_COLOURS[s]) + stat_name(document, s) +
                "</span>";
    text += u8"<span class=\"note\">破線: 目標値　点線: 最大値 (重要度 0 のステータスと最大値 255 は描きません)　"
            u8"背景の帯: 育成計画の帯 (系統とステータス)　縦の線: 系統の切り替え</span></div>";
    return text;
}

std::string growth_section(const json& document)
{
    return u8"<section id=\"growth\"><h2>レベルごとのステータス</h2>" + legend(document) + growth_chart(document) +
           "</section>";
}

// Whether band i takes another skill line than the band before it.
bool switches_line(const json& bands, size_t i)
{
    // The first band has none before it, so it is never a switch; the test also keeps i - 1 from
    // wrapping round. Indexes are compared, not names.
    return i > 0 && bands[i]["xien"]["index"] != bands[i - 1]["xien"]["index"];
}

// Makes one row with three leading cells, a cell for each stat and the points left, matching the
// heading that bands_section writes. The id counts from 1 and is what the links of glance_switches
// point to, so both must number the bands alike.
std::string band_row(const json& document, const json& bands, size_t i)
{
    const json& band = bands[i];
    const int stat = band["stat"]["index"];
    const bool switched = switches_line(bands, i);
    std::string row = format("<tr class=\"band%s\" id=\"band-%zu\"><td class=\"levels\">Lv ", switched ? " switch" : "",
                             i + 1) +
                      integer(band["first"]) + " - " + integer(band["last"]) +
                      (switched ? u8"<span class=\"switch-mark\">系統の切り替え</span>" : "") + "</td><td>" +
                      text_of(band["xien"]["name"]) + "</td>" +
                      format("<td style=\"border-left:5px solid %s\">", STAT_COLOURS[stat]) +
                      text_of(band["stat"]["name"]) + "</td>";
    // Each number cell repeats its column's heading in data-label, so the heading is available
    // without the table's first row.
    for (int s = 0; s < STAT_NUM; s++)
        row += "<td class=\"n\" data-label=\"" + stat_name(document, s) + "\">" + whole_points(band["stats"][s]) +
               "</td>";
    return row + u8"<td class=\"n\" data-label=\"残りP\">" + integer(band["point"]) + "</td></tr>";
}

std::string bands_section(const json& document)
{
    std::string table = u8"<section id=\"bands\"><h2>育成計画</h2><p>レベルの帯ごとに、取る系統と振るステータス、"
                        u8"帯の終わりのステータスと残りポイント。系統を切り替える帯は上に線を引いています。</p>"
                        u8"<table class=\"bands\"><tr class=\"head\"><th>レベル</th><th>系統</th><th>ステータス</th>";
    for (int s = 0; s < STAT_NUM; s++)
        table += "<th class=\"n\">" + stat_name(document, s) + "</th>";
    table += u8"<th class=\"n\">残りP</th></tr>";
    const json& bands = document["bands"];
    for (size_t i = 0; i < bands.size(); i++)
        table += band_row(document, bands, i);
    return table + "</table></section>";
}

// The plan at a glance, before the settings: the verdict on the targets,
// the bands, the skill-line switches (each a link to its band's row) and
// the stat switches counted, and the targets missed.
std::string glance_switches(const json& bands)
{
    // A band that changes only the stat is passed over. With lines A, A, B over three bands the
    // count is 1, and the single link goes to band-3 and names A and B.
    std::string list;
    int count = 0;
    for (size_t i = 1; i < bands.size(); i++) {
        if (!switches_line(bands, i))
            continue;
        count++;
        list += (list.empty() ? "" : u8"、") + format("<a href=\"#band-%zu\">Lv ", i + 1) +
                integer(bands[i]["first"]) + " " + text_of(bands[i - 1]["xien"]["name"]) + u8" → " +
                text_of(bands[i]["xien"]["name"]) + "</a>";
    }
    return count == 0 ? std::string(u8"なし") : std::to_string(count) + u8" 回: " + list;
}

// Picks the same stats as targets_summary but gives the target and the final value beside each
// shortfall, so the two places agree on what was missed.
std::string missed_targets(const json& document)
{
    std::string list;
    const json& stats = document["final"]["stats"];
    for (int s = 0; s < STAT_NUM; s++) {
        if (missed(stats[s]))
            list += (list.empty() ? "" : u8"、") + stat_name(document, s) + u8" (目標値 " + integer(stats[s]["target"]) +
                    u8"、最終値 " + fixed(stats[s]["value"], 2) + u8"、あと " + fixed(stats[s]["shortfall"], 2) + ")";
    }
    return list.empty() ? std::string(u8"なし") : "<span class=\"missed\">" + list + "</span>";
}

std::string glance_section(const json& document)
{
    const json& bands = document["bands"];
    // Only the stat count is taken from here; glance_switches counts the line switches itself,
    // because it lists them as well.
    const PlanSwitches counted = count_switches(document);
    const auto item = [](const char* term, const std::string& text) {
        return std::string("<dt>") + term + "</dt><dd>" + text + "</dd>";
    };
    // There must be at least one band: front() and back() of an empty array are undefined.
    return u8"<section id=\"glance\"><h2>計画のあらまし</h2><dl class=\"glance\">" +
           item(u8"判定", targets_summary(document)) +
           item(u8"帯", std::to_string(bands.size()) + u8" (Lv " + integer(bands.front()["first"]) + u8" → Lv " +
                           integer(bands.back()["last"]) + ")") +
           item(u8"系統の切り替え", glance_switches(bands)) +
           item(u8"ステータスの切り替え", std::to_string(counted.stat) + u8" 回") +
           item(u8"届かない目標値", missed_targets(document)) + "</dl></section>";
}

// What became of a stat's target: missed (by how much), reached, or no
// target the score counts.
std::string verdict(const json& stat)
{
    // The first test that fits wins. A stat without weight is never called missed, a shortfall
    // outranks the rest, and a stat at its maximum says so rather than how far it is past its
    // target. With target 100, maximum 150 and value 112.50 the result is the reached text with
    // +12.50.
    if (stat["weight"].get<long long>() == 0)
        return u8"<span class=\"muted\">スコア対象外</span>";
    const double value = stat["value"];
    if (stat["shortfall"].get<double>() > 0)
        return u8"<span class=\"missed\">目標に届かず: あと " + fixed(stat["shortfall"], 2) + "</span>";
    // A maximum of NO_MAXIMUM or more counts as none, so reaching it isn't reported.
    if (stat["maximum"].get<int>() < NO_MAXIMUM && value >= stat["maximum"].get<double>())
        return u8"<span class=\"reached\">最大値に到達</span>";
    if (stat["target"].get<int>() > 0)
        return u8"<span class=\"reached\">目標を達成 (+" + fixed(value - stat["target"].get<double>(), 2) + ")</span>";
    return u8"<span class=\"muted\">目標なし</span>";
}

// The chance that the stat ends at or above its target, its secondary
// gains coming as they may; marked below 95 %, where a player following
// the plan misses it more than once in twenty.
std::string target_chance(const json& stat)
{
    // Without a target there is no chance to state, and the cell stays empty. The weight isn't
    // looked at, so an unscored stat with a target still shows its chance.
    if (stat["target"].get<int>() == 0)
        return "";
    const double chance = stat["probability_met"];
    // Cuts to a tenth of a percent instead of rounding: 0.9996 shows as 99.9 %, not as a certain
    // 100.0 %, and 0.9499 as 94.9 %, which agrees with its risky mark. Exactly 0.95 isn't marked.
    return format("<span class=\"%s\">%.1f%%</span>", chance < RISKY_CHANCE ? "risky" : "muted",
                  std::floor(chance * 1000) / 10);
}

std::string final_section(const json& document)
{
    std::string table = u8"<section id=\"final\"><h2>最終ステータス</h2><table class=\"final\"><tr><th>ステータス</th>"
                        u8"<th class=\"n\">最終値</th><th class=\"n\">目標値</th><th class=\"n\">届く確率</th>"
                        u8"<th class=\"n\">最大値</th>"
                        u8"<th class=\"n\">重要度</th><th>判定</th></tr>";
    const json& stats = document["final"]["stats"];
    for (int s = 0; s < STAT_NUM; s++) {
        const json& stat = stats[s];
        // The escaped key is a temporary, but it lives until the end of the full expression, so
        // its c_str() is still valid while format reads it.
        table += format("<tr class=\"final-stat%s\" data-stat=\"%s\"><td style=\"border-left:5px solid %s\">",
                        missed(stat) ? " missed-target" : "", escaped(stat["key"].get<std::string>()).c_str(), STAT_COLOURS[s]) +
                 stat_name(document, s) + "</td><td class=\"n\">" + fixed(stat["value"], 2) + "</td><td class=\"n\">" +
                 integer(stat["target"]) + "</td><td class=\"n target-chance\">" + target_chance(stat) +
                 "</td><td class=\"n\">" + integer(stat["maximum"]) +
                 "</td><td class=\"n\">" + integer(stat["weight"]) + "</td><td>" + verdict(stat) + "</td></tr>";
    }
    // Two cells and a span of five fill the seven columns; the span must change if a column is
    // added.
    table += u8"<tr><td>残りポイント</td><td class=\"n\">" + integer(document["final"]["point"]) +
             "</td><td colspan=\"5\"></td></tr>";
    return table + "</table></section>";
}

std::string quantities_section(const json& document)
{
    const json& quantities = document["quantities"];
    // The introduction names one percentage for all the figures and takes it from the first
    // quantity; the test avoids reading entry 0 of an empty array.
    const double central = quantities.empty() ? 0 : quantities[0]["central"]["percent"].get<double>();
    std::string text = u8"<section id=\"quantities\"><h2>HP・MP・SP・Weight の分布</h2><p>レベルアップごとの上昇は"
                       u8"系統ごとの範囲で等しい確率なので、最終値の確率は正確に求まります。濃い部分が中央の " +
                       format("%g", central) + u8"%、赤い破線が平均です。</p><div class=\"dists\">";
    for (const json& quantity : quantities) {
        // A null start means the value at the first level isn't known, so the figure shows gains
        // only and a line above it says so.
        if (quantity["start"].is_null())
            text += u8"<p class=\"muted\">" + text_of(quantity["name"]) + u8" は計画するレベルで増える分だけです "
                    u8"(初期状態の値は指定されていません)</p>";
        text += distribution_figure(quantity);
    }
    return text + "</div></section>";
}

// The terms the settings ask for (opt_target_confidence, opt_cap_hpmp)
// show when they count.
bool is_risk_term(const std::string& key)
{
    return key == "target_margin" || key == "beyond_limit";
}

std::string score_section(const json& document)
{
    const json& terms = document["score"]["terms"];
    // Ties each term's key to its name and explanation, in the order shown. A term added to the
    // document needs a row here, or it counts in the total without being listed. The amounts in
    // the explanations are fixed text and aren't read from the document, so a change in the
    // scoring has to be made here too.
    const struct {
        const char* key;
        const char* name;
        const char* meaning;
    } rows[] = {
        {"unspent_points", u8"残りポイント", u8"振らずに残ったポイント 1 につき 10 点"},
        {"stats", u8"ステータス", u8"目標値に足りない 0.01 につき -10 点、目標値から最大値までの 0.01 につき重要度の点"},
        {"hp_mp", u8"HP・MP", u8"HP・MP の期待値 1 につき 重要度 × 100 点"},
        {"switches", u8"切り替え", u8"隣り合うレベルで系統・ステータスが変わるたびのペナルティ"},
        {"early_entries", u8"早すぎる系統入り", u8"キャラクターが入れるレベルより前に系統に入るたび -10000 点"},
        {"target_margin", u8"目標の余裕", u8"指定の確率で届かない目標の不足分 (opt_target_confidence)"},
        {"beyond_limit", u8"上限超え", u8"ゲームの上限を超える HP・MP の期待値の分を差し引き (opt_cap_hpmp)"},
    };
    std::string table = u8"<section id=\"score\"><h2>スコアの内訳</h2><table class=\"score\"><tr><th>項目</th>"
                        u8"<th class=\"n\">点</th><th>数え方</th></tr>";
    for (const auto& r : rows)
        if (terms[r.key] != 0 || !is_risk_term(r.key))
            table += "<tr><td>" + std::string(r.name) + "</td><td class=\"n\">" + integer(terms[r.key]) + "</td><td>" +
                 r.meaning + "</td></tr>";
    table += u8"<tr class=\"total\"><td>スコア</td><td class=\"n\">" + integer(document["score"]["total"]) +
             "</td><td></td></tr>";
    return table + "</table></section>";
}

// How the footer tells a stop, after what the search did.
const char* stop_sentence(StopReason reason)
{
    // Each sentence begins with the full stop that ends the text before it and has none at its own
    // end, because search_summary adds the last one. There is no default, so a compiler can warn
    // when a new reason is left out.
    switch (reason) {
    case StopReason::none:
        return "";
    case StopReason::interrupt:
        return u8"。途中で中断しました";
    case StopReason::time_limit:
        return u8"。制限時間で打ち切りました";
    case StopReason::stalled:
        return u8"。新しい育成計画が見つからなくなり打ち切りました";
    }
    // Reached only by a value outside the named reasons.
    return "";
}

std::string search_summary(const json& search)
{
    // An imported plan that was only evaluated has no search figures to show, so the rest of the
    // object isn't read.
    if (!search["searched"].get<bool>())
        return u8"探索なし: 読み込んだ育成計画をそのまま評価しました。";
    std::string text = u8"探索: " + integer(search["trials_run"]) + u8" 試行で " + integer(search["generations_run"]) +
                       u8" 世代、" + format("%.3f", search["elapsed_ms"].get<double>() / 1000) + u8" 秒、乱数の種 " +
                       integer(search["seed"]);
    // A search that ran to its end may have no string here; an empty name is then looked up
    // instead of asking a null for its text, which would throw.
    const json& stop = search["stopped_by"];
    return text + stop_sentence(stop_reason_named(stop.is_string() ? stop.get<std::string>() : "")) + u8"。";
}

std::string page_footer(const json& document)
{
    return "<footer>" + search_summary(document["search"]) + "<br>Varnel for TalesWeaver" + u8" ・ 計画データ版 " +
           integer(document["version"]) + "</footer>";
}

} // namespace

// The order of the calls is the order on the page: the verdict and the notes first, then the
// settings, the course of the plan, its results and the score. The closing tags match those opened
// by page_head.
std::string plan_page(const json& document)
{
    return page_head(document) + page_header(document) + glance_section(document) + outcome_section(document) +
           settings_section(document) +
           growth_section(document) +
           bands_section(document) + final_section(document) + quantities_section(document) +
           score_section(document) + page_footer(document) + "</body></html>\n";
}
