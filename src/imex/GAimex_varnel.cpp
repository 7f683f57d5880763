// The program's own build log, which is also the result report of a run.
#include <cstdio>
#include <cstring>

#include "imex/GAimex.h"

namespace {

const char RULE[] = "------------------------------------------------------------";
const char* const QUANTITY_NAME[QUANTITY_NUM] = {"HP", "MP", "SP", "Weight"};
constexpr int HMSW_FIELDS = 5;

void write_band_rows(GAimex& imex, int band_count, const int* band_first, const int* band_last,
                     const uint32_t* band_element, char* text)
{
    for (int i = 0; i < band_count; ++i) {
        const int* stat = CGAunit::m_backup_stat[band_last[i]];
        imex._strcat(text, "Lv%3d - Lv%3d | %-6s %-4s | %3d %3d %3d %3d %3d %3d %3d %2d", band_first[i],
                     band_last[i], g_tw_lvup_auto[element_xien_of(band_element[i])].name,
                     g_tw_lvup_manual[element_stat_of(band_element[i])].name, stat[0] / 100, stat[1] / 100,
                     stat[2] / 100, stat[3] / 100, stat[4] / 100, stat[5] / 100, stat[6] / 100,
                     CGAunit::m_backup_point[band_last[i]]);
    }
}

void write_ranges(GAimex& imex, const int* hmsw, char* text)
{
    for (int q = 0; q < QUANTITY_NUM; ++q) {
        const int* range = hmsw + q * HMSW_FIELDS;
        imex._strcat(text, "%-6s = %5d-%5d (99.99%%の確率で%5d-%5d) 平均 %5d", QUANTITY_NAME[q], range[0], range[1],
                     range[2], range[3], range[4]);
    }
}

// Nanoseconds per build, generation, trial and planned level.
double average_ns(const CGAparam& param)
{
    double units = (double)param.m_ga_generation * param.m_ga_try_time * param.m_ga_unit_total;
    return param.m_elapsed_ms / (units * (param.m_genom_last - param.m_genom_first + 1)) * 1000000;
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
    char row[4][LINE_SIZE];
    if (std::sscanf(line.line, "Lv %s - Lv %s | %s %s", row[0], row[1], row[2], row[3]) == 4) {
        std::memcpy(line.w, row, sizeof row);
    }
}

} // namespace

void GAimex_varnel::imex_vec2log(int& band_count, int* band_first, int* band_last, uint32_t* band_element,
                                 char* text)
{
    CGAparam& param = *m_param;
    CGAunit& unit = *m_unit;
    int hmsw[QUANTITY_NUM * HMSW_FIELDS];
    int score = unit.eval(true, hmsw);

    _strcat(text, "%s", param.idx2str_style(param.m_style, false));
    _strcat(text, "Lv     = %d", param.m_level);
    _strcat(text, "Random = %d%%", param.m_opt_random_rate);
    _strcat(text, "%s", RULE);
    _strcat(text, "              |             |   S   H   I   F   M   X   A  P");
    write_band_rows(*this, band_count, band_first, band_last, band_element, text);
    _strcat(text, "%s", RULE);
    for (int s = 0; s < STAT_NUM; ++s) {
        _strcat(text, "%-6s = %6.2f", g_tw_lvup_manual[s].name, unit.m_stat[s] / 100.0);
    }
    _strcat(text, "%s", RULE);
    _strcat(text, "Point  = %3d", unit.m_point);
    _strcat(text, "%s", RULE);
    write_ranges(*this, hmsw, text);
    _strcat(text, "%s", RULE);
    _strcat(text, "total time %.3f[s] avg time %.3f[ns] score = %d", param.m_elapsed_ms / 1000.0,
            average_ns(param), score);
}

void GAimex_varnel::imex_log2vec(int& band_count, int* band_first, int* band_last, uint32_t* band_element,
                                 char* text)
{
    CGAparam& param = *m_param;
    LogLine line{};
    char* cursor = text;
    while (_read_line(cursor, line)) {
        const char* w1 = line.w[0];
        if (line.n == 1 && w1[0] != '-') {
            param.m_style = param.str2idx(line.line);
            param.m_chara = param.m_style / 3;
        } else if (line.n == 3) {
            if (std::strcmp(w1, "Lv") == 0) {
                param.m_level = log_int(line.w[2]);
            } else if (std::strcmp(w1, "Random") == 0) {
                param.m_opt_random_rate = log_int(line.w[2]);
            } else if (is_full_stat_name(w1)) {
                param.m_stat_min[param.str2idx(w1)] = log_int(line.w[2]);
            }
        } else if (line.n == 4 && std::strncmp(w1, "Lv", 2) == 0) {
            scan_band_row(line);
            _append_band(band_count, band_first, band_last, band_element, log_int(line.w[0]),
                         log_int(line.w[1]), param.str2idx(line.w[2]), param.str2idx(line.w[3]));
        }
    }
}
