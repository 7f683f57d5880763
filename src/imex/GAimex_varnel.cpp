// The program's own build log, which is also the result report of a run.
#include <cstdio>
#include <cstring>

#include "imex/GAimex.h"
#include "text/Number.h"

namespace {

// Prints a plan as a report and reads the settings and bands back out of it. The writer goes from
// style, level and rate through the band rows to final stats, ranges and timing, with rules
// between the sections. The reader keeps no state between lines except what it has stored: word
// count and first word decide what a line is, and the header, points, ranges and timing match no
// case and are skipped. A change to a printed row can therefore change how it is read.
const char RULE[] = "------------------------------------------------------------";
const char* const QUANTITY_NAME[QUANTITY_NUM] = {"HP", "MP", "SP", "Weight"};

void write_band_rows(const EvalTrace& trace, int band_count, const int* band_first, const int* band_last,
                     const uint32_t* band_element, char* text)
{
    for (int i = 0; i < band_count; ++i) {
        // The row shows the build as it stands after the band's last level. Stats are kept in
        // hundredths and cut to whole points, 5799 to 57; the points left are printed unscaled.
        const LevelState& after = trace.after[band_last[i]];
        const int* stat = after.stat;
        GAimex::_strcat(text, "Lv%3d - Lv%3d | %-6s %-4s | %3d %3d %3d %3d %3d %3d %3d %2d", band_first[i],
                     band_last[i], g_tw_lvup_auto[element_xien_of(band_element[i])].name,
                     g_tw_lvup_manual[element_stat_of(band_element[i])].name, stat[0] / 100, stat[1] / 100,
                     stat[2] / 100, stat[3] / 100, stat[4] / 100, stat[5] / 100, stat[6] / 100,
                     after.point);
    }
}

void write_ranges(const HmswRange* ranges, char* text)
{
    for (int q = 0; q < QUANTITY_NUM; ++q) {
        const HmswRange& r = ranges[q];
        GAimex::_strcat(text, "%-6s = %5d-%5d (%g%%の確率で%5d-%5d) 平均 %5d", QUANTITY_NAME[q], r.min, r.max,
                        HMSW_CENTRAL_PERCENT, r.prob_min, r.prob_max, r.mean);
    }
}

// Nanoseconds per build, generation and planned level, over the
// generations the search evaluated (none: 0).
double average_ns(const ValidParam& param, const SearchSummary& search)
{
    if (search.generations_run == 0)
        return 0;
    const double units = double(search.generations_run) * param.m_ga_unit_total;
    // Both end levels count, hence the + 1. With 2000 ms, 100 generations, 200 builds and levels 2
    // to 101, that is 2000 / (20000 * 100) = 0.001 ms, or 1000 ns.
    return search.elapsed_ms / (units * (param.m_genom_last - param.m_genom_first + 1)) * 1000000;
}

bool is_full_stat_name(const char* word)
{
    for (const TWlvupManual& stat : g_tw_lvup_manual) {
        if (std::strcmp(word, stat.name) == 0) {
            return true;
        }
    }
    return false;
}

// Band rows are read in three forms: with "Xien =" and "Status =" labels,
// with a slash between skill line and stat, and the form this report prints
// (skill line and stat side by side).  The last is tried only when neither
// other form fills all four words, and only a complete match of it is kept.
void scan_band_row(LogLine& line)
{
    if (std::sscanf(line.line, "Lv %s - Lv %s | Xien = %s | Status = %s", line.w[0], line.w[1], line.w[2],
                    line.w[3]) == 4) {
        return;
    }
    if (std::sscanf(line.line, "Lv %s - Lv %s | %s / %s", line.w[0], line.w[1], line.w[2], line.w[3]) == 4) {
        return;
    }
    // This pattern has to come last, as it also fits the labelled form, giving "Xien" and "=" as
    // the names. It scans into its own buffers so that a partial match leaves the line's words
    // alone.
    char row[4][LINE_SIZE];
    if (std::sscanf(line.line, "Lv %s - Lv %s | %s %s", row[0], row[1], row[2], row[3]) == 4) {
        std::memcpy(line.w, row, sizeof row);
    }
}

} // namespace

void GAimex_varnel::imex_vec2log(const LogSource& source, int band_count, const int* band_first,
                                 const int* band_last, const uint32_t* band_element, char* text)
{
    const ValidParam& param = source.param;
    const CGAunit& unit = source.plan.unit;

    _strcat(text, "%s", param.idx2str_style(param.m_style, false).c_str());
    _strcat(text, "Lv     = %d", param.m_level);
    _strcat(text, "Random = %d%%", param.m_opt_random_rate);
    _strcat(text, "%s", RULE);
    _strcat(text, "              |             |   S   H   I   F   M   X   A  P");
    write_band_rows(source.plan.trace, band_count, band_first, band_last, band_element, text);
    _strcat(text, "%s", RULE);
    for (int s = 0; s < STAT_NUM; ++s) {
        // Printed with its fraction, 5799 as 57.99, unlike the band rows.
        _strcat(text, "%-6s = %6.2f", g_tw_lvup_manual[s].name, unit.m_stat[s] / 100.0);
    }
    _strcat(text, "%s", RULE);
    _strcat(text, "Point  = %3d", unit.m_point);
    _strcat(text, "%s", RULE);
    write_ranges(source.plan.ranges, text);
    _strcat(text, "%s", RULE);
    _strcat(text, "total time %.3f[s] avg time %.3f[ns] score = %d", source.search.elapsed_ms / 1000.0,
            average_ns(param, source.search), unit.m_score);
}

void GAimex_varnel::imex_log2vec(CGAparam& param, int& band_count, int* band_first, int* band_last,
                                 uint32_t* band_element, char* text)
{
    LogLine line{};
    char* cursor = text;
    while (_read_line(cursor, line)) {
        const char* w1 = line.w[0];
        // The style stands alone on its line as one word; a rule is one word too, and its leading
        // dash keeps it out.
        if (line.n == 1 && w1[0] != '-') {
            _read_style(param, line.line);
        } else if (line.n == 3) {
            if (std::strcmp(w1, "Lv") == 0) {
                param.m_level = clamped_atoi(line.w[2]);
            } else if (std::strcmp(w1, "Random") == 0) {
                // Reading stops at the percent sign, so "50%" gives 50.
                param.m_opt_random_rate = clamped_atoi(line.w[2]);
            } else if (is_full_stat_name(w1)) {
                // The final stat of the report becomes the minimum, without its fraction: "57.99"
                // gives 57.
                param.m_stat_min[param.str2idx(w1)] = clamped_atoi(line.w[2]);
            }
        } else if (line.n == 4 && std::strncmp(w1, "Lv", 2) == 0) {
            scan_band_row(line);
            _append_band(band_count, band_first, band_last, band_element, clamped_atoi(line.w[0]),
                         clamped_atoi(line.w[1]), param.str2idx(line.w[2]), param.str2idx(line.w[3]));
        }
    }
}
