// Build logs of the saibunpai simulator.
#include <cstdio>
#include <cstring>
#include <string>

#include "imex/GAimex.h"
#include "text/Number.h"

namespace {

// saibunpai starts its raise lines with these three bytes; they are compared
// as bytes, never as text (the four bytes of 能力 are no raise word).
const char RAISE_WORD[] = "\x94\x97\xCD";

// "[ ルシアン / 斬り型 ]" names the style ルシアン/斬り型.
std::string style_name(LogLine& line)
{
    std::sscanf(line.line, "[ %s / %s ]", line.w[0], line.w[1]);
    return std::string(line.w[0]) + "/" + line.w[1];
}

void read_final_state(CGAparam& param, const char* line)
{
    int* stat = param.m_stat_min;
    scan_log(line, "L%d S%d H%d I%d F%d M%d X%d A%d", &param.m_level, &stat[0], &stat[1], &stat[2], &stat[3],
             &stat[4], &stat[5], &stat[6]);
}

void read_xien_section(CGAparam& param, LogLine& line, int& xien)
{
    // Not sscanf: mingw-w64's fails on a byte above 0x7f after a blank of
    // the pattern, and this pattern is Shift_JIS.
    scan_log(line.line, "[ 系統: %s /ランダム: %s %% ]", line.w[0], line.w[1]);
    xien = param.str2idx(line.w[0]);
    param.m_opt_random_rate = clamped_atoi(line.w[1]);
}

// A raise line without a level names no band at all.
bool scan_raise_line(LogLine& line, int& level)
{
    return scan_log(line.line, "\x94\x97\xCD" " %s %s %s (Lv%d)まで上げ", line.w[0], line.w[1], line.w[2], &level) == 4;
}

} // namespace

void GAimex_saibunpai::imex_vec2log(const LogSource& source, int band_count, const int* band_first,
                                    const int* band_last, const uint32_t* band_element, char* text)
{
    const ValidParam& param = source.param;
    const CGAunit& unit = source.plan.unit;
    _strcat(text, "[ %s / %s ]", param.idx2str_chara(param.m_chara, false), g_tw_style[param.m_style].name);
    for (int i = 0; i < band_count; ++i) {
        int xien = element_xien_of(band_element[i]);
        if (i == 0 || xien != element_xien_of(band_element[i - 1])) {
            _strcat(text, "[ 系統: %s /ランダム: %d %% ](Lv%d->%d)", g_tw_lvup_auto[xien].name,
                    param.m_opt_random_rate, band_first[i] - 1, band_first[i]);
        }
        int stat = element_stat_of(band_element[i]);
        _strcat(text, "%s %s を値 %d (Lv%d)まで上げ", RAISE_WORD, g_tw_lvup_manual[stat].abbr,
                source.plan.trace.after[band_last[i]].stat[stat] / 100, band_last[i]);
    }
    int levels = param.m_level - 1;
    _strcat(text, "L%d%s,P%d,R%d/%d", param.m_level, _final_stats(unit, true).c_str(), unit.m_point,
            param.m_opt_random_rate * levels / 100, levels);
}

void GAimex_saibunpai::imex_log2vec(CGAparam& param, int& band_count, int* band_first, int* band_last,
                                    uint32_t* band_element, char* text)
{
    int xien = 0;
    LogLine line{};
    char* cursor = text;
    while (_read_line(cursor, line)) {
        if (line.n != 4) {
            continue;
        }
        if (std::strcmp(line.w[2], "/") == 0) {
            _read_style(param, style_name(line).c_str());
            continue;
        }
        if (line.w[0][0] == 'L' && line.w[1][0] == 'S') {
            read_final_state(param, line.line);
        }
        int level = 0;
        if (std::strcmp(line.w[1], "系統:") == 0) {
            read_xien_section(param, line, xien);
        } else if (std::strcmp(line.w[0], RAISE_WORD) == 0 && scan_raise_line(line, level)) {
            _append_next_band(band_count, band_first, band_last, band_element, level, xien,
                              param.str2idx(line.w[0]));
        }
    }
}
