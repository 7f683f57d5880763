/*
 * Builds the growth lookup arrays from the static game tables when a CTWparam is constructed, and
 * converts names to indices and back. Lookups are linear scans with strcmp, so a name must match
 * byte for byte. The free lookup functions return -1 on a miss; str2idx tries them in turn and
 * turns a miss into 0. For characters and styles, a name in Joshua's second form is first replaced
 * through k_alias. skill_level_find resolves the names in each g_tw_skill row through str2idx.
 */
#include "rules/TWparam.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int NOT_FOUND = -1;

// Stat points gained on reaching a level, one value per gap between two
// consecutive boundaries of g_tw_lvup_point.
constexpr int LVUP_POINT_GAPS = 9;
const int k_lvup_point_value[LVUP_POINT_GAPS] = {0, 2, 3, 4, 5, 6, 7, 8, 9};


// Quantity r (HP, MP, SP, Weight) of the growth records.
int TWlvupAuto::* const k_auto_min[QUANTITY_NUM] = {
    &TWlvupAuto::hp_min, &TWlvupAuto::mp_min, &TWlvupAuto::sp_min, &TWlvupAuto::weight_min};
int TWlvupAuto::* const k_auto_max[QUANTITY_NUM] = {
    &TWlvupAuto::hp_max, &TWlvupAuto::mp_max, &TWlvupAuto::sp_max, &TWlvupAuto::weight_max};
int TWlvupManual::* const k_manual[QUANTITY_NUM] = {
    &TWlvupManual::hp, &TWlvupManual::mp, &TWlvupManual::sp, &TWlvupManual::weight};

// Joshua's second written form, for the character and his three styles.
struct TWalias {
    const char* alias;
    const char* name;
};
constexpr int ALIAS_CHARA = 4;
// Equals ALIAS_CHARA * 3, as styles are numbered three per character. Entries 1 to 3 of k_alias
// must keep the order of styles 12, 13 and 14.
constexpr int ALIAS_FIRST_STYLE = 12;
constexpr int ALIAS_STYLE_COUNT = 3;
const TWalias k_alias[1 + ALIAS_STYLE_COUNT] = {
    {"ヨシュア", "ジョシュア"},
    {"ヨシュア/強化型", "ジョシュア/強化型"},
    {"ヨシュア/変化型", "ジョシュア/変化型"},
    {"ヨシュア/放出型", "ジョシュア/放出型"},
};

constexpr int STYLE_NAME_SIZE = 256;

bool same_name(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

// A two-byte Shift_JIS character fails this test, so only single-byte letters take the stat letter
// path in str2idx.
bool is_one_byte(const char* name)
{
    return name[0] != '\0' && name[1] == '\0';
}

// The three styles of a character are consecutive rows, so row chara * 3 is the first of them. The
// index is not checked.
const char* chara_name(int chara)
{
    return g_tw_style[chara * 3].chara;
}

int find_chara(const char* name)
{
    for (int c = 0; c < CHARA_NUM; ++c) {
        if (same_name(name, chara_name(c))) {
            return c;
        }
    }
    return NOT_FOUND;
}

// The buffer must hold STYLE_NAME_SIZE bytes; snprintf cuts a longer name and still terminates it.
// Style 13 takes its character from 13 / 3 = 4.
void format_style(char* out, int style)
{
    std::snprintf(out, STYLE_NAME_SIZE, "%s/%s", chara_name(style / 3), g_tw_style[style].name);
}

int find_style(const char* name)
{
    char composite[STYLE_NAME_SIZE];
    for (int style = 0; style < STYLE_NUM; ++style) {
        format_style(composite, style);
        if (same_name(name, composite)) {
            return style;
        }
    }
    return NOT_FOUND;
}

// The name an alias stands for; the name itself when it is none.
const char* unaliased(const char* name)
{
    for (const TWalias& a : k_alias) {
        if (same_name(name, a.alias)) {
            return a.name;
        }
    }
    return name;
}

int find_full_name(const char* name)
{
    // The order decides which index wins when a name occurs in more than one name space:
    // character, skill line, stat, then style.
    int (*const spaces[])(const char*) = {chara_name_index, xien_name_index, stat_name_index, style_name_index};
    for (auto find : spaces) {
        const int idx = find(name);
        if (idx != NOT_FOUND) {
            return idx;
        }
    }
    return NOT_FOUND;
}

void fill_lvup_point(int (&lvup_point)[LEVEL_NUM])
{
    for (int k = 0; k < LVUP_POINT_GAPS; ++k) {
        // Each gap is half-open: a boundary level already gains the value of the gap it starts.
        // Ten boundaries are read, and the last must not exceed LEVEL_NUM.
        for (int level = g_tw_lvup_point[k]; level < g_tw_lvup_point[k + 1]; ++level) {
            lvup_point[level] = k_lvup_point_value[k];
        }
    }
}

void fill_growth_x2(int (&auto_x2)[QUANTITY_NUM][XIEN_NUM], int (&manual_x2)[QUANTITY_NUM][STAT_NUM])
{
    for (int r = 0; r < QUANTITY_NUM; ++r) {
        for (int x = 0; x < XIEN_NUM; ++x) {
            // The sum of minimum and maximum is twice the average gain, which keeps halves exact
            // in integers: 3 and 4 give 7, standing for 3.5. Manual gains are doubled below to
            // share this scale.
            auto_x2[r][x] = g_tw_lvup_auto[x].*k_auto_min[r] + g_tw_lvup_auto[x].*k_auto_max[r];
        }
        for (int s = 0; s < STAT_NUM; ++s) {
            manual_x2[r][s] = 2 * (g_tw_lvup_manual[s].*k_manual[r]);
        }
    }
}

}  // namespace

CTWparam::CTWparam()
{
    fill_lvup_point(m_lvup_point);
    fill_growth_x2(m_lvup_auto_x2, m_lvup_manual_x2);
}

int stat_letter_index(char letter)
{
    for (int s = 0; s < STAT_NUM; ++s) {
        if (g_tw_lvup_manual[s].abbr[0] == letter && g_tw_lvup_manual[s].abbr[1] == '\0') {
            return s;
        }
    }
    return NOT_FOUND;
}

int stat_name_index(const char* name)
{
    for (int s = 0; s < STAT_NUM; ++s) {
        if (same_name(name, g_tw_lvup_manual[s].name)) {
            return s;
        }
    }
    return NOT_FOUND;
}

int xien_name_index(const char* name)
{
    for (int x = 0; x < XIEN_NUM; ++x) {
        if (same_name(name, g_tw_lvup_auto[x].name)) {
            return x;
        }
    }
    return NOT_FOUND;
}

int chara_name_index(const char* name)
{
    return find_chara(unaliased(name));
}

int style_name_index(const char* name)
{
    return find_style(unaliased(name));
}

// A result of 0 is also a valid index, so callers that must detect a miss need the free lookup
// functions instead.
int CTWparam::str2idx(const char* name) const
{
    if (is_one_byte(name)) {
        const int stat = stat_letter_index(name[0]);
        return stat != NOT_FOUND ? stat : 0;
    }
    const int idx = find_full_name(name);
    return idx != NOT_FOUND ? idx : 0;
}

const char* CTWparam::idx2str_chara(int chara, bool alias) const
{
    if (alias && chara == ALIAS_CHARA) {
        return k_alias[0].alias;
    }
    return chara_name(chara);
}

std::string CTWparam::idx2str_style(int style, bool alias) const
{
    // Style 13 gives slot 1 and so k_alias[2], because entry 0 holds the character alone. Styles
    // outside 12 to 14 fall through to the composite name.
    const int alias_slot = style - ALIAS_FIRST_STYLE;
    if (alias && alias_slot >= 0 && alias_slot < ALIAS_STYLE_COUNT) {
        return k_alias[1 + alias_slot].alias;
    }
    char composite[STYLE_NAME_SIZE];
    format_style(composite, style);
    return composite;
}

// The first matching row wins, and 0 is returned when no row pairs this character with this skill
// line. The index must be below SKILL_COLUMNS.
int CTWparam::skill_level_find(int chara_idx, int xien_idx, int index) const
{
    for (const TWskill& row : g_tw_skill) {
        if (str2idx(row.chara) == chara_idx && str2idx(row.xien) == xien_idx) {
            return row.skill_level[index];
        }
    }
    return 0;
}
