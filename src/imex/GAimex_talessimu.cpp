// Build logs of the talessimu simulator.
#include <cstdio>
#include <cstring>
#include <string>

#include "imex/GAimex.h"
#include "text/Number.h"

namespace {

const char WIDE_SLASH[] = "／";
const char LEAD_MARK[] = "先行";
const char LEVEL_MARK[] = "Lv";
const char KEPT_LEVEL_MARK[] = "がLv";
const char UNTIL_MARK[] = "になるまで";
const char RAISE_MARK[] = "上げ";
constexpr size_t WIDE_SLASH_LENGTH = sizeof WIDE_SLASH - 1;
constexpr size_t LEAD_MARK_LENGTH = sizeof LEAD_MARK - 1;
constexpr size_t LEVEL_MARK_LENGTH = sizeof LEVEL_MARK - 1;
constexpr size_t UNTIL_MARK_LENGTH = sizeof UNTIL_MARK - 1;

void read_random_rate(CGAparam& param, const char* line)
{
    int level = 0;
    int rate = 0;
    if (scan_log(line, "Lv%dからランダム%d%%", &level, &rate) == 2) {
        param.m_opt_random_rate = rate;
    }
}

// "ルシアン／斬り型" names the style ルシアン/斬り型; a word without the
// full-width slash names nothing.
bool style_name(const char* word, std::string& name)
{
    const char* slash = std::strstr(word, WIDE_SLASH);
    if (slash == nullptr) {
        return false;
    }
    name = std::string(word, size_t(slash - word)) + "/" + (slash + WIDE_SLASH_LENGTH);
    return true;
}

// Where the stat name of a raise sentence lies: after "になるまで", up to
// "上げ".  False when the sentence has no such place.
bool find_stat_name(const char* sentence, const char*& start, const char*& end)
{
    const char* until = std::strstr(sentence, UNTIL_MARK);
    end = std::strstr(sentence, RAISE_MARK);
    if (until == nullptr || end == nullptr) {
        return false;
    }
    start = until + UNTIL_MARK_LENGTH;
    return end >= start;
}

// A level after "がLv" is the level the previous sentence already reached.
void update_level(const char* sentence, int& level)
{
    const char* mark = std::strstr(sentence, LEVEL_MARK);
    if (mark != nullptr && std::strstr(sentence, KEPT_LEVEL_MARK) == nullptr) {
        level = clamped_atoi(mark + LEVEL_MARK_LENGTH);
    }
}

// Takes apart a raise sentence such as 火炎系先行 STAB57(Lv10)になるまでSTAB上げ:
// w1 is cut to the skill-line name, the stat name goes to stat_name and the
// current level follows the sentence.  False when the sentence names no stat.
bool scan_raise_sentence(LogLine& line, int& level, char* stat_name)
{
    const char* stat_start = nullptr;
    const char* stat_end = nullptr;
    if (!find_stat_name(line.w[1], stat_start, stat_end)) {
        return false;
    }
    update_level(line.w[1], level);
    if (stat_start == stat_end) {
        return false;
    }
    char* w1 = line.w[0];
    w1[std::strlen(w1) - LEAD_MARK_LENGTH] = '\0';
    std::snprintf(stat_name, LINE_SIZE, "%.*s", int(stat_end - stat_start), stat_start);
    return true;
}

void read_final_state(CGAparam& param, const char* line)
{
    int* stat = param.m_stat_min;
    scan_log(line, "LV %d STAB %d HACK %d INT %d DEF %d MR %d DEX %d AGI %d", &param.m_level, &stat[0],
             &stat[1], &stat[2], &stat[3], &stat[4], &stat[5], &stat[6]);
}

} // namespace

void GAimex_talessimu::imex_vec2log(const LogSource& source, int band_count, const int*, const int* band_last,
                                    const uint32_t* band_element, char* text)
{
    const ValidParam& param = source.param;
    const CGAunit& unit = source.plan.unit;
    _strcat(text, "%s／%s", param.idx2str_chara(param.m_chara, false), g_tw_style[param.m_style].name);
    _strcat(text, "Lv2からランダム%d%%", param.m_opt_random_rate);
    for (int i = 0; i < band_count; ++i) {
        int stat = element_stat_of(band_element[i]);
        const char* stat_name = g_tw_lvup_manual[stat].name;
        _strcat(text, "%s先行 %s%d(Lv%d)になるまで%s上げ", g_tw_lvup_auto[element_xien_of(band_element[i])].name,
                stat_name, source.plan.trace.after[band_last[i]].stat[stat] / 100, band_last[i], stat_name);
    }
    _strcat(text, "残りPoint %d", unit.m_point);
    _strcat(text, "LV %d%s", param.m_level, _final_stats(unit, false).c_str());
}

void GAimex_talessimu::imex_log2vec(CGAparam& param, int& band_count, int* band_first, int* band_last,
                                    uint32_t* band_element, char* text)
{
    int level = 0;
    LogLine line{};
    char* cursor = text;
    while (_read_line(cursor, line)) {
        char* w1 = line.w[0];
        if (line.n == 1) {
            if (w1[0] == 'L') {
                read_random_rate(param, line.line);
            } else {
                std::string name;
                if (style_name(w1, name)) {
                    _read_style(param, name.c_str());
                }
            }
        } else if (line.n == 2 && std::strstr(w1, LEAD_MARK) != nullptr) {
            char stat_name[LINE_SIZE];
            if (scan_raise_sentence(line, level, stat_name)) {
                _append_next_band(band_count, band_first, band_last, band_element, level, param.str2idx(w1),
                                  param.str2idx(stat_name));
            }
        } else if (line.n == 4 && w1[0] == 'L') {
            read_final_state(param, line.line);
        }
    }
}
