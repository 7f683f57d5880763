// Build logs of the oresim simulator.
#include <cstdio>
#include <cstring>

#include "imex/GAimex.h"
#include "text/Number.h"

namespace {

// Writes a plan as oresim text and reads such text back into the settings and the band list. The
// writer prints the xien only where it changes, so the reader carries it from line to line, and a
// Xien line has to come before the bands it governs. The reader tells lines apart by word count,
// then by fixed words. A final 型 is cut from the style name on the way out and put back on the way
// in.
const char STYLE_SUFFIX[] = "型";
const char STYLE_WITHOUT_SUFFIX[] = "物理複合";
constexpr size_t SUFFIX_LENGTH = sizeof STYLE_SUFFIX - 1;

// oresim drops the final 型 of a style name; 物理複合 never had one.
void restore_style_suffix(char* name)
{
    size_t length = std::strlen(name);
    // The name arrives as "character/style", so the exception is searched for inside it. The
    // length test leaves room for the suffix and its zero byte; a longer name stays as it is.
    if (std::strstr(name, STYLE_WITHOUT_SUFFIX) == nullptr && length + SUFFIX_LENGTH < LINE_SIZE) {
        std::memcpy(name + length, STYLE_SUFFIX, SUFFIX_LENGTH + 1);
    }
}

// The style's own name as oresim writes it: without its final 型.
void copy_style_name(char* out, size_t size, const char* name)
{
    size_t length = std::strlen(name);
    if (length >= SUFFIX_LENGTH && std::strcmp(name + length - SUFFIX_LENGTH, STYLE_SUFFIX) == 0) {
        length -= SUFFIX_LENGTH;
    }
    std::snprintf(out, size, "%.*s", int(length), name);
}

void read_final_state(CGAparam& param, const char* line)
{
    int* stat = param.m_stat_min;
    // The scan ends at the first mismatch: a line cut off after HACK sets the level and two stats
    // and leaves the other minimums as they were.
    scan_log(line, "LV:%d STAB %d HACK %d INT %d DEF %d MR %d DEX %d AGI %d", &param.m_level, &stat[0],
             &stat[1], &stat[2], &stat[3], &stat[4], &stat[5], &stat[6]);
}

// A band line names one level ("LV 10 : STAB") or a range of levels
// ("LV 11 - 20 : HACK"); anything else is no band.
bool scan_band_line(LogLine& line, int& first, int& last, const char*& stat)
{
    // On "LV 11 - 20 : HACK" this stores "11", meets "-" where it wants ":" and returns 1, so the
    // range pattern below gets its turn.
    if (std::sscanf(line.line, "LV %s : %s", line.w[0], line.w[1]) == 2) {
        first = last = clamped_atoi(line.w[0]);
        // Points into the line's word buffer, so it holds only until the next line is read.
        stat = line.w[1];
        return true;
    }
    if (std::sscanf(line.line, "LV %s - %s : %s", line.w[0], line.w[1], line.w[2]) == 3) {
        first = clamped_atoi(line.w[0]);
        last = clamped_atoi(line.w[1]);
        stat = line.w[2];
        return true;
    }
    return false;
}

} // namespace

void GAimex_oresim::imex_vec2log(const LogSource& source, int band_count, const int* band_first,
                                 const int* band_last, const uint32_t* band_element, char* text)
{
    const ValidParam& param = source.param;
    const CGAunit& unit = source.plan.unit;
    _strcat(text, "LV   1       :");
    _strcat(text, "Bonus        : %d%%", param.m_opt_random_rate);
    for (int i = 0; i < band_count; ++i) {
        int xien = element_xien_of(band_element[i]);
        if (i == 0 || xien != element_xien_of(band_element[i - 1])) {
            const TWlvupAuto& line = g_tw_lvup_auto[xien];
            _strcat(text, "Xien         : %s %s/%s", line.name, g_tw_lvup_manual[line.stat_main].name,
                    g_tw_lvup_manual[line.stat_sub].name);
        }
        const char* stat = g_tw_lvup_manual[element_stat_of(band_element[i])].name;
        if (band_first[i] == band_last[i]) {
            _strcat(text, "LV %3d       : %s 極振り", band_first[i], stat);
        } else {
            _strcat(text, "LV %3d - %3d : %s 極振り", band_first[i], band_last[i], stat);
        }
    }
    char style[LINE_SIZE];
    copy_style_name(style, sizeof style, g_tw_style[param.m_style].name);
    // Level 20 has 19 level-ups; at a rate of 50 the bonus is 950 / 100, cut to 9, and the line
    // says "9 / 19".
    int levels = param.m_level - 1;
    _strcat(text, "%s/%s Bonus: %d / %d Point: %d", param.idx2str_chara(param.m_chara, false), style,
            param.m_opt_random_rate * levels / 100, levels, unit.m_point);
    _strcat(text, "LV:%d%s", param.m_level, _final_stats(unit, false).c_str());
}

void GAimex_oresim::imex_log2vec(CGAparam& param, int& band_count, int* band_first, int* band_last,
                                 uint32_t* band_element, char* text)
{
    int xien = 0;
    LogLine line{};
    char* cursor = text;
    while (_read_line(cursor, line)) {
        if (line.n == 3) {
            if (std::strcmp(line.w[0], "Bonus") == 0) {
                param.m_opt_random_rate = clamped_atoi(line.w[2]);
            }
            continue;
        }
        if (line.n != 4) {
            continue;
        }
        // The colon belongs to this word; on the rate line "Bonus : 50%" it stands alone, which
        // makes that line three words long.
        if (std::strcmp(line.w[1], "Bonus:") == 0) {
            restore_style_suffix(line.w[0]);
            _read_style(param, line.w[0]);
        } else if (std::strcmp(line.w[1], "STAB") == 0) {
            read_final_state(param, line.line);
        } else if (std::strcmp(line.w[0], "Xien") == 0) {
            xien = param.str2idx(line.w[2]);
        } else if (std::strcmp(line.w[0], "LV") == 0) {
            int first = 0;
            int last = 0;
            const char* stat = nullptr;
            if (scan_band_line(line, first, last, stat)) {
                _append_band(band_count, band_first, band_last, band_element, first, last, xien,
                             param.str2idx(stat));
            }
        }
    }
}
