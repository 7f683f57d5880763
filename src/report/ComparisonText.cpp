/*
 * Writes a comparison document as text in fixed columns. comparison_text owns one Text and hands
 * it to the section functions in printing order; they append whole lines, and most rules between
 * sections are drawn by comparison_text itself. Widths in the patterns count bytes, which works
 * because names go through sjis first and a full-width character is then two bytes and two
 * columns. The literals are appended unconverted, so they have to be compiled to that same
 * encoding. Most figures come straight from the document, but the level table truncates its stats
 * and takes its own differences.
 */
#include "report/ComparisonText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <vector>

#include "report/PageText.h"
#include "rules/TWparam.h"
#include "text/Encoding.h"

using json = nlohmann::ordered_json;
using varnel_report::format;

namespace {

const char RULE[] = "------------------------------------------------------------";
// Side 0 is A and side 1 is B throughout, the order of the plans array.
const char* const SIDES[2] = {"a", "b"};
const char* const LABELS[2] = {"A", "B"};

// The document's texts are UTF-8; the program prints Shift_JIS, whose
// bytes are also the columns a name takes.
std::string sjis(const json& text)
{
    // A copy, because the conversion changes the string it is given and the document is const.
    std::string converted = text.get<std::string>();
    utf8_input_to_sjis(converted);
    return converted;
}

// add supplies the line feed, so callers pass lines without one and the last line ends in it too.
class Text {
public:
    void add(const std::string& line) { m_text += line + "\n"; }
    void rule() { add(RULE); }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// The stats of a report row: whole points, truncated, as the report prints
// its band rows.
int whole(const json& value)
{
    // Rounds to hundredths first and then cuts with an integer division: 12.999999 becomes 1300
    // hundredths and gives 13, while 12.99 gives 12. Truncating the double directly would turn the
    // first into 12 as well.
    return int(std::llround(value.get<double>() * 100) / 100);
}

// A difference with its sign; no difference is a plain 0.
std::string signed_number(long long n, int width)
{
    char text[32];
    // Both patterns take the same width and number and differ only in the + flag: in width 4, 3 is
    // printed as "  +3" and 0 as "   0".
    std::snprintf(text, sizeof text, n == 0 ? "%*lld" : "%+*lld", width, n);
    return text;
}

std::string signed_points(double value, int width)
{
    char text[32];
    // A value that rounds to zero hundredths loses the + flag and is also replaced by 0.0;
    // otherwise -0.004 would print as -0.00.
    std::snprintf(text, sizeof text, std::llround(value * 100) == 0 ? "%*.2f" : "%+*.2f", width,
                  std::llround(value * 100) == 0 ? 0.0 : value);
    return text;
}

std::string choice_text(const json& choice)
{
    if (choice.is_null())
        return "-";
    char text[64];
    // The padding makes 6 + 1 + 4 = 11 columns, the width axis_lines gives its cells. A longer
    // name shifts what follows it, and snprintf cuts the whole at 63 bytes.
    std::snprintf(text, sizeof text, "%-6s %-4s", sjis(choice["xien"]["name"]).c_str(),
                  sjis(choice["stat"]["name"]).c_str());
    return text;
}

void plan_lines(Text& out, const json& comparison)
{
    out.add("計画の比較 (差 = B - A)");
    for (const json& entry : comparison["plans"]) {
        const json& plan = entry["plan"];
        // The first level printed is the one after the start state, so a start at level 1 reads
        // Lv2. The label and the log format are printed without sjis, which requires them to be
        // plain ASCII.
        out.add(format("%s: %s/%s Lv%d - Lv%d Random = %d%% : %s (%s)", entry["label"].get<std::string>().c_str(),
                 sjis(plan["character"]["name"]).c_str(), sjis(plan["style"]["name"]).c_str(),
                 plan["settings"]["start"]["level"].get<int>() + 1, plan["level"].get<int>(),
                 plan["settings"]["random_rate"].get<int>(), sjis(entry["file"]).c_str(),
                 entry["log_format"].get<std::string>().c_str()));
    }
    // A loop of its own, so that the lines of the two plans stay next to each other.
    for (const json& entry : comparison["plans"]) {
        if (!entry["continues"].is_null())
            out.add(entry["label"].get<std::string>() + " は " + sjis(entry["continues"]["text"]));
    }
}

void settings_lines(Text& out, const json& differences)
{
    if (differences.empty()) {
        out.add("設定の違い: なし");
        return;
    }
    out.add(format("設定の違い: %zu (スコアはそれぞれの設定で数えています)", differences.size()));
    for (const json& d : differences)
        out.add(format("  %-26s A %s / B %s", sjis(d["name"]).c_str(), sjis(d["a"]).c_str(), sjis(d["b"]).c_str()));
}

void first_difference_line(Text& out, const json& first)
{
    if (first.is_null()) {
        out.add("最初の違い: なし (どのレベルでも同じ系統とステータスです)");
        return;
    }
    out.add(format("最初の違い: Lv%d  A %s / B %s", first["level"].get<int>(), choice_text(first["a"]).c_str(),
             choice_text(first["b"]).c_str()));
}

void switch_lines(Text& out, const json& switches)
{
    for (int side = 0; side < 2; side++) {
        const json& counted = switches[SIDES[side]];
        out.add(format("切り替え %s: 系統 %d回 / ステータス %d回 / 帯 %d", LABELS[side], counted["skill_line"].get<int>(),
                 counted["stat"].get<int>(), counted["bands"].get<int>()));
    }
}

void axis_lines(Text& out, const json& axis)
{
    out.add("              | A           | B           |");
    for (const json& part : axis) {
        // The level range and the space after it take 14 columns, as the blank at the start of the
        // header does. The star at the end marks a part where the plans differ.
        out.add(format("Lv%3d - Lv%3d | %-11s | %-11s |%s", part["first"].get<int>(), part["last"].get<int>(),
                 choice_text(part["a"]).c_str(), choice_text(part["b"]).c_str(), part["differ"].get<bool>() ? " *" : ""));
    }
}

std::string stat_columns(const json& stats, int point)
{
    std::string text;
    char number[16];
    for (int s = 0; s < STAT_NUM; s++) {
        // Five columns a value, matching the header in level_lines; 16 bytes hold any 32-bit int
        // with its sign and the space.
        std::snprintf(number, sizeof number, " %4d", whole(stats[s]));
        text += number;
    }
    std::snprintf(number, sizeof number, " %4d", point);
    return text + number;
}

// Subtracts the truncated stats instead of using the document's difference, so that the row agrees
// with the two printed above it: 12.90 and 13.10 print as 12 and 13 and give +1, although they are
// only 0.20 apart.
std::string difference_columns(const json& a, const json& b)
{
    std::string text;
    for (int s = 0; s < STAT_NUM; s++)
        text += " " + signed_number(whole(b["stats"][s]) - whole(a["stats"][s]), 4);
    return text + " " + signed_number(b["point"].get<int>() - a["point"].get<int>(), 4);
}

void level_lines(Text& out, const json& levels)
{
    out.add("         |    S    H    I    F    M    X    A    P");
    for (const json& row : levels) {
        for (int side = 0; side < 2; side++) {
            const json& state = row[SIDES[side]];
            const char* mark = row["band_end"][SIDES[side]].get<bool>() ? "*" : " ";
            // The dashes are written out for seven stats and the points, five columns each, so
            // this literal and the header above have to change along with STAT_NUM.
            const std::string columns =
                state.is_null() ? "    -    -    -    -    -    -    -    -" : stat_columns(state["stats"], state["point"]);
            if (side == 0)
                out.add(format("Lv%3d  %s%s|%s", row["level"].get<int>(), LABELS[side], mark, columns.c_str()));
            else
                out.add(format("       %s%s|%s", LABELS[side], mark, columns.c_str()));
        }
        // A difference that is not null has to mean that both states exist, since
        // difference_columns reads both. The two-byte 差 fills the columns of the label and its
        // mark.
        if (!row["difference"].is_null())
            out.add(format("       差|%s", difference_columns(row["a"], row["b"]).c_str()));
    }
}

void final_lines(Text& out, const json& plan_a, const json& final)
{
    out.add("                 A          B         差");
    for (int s = 0; s < STAT_NUM; s++) {
        // Here the document's own difference is printed, to two decimals, unlike in the level
        // rows.
        out.add(format("%-6s = %9.2f  %9.2f  %s", sjis(plan_a["names"]["stats"][s]["name"]).c_str(),
                 final["a"]["stats"][s].get<double>(), final["b"]["stats"][s].get<double>(),
                 signed_points(final["difference"]["stats"][s].get<double>(), 9).c_str()));
    }
    out.rule();
    out.add(format("Point  = %9d  %9d  %s", final["a"]["point"].get<int>(), final["b"]["point"].get<int>(),
             signed_number(final["difference"]["point"].get<int>(), 9).c_str()));
}

void range_lines(Text& out, const json& quantities)
{
    for (const json& q : quantities) {
        // Kept in a string of its own because c_str() is taken from it below. Only A's line shows
        // the name; B's gets six blanks in its place.
        const std::string name = q["name"];
        for (int side = 0; side < 2; side++) {
            const json& r = q[SIDES[side]];
            out.add(format("%-6s %s = %5d-%5d (99.99%%の確率で%5d-%5d) 平均 %5d", side == 0 ? name.c_str() : "", LABELS[side],
                     r["min"].get<int>(), r["max"].get<int>(), r["central_min"].get<int>(), r["central_max"].get<int>(),
                     r["mean"].get<int>()));
        }
        const json& d = q["difference"];
        out.add(format("      差 = %s %s (99.99%%の範囲 %s %s) 平均 %s", signed_number(d["min"], 5).c_str(),
                 signed_number(d["max"], 5).c_str(), signed_number(d["central_min"], 5).c_str(),
                 signed_number(d["central_max"], 5).c_str(), signed_number(d["mean"], 5).c_str()));
    }
}

void score_lines(Text& out, const json& score)
{
    // The total has to stay last, because the rule drawn before it sets the sum apart from its
    // terms. The longest name, eight full-width characters, fills the 16 bytes of its column
    // exactly.
    const struct {
        const char* key;
        const char* name;
    } terms[] = {{"unspent_points", "残りポイント"}, {"stats", "ステータス"},
                 {"hp_mp", "HP・MP"},               {"switches", "切り替え"},
                 {"early_entries", "早すぎる系統入り"}, {"target_margin", "目標の余裕"},
                 {"beyond_limit", "上限超え"},      {"total", "スコア"}};
    out.add("                          A            B           差");
    for (const auto& term : terms) {
        // Built as a string to compare the characters; == between two char pointers would compare
        // addresses.
        if (std::string(term.key) == "total")
            out.rule();
        out.add(format("%-16s %11d  %11d  %s", term.name, score["a"][term.key].get<int>(), score["b"][term.key].get<int>(),
                 signed_number(score["difference"][term.key], 11).c_str()));
    }
}

} // namespace

std::string comparison_text(const json& comparison)
{
    Text out;
    plan_lines(out, comparison);
    settings_lines(out, comparison["settings_differences"]);
    out.rule();
    first_difference_line(out, comparison["first_difference"]);
    switch_lines(out, comparison["switches"]);
    out.rule();
    axis_lines(out, comparison["axis"]);
    out.rule();
    level_lines(out, comparison["levels"]);
    out.rule();
    // Plan A's document is passed only for the names of the stats.
    final_lines(out, comparison["plans"][0]["plan"], comparison["final"]);
    out.rule();
    range_lines(out, comparison["quantities"]);
    out.rule();
    score_lines(out, comparison["score"]);
    return out.text();
}
