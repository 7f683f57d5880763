/*
 * Turns a comparison document into a complete HTML page by string concatenation. comparison_page
 * calls one function per section, and the calling order is the order on the page; only page_head
 * leaves the html and body elements open, for the footer line to close. Differences and switch
 * counts are read from the document, not worked out again: the cell helpers only round, sign and
 * colour them. Texts read here pass through text_of on their way into the markup, numbers through
 * integer, compact, fixed or difference_cell. The functions keep no state and share only the
 * document.
 */
#include "report/ComparisonPage.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "report/PageText.h"
#include "report/PlanCharts.h"
#include "report/PlanPage.h"

using json = nlohmann::ordered_json;
using namespace varnel_report;

namespace {

// Indexed by the same side number as plan_of: 0 is the plan under key "a" and first in the plans
// array, 1 the one under "b".
const char* const SIDES[2] = {"a", "b"};
const char* const LABELS[2] = {"A", "B"};

// A difference is neither good nor bad in itself (more of a stat may be
// past its maximum, fewer points may be better): its sign has a colour of
// its own, no verdict.
const char COMPARISON_STYLE[] =
    "td.differs{background:#fff3cd}td.plus{color:#1f4f8f}td.minus{color:#9a3b00}"
    "tr.difference td{border-bottom:2px solid #8a94a3}tr.level-first td{border-top:2px solid #8a94a3}";

// A value that is not a string, null included, makes get throw, so entries that may be null are
// tested with is_null before they come here.
std::string text_of(const json& value)
{
    return escaped(value.get<std::string>());
}

// A floating-point value loses its fraction here instead of being rounded (12.9 gives 12), so this
// is for whole quantities such as levels, points and scores. Null throws.
std::string integer(const json& value)
{
    return std::to_string(value.get<long long>());
}

// Returns a reference into the comparison, valid only as long as that lives. The const operator[]
// cannot add a missing key, so a missing entry is a broken precondition here, not an empty result.
const json& plan_of(const json& comparison, int side)
{
    return comparison["plans"][side]["plan"];
}

std::string plan_title(const json& plan)
{
    return text_of(plan["character"]["name"]) + " / " + text_of(plan["style"]["name"]) + " Lv " + integer(plan["level"]);
}

// A difference with its sign, coloured; no difference is a plain 0.
// decimals -1: as short as it reads (+2.5, -3).
std::string difference_cell(const json& value, int decimals)
{
    // Rounding to hundredths comes before the sign is chosen, so that a trace of floating-point
    // error does not colour a cell: -0.004 becomes zero and takes the plain branch below, and
    // 2.4999 becomes 2.5 and prints as +2.5.
    const double v = std::round(value.get<double>() * 100) / 100;
    const std::string number = decimals < 0 ? format("%+g", v) : format("%+.*f", decimals, v);
    // The zero is written from a constant instead of v, since v may be a negative zero and the +
    // flag would give it a sign. With decimals 2 the cell reads 0.00, with 0 or -1 it reads 0.
    if (std::llround(v * 100) == 0)
        return "<td class=\"n\">" + (decimals < 0 ? std::string("0") : format("%.*f", decimals, 0.0)) + "</td>";
    return format("<td class=\"n %s\">", v > 0 ? "plus" : "minus") + number + "</td>";
}

// COMPARISON_STYLE follows REPORT_STYLE so that its rules win where both match an element with
// equal specificity.
std::string page_head(const json& comparison)
{
    return "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width\"><title>" +
           std::string(u8"育成計画の比較: A ") + plan_title(plan_of(comparison, 0)) + u8"・B " +
           plan_title(plan_of(comparison, 1)) + " - Varnel for TalesWeaver</title><style>" + REPORT_STYLE +
           COMPARISON_STYLE + "</style></head><body>";
}

std::string plans_header(const json& comparison)
{
    std::string table = u8"<header><h1>育成計画の比較</h1><p class=\"summary\">差はすべて B − A です。</p>"
                        u8"<table class=\"plans\"><tr><th>計画</th><th>ログ</th><th>キャラクター・スタイル</th>"
                        u8"<th class=\"n\">レベル</th><th class=\"n\">スコア</th><th>判定</th></tr>";
    for (const json& entry : comparison["plans"]) {
        const json& plan = entry["plan"];
        // The start level is shown as the settings store it, while the text version prints the
        // level after it. The result of targets_summary goes in unescaped, so it has to be markup
        // already.
        table += "<tr><td>" + text_of(entry["label"]) + "</td><td>" + text_of(entry["file"]) + " (" +
                 text_of(entry["log_format"]) + ")</td><td>" + text_of(plan["character"]["name"]) + " / " +
                 text_of(plan["style"]["name"]) + "</td><td class=\"n\">Lv " +
                 integer(plan["settings"]["start"]["level"]) + u8" → " + integer(plan["level"]) +
                 "</td><td class=\"n\">" + integer(plan["score"]["total"]) + "</td><td>" + targets_summary(plan) +
                 "</td></tr>";
    }
    return table + "</table></header>";
}

std::string choice_text(const json& choice)
{
    // Has to come before the lookups below, which need an object: the document gives null where a
    // plan has no choice to show.
    if (choice.is_null())
        return "-";
    return text_of(choice["xien"]["name"]) + " " + text_of(choice["stat"]["name"]);
}

// Where a plan's road does not start at the style's level 1 as the plan
// itself: a continued plan, and the levels a plan leaves out.
std::string road_items(const json& comparison)
{
    std::string items;
    for (const json& entry : comparison["plans"]) {
        const std::string label = text_of(entry["label"]);
        if (!entry["continues"].is_null())
            items += u8"<dt>続き " + label + "</dt><dd>" + text_of(entry["continues"]["text"]) + "</dd>";
        // A plan may give several of these entries or none: each note of the kind "unplanned" adds
        // one, other kinds are passed over.
        for (const json& note : entry["plan"]["notes"])
            if (note["kind"] == "unplanned")
                items += u8"<dt>計画にないレベル " + label + "</dt><dd class=\"missed\">" + text_of(note["text"]) + "</dd>";
    }
    return items;
}

std::string glance_section(const json& comparison)
{
    // road_items returns whole dt and dd pairs or an empty string, so it can stand before the
    // first fixed entry without a test.
    std::string text = u8"<section id=\"glance\"><h2>比較のあらまし</h2><dl class=\"glance\">" + road_items(comparison) +
                       u8"<dt>最初の違い</dt><dd>";
    const json& first = comparison["first_difference"];
    if (first.is_null())
        text += u8"なし (どのレベルでも同じ系統とステータスです)";
    else
        text += "Lv " + integer(first["level"]) + ": A " + choice_text(first["a"]) + " / B " + choice_text(first["b"]);
    text += "</dd>";
    for (int side = 0; side < 2; side++) {
        const json& counted = comparison["switches"][SIDES[side]];
        // get<int> is spelled out because the values go through a variadic call, which converts
        // nothing to match %d.
        text += format(u8"<dt>切り替え %s</dt><dd>系統 %d 回、ステータス %d 回、帯 %d</dd>", LABELS[side],
                       counted["skill_line"].get<int>(), counted["stat"].get<int>(), counted["bands"].get<int>());
    }
    const json& differences = comparison["settings_differences"];
    text += u8"<dt>設定の違い</dt><dd>";
    // Both branches leave the dd element open, the second with a finished table inside it; the
    // return closes it together with the list.
    if (differences.empty()) {
        text += u8"なし (2つの計画は同じ設定で評価しています)";
    } else {
        text += std::to_string(differences.size()) + u8" (スコアはそれぞれの設定で数えています)<table class=\"settings\">"
                u8"<tr><th>設定</th><th>A</th><th>B</th></tr>";
        for (const json& d : differences)
            text += "<tr><td>" + text_of(d["name"]) + "</td><td>" + text_of(d["a"]) + "</td><td>" + text_of(d["b"]) +
                    "</td></tr>";
        text += "</table>";
    }
    return text + "</dd></dl></section>";
}

std::string legend(const json& comparison)
{
    // Plan A's stat names serve for both plans, as they do in the level and final tables. Both
    // documents therefore have to list the stats in the same order, which is also the index order
    // of STAT_COLOURS.
    const json& names = plan_of(comparison, 0)["names"]["stats"];
    std::string text = "<div class=\"legend\">";
    for (int s = 0; s < STAT_NUM; s++)
        text += format("<span><i style=\"border-color:%s\"></i>", STAT_COLOURS[s]) + text_of(names[s]["name"]) +
                "</span>";
    text += u8"<span class=\"note\"><i style=\"border-color:#555\"></i>A (実線)　<i class=\"dashed\" "
            u8"style=\"border-color:#555\"></i>B (破線)　上の2本の帯: それぞれの計画の帯 (系統とステータス)</span></div>";
    return text;
}

// comparison_chart returns a wide and a narrow drawing, of which the style sheet shows one by the
// screen's width; the legend is written once, above both.
std::string chart_section(const json& comparison)
{
    return u8"<section id=\"growth\"><h2>レベルごとのステータス</h2>" + legend(comparison) +
           comparison_chart(comparison) + "</section>";
}

std::string axis_section(const json& comparison)
{
    std::string table = u8"<section id=\"axis\"><h2>帯</h2><p>どちらかの計画が系統かステータスを変えるレベルで区切った、"
                        u8"2つの計画の帯。色のついた行で2つは違います。</p><table class=\"axis\"><tr><th>レベル</th>"
                        u8"<th>A</th><th>B</th></tr>";
    for (const json& part : comparison["axis"]) {
        // The document's flag decides, not a comparison of the two texts. It colours both choice
        // cells and is repeated on the row as data-differ, 1 or 0.
        const char* differs = part["differ"].get<bool>() ? " class=\"differs\"" : "";
        table += format("<tr class=\"part\" data-differ=\"%d\"><td>Lv ", part["differ"].get<bool>() ? 1 : 0) +
                 integer(part["first"]) + " - " + integer(part["last"]) + "</td><td" + differs + ">" +
                 choice_text(part["a"]) + "</td><td" + differs + ">" + choice_text(part["b"]) + "</td></tr>";
    }
    return table + "</table></section>";
}

// A stat as short as it reads: 13, 2.5, 19.75.
std::string compact(const json& value)
{
    // Once the value is rounded to hundredths, %g drops the trailing zeros: 19.754 gives 19.75 and
    // 13.0 gives 13. It keeps six significant digits, enough for two decimals up to 9999.99.
    return format("%g", std::round(value.get<double>() * 100) / 100);
}

// A plan that does not reach the level (or starts after it) has no state
// there.
std::string stat_cells(const json& state)
{
    // Yields STAT_NUM + 1 cells whether or not there is a state, so the row stays in step with the
    // header levels_section writes.
    std::string cells;
    for (int s = 0; s < STAT_NUM; s++)
        cells += "<td class=\"n\">" + (state.is_null() ? "-" : compact(state["stats"][s])) + "</td>";
    return cells + "<td class=\"n\">" + (state.is_null() ? "-" : integer(state["point"])) + "</td>";
}

std::string levels_section(const json& comparison)
{
    const json& names = plan_of(comparison, 0)["names"]["stats"];
    std::string table = u8"<section id=\"levels\"><h2>切り替えのレベルと最後のステータス</h2><p>どちらかの計画の帯が終わる"
                        u8"レベル (* の計画) のあとのステータスと残りポイント、その差。</p><table class=\"levels\"><tr>"
                        u8"<th>Lv</th><th>計画</th>";
    for (int s = 0; s < STAT_NUM; s++)
        table += "<th class=\"n\" title=\"" + text_of(names[s]["name"]) + "\">" + text_of(names[s]["key"]) + "</th>";
    table += u8"<th class=\"n\">残りP</th></tr>";
    for (const json& row : comparison["levels"]) {
        // One entry of the document becomes two table rows. Only A's carries the level and the
        // level-first class, whose border sets the group apart; a star marks a side whose band
        // ends at this level.
        for (int side = 0; side < 2; side++) {
            const bool ends = row["band_end"][SIDES[side]].get<bool>();
            table += std::string(side == 0 ? "<tr class=\"level-first\">" : "<tr>") + "<td>" +
                     (side == 0 ? integer(row["level"]) : "") + "</td><td>" + LABELS[side] + (ends ? "*" : "") +
                     "</td>" + stat_cells(row[SIDES[side]]) + "</tr>";
        }
        const json& d = row["difference"];
        // A null difference leaves the two rows without a third; the lookups below need an object.
        if (d.is_null())
            continue;
        table += u8"<tr class=\"difference\"><td></td><td>差</td>";
        for (int s = 0; s < STAT_NUM; s++)
            table += difference_cell(d["stats"][s], -1);
        table += difference_cell(d["point"], 0) + "</tr>";
    }
    return table + "</table></section>";
}

std::string final_section(const json& comparison)
{
    const json& names = plan_of(comparison, 0)["names"]["stats"];
    const json& final = comparison["final"];
    std::string table = u8"<section id=\"final\"><h2>最終ステータス</h2><table class=\"final\"><tr><th>ステータス</th>"
                        u8"<th class=\"n\">A</th><th class=\"n\">B</th><th class=\"n\">差</th></tr>";
    // fixed would write a dash for a stat that is not a number, but difference_cell throws on such
    // a difference, so the document has to hold a number for the difference of each stat.
    for (int s = 0; s < STAT_NUM; s++)
        table += format("<tr><td style=\"border-left:5px solid %s\">", STAT_COLOURS[s]) + text_of(names[s]["name"]) +
                 "</td><td class=\"n\">" + fixed(final["a"]["stats"][s], 2) + "</td><td class=\"n\">" +
                 fixed(final["b"]["stats"][s], 2) + "</td>" + difference_cell(final["difference"]["stats"][s], 2) +
                 "</tr>";
    table += u8"<tr><td>残りポイント</td><td class=\"n\">" + integer(final["a"]["point"]) + "</td><td class=\"n\">" +
             integer(final["b"]["point"]) + "</td>" + difference_cell(final["difference"]["point"], 0) + "</tr>";
    return table + "</table></section>";
}

std::string range_text(const json& r)
{
    // The percent sign stands single because this text is concatenated, not used as a pattern for
    // format; range_lines in the text version has to double it.
    return integer(r["min"]) + " - " + integer(r["max"]) + u8" (99.99%: " + integer(r["central_min"]) + " - " +
           integer(r["central_max"]) + u8")、平均 " + integer(r["mean"]);
}

std::string quantities_section(const json& comparison)
{
    std::string table = u8"<section id=\"quantities\"><h2>HP・MP・SP・Weight</h2><table class=\"quantities\"><tr>"
                        u8"<th></th><th>A</th><th>B</th><th class=\"n\">平均の差</th></tr>";
    // Only the means are set against each other here; the text version also prints the differences
    // of the range ends.
    for (const json& q : comparison["quantities"])
        table += "<tr><td>" + text_of(q["name"]) + "</td><td>" + range_text(q["a"]) + "</td><td>" + range_text(q["b"]) +
                 "</td>" + difference_cell(q["difference"]["mean"], 0) + "</tr>";
    return table + "</table></section>";
}

std::string score_section(const json& comparison)
{
    // Keys of the score object with their row titles, in page order. score_lines in
    // ComparisonText.cpp lists the same keys in the same order, so a new term needs an entry in
    // both tables to show up in both outputs.
    const struct {
        const char* key;
        const char* name;
    } terms[] = {{"unspent_points", u8"残りポイント"}, {"stats", u8"ステータス"},
                 {"hp_mp", u8"HP・MP"},               {"switches", u8"切り替え"},
                 {"early_entries", u8"早すぎる系統入り"}, {"target_margin", u8"目標の余裕"},
                 {"beyond_limit", u8"上限超え"}};
    const json& score = comparison["score"];
    std::string table = u8"<section id=\"score\"><h2>スコアの内訳</h2><table class=\"score\"><tr><th>項目</th>"
                        u8"<th class=\"n\">A</th><th class=\"n\">B</th><th class=\"n\">差</th></tr>";
    // kind is pasted into the opening tag as it stands, so it must be empty or begin with a space,
    // as the class attribute of the total does.
    const auto row = [&](const char* key, const char* name, const char* kind) {
        return format("<tr%s><td>%s</td><td class=\"n\">", kind, name) + integer(score["a"][key]) +
               "</td><td class=\"n\">" + integer(score["b"][key]) + "</td>" +
               difference_cell(score["difference"][key], 0) + "</tr>";
    };
    for (const auto& term : terms)
        table += row(term.key, term.name, "");
    table += row("total", u8"スコア", " class=\"total\"");
    return table + "</table></section>";
}

} // namespace

// An entry of the wrong type makes get throw out of here, so the caller receives either the whole
// page or nothing.
std::string comparison_page(const json& comparison)
{
    return page_head(comparison) + plans_header(comparison) + glance_section(comparison) + chart_section(comparison) +
           axis_section(comparison) + levels_section(comparison) + final_section(comparison) +
           quantities_section(comparison) + score_section(comparison) +
           u8"<footer>Varnel for TalesWeaver ・ 比較データ版 " + integer(comparison["version"]) + "</footer></body></html>\n";
}
