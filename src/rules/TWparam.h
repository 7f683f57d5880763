// Game rules of TalesWeaver as the planner knows them: growth tables,
// skill-line ("Xien") entry thresholds, style records and the names of
// characters, styles, stats and skill lines.  All texts are Shift_JIS.
#pragma once

#include <cstdint>
#include <string>

constexpr int STAT_NUM = 7;     // STAB HACK INT DEF MR DEX AGI
constexpr int XIEN_NUM = 26;    // skill lines
constexpr int CHARA_NUM = 12;   // characters
constexpr int STYLE_NUM = 36;   // three styles per character
constexpr int SKILL_NUM = 63;   // rows of g_tw_skill
constexpr int SKILL_COLUMNS = 10;
constexpr int LEVEL_NUM = 256;  // levels 0..255, 0 = no level
constexpr int QUANTITY_NUM = 4; // HP MP SP Weight

// What one stat point bought by hand adds, per stat.
struct TWlvupManual {
    int hp;
    int mp;
    int sp;
    int weight;
    const char* name;
    const char* abbr;
};

// What a level-up taken in a skill line adds automatically.
struct TWlvupAuto {
    int hp_min;
    int hp_max;
    int mp_min;
    int mp_max;
    int sp_min;
    int sp_max;
    int weight_min;
    int weight_max;
    int stat_main;
    int stat_sub;
    const char* name;
};

// Entry thresholds of one skill line for one character, by return count.
struct TWskill {
    const char* chara;
    const char* xien;
    int skill_level[SKILL_COLUMNS];
};

// Level-1 state and per-stat extra cost of one character style.
struct TWstyle {
    int stat[STAT_NUM];
    int cost[STAT_NUM];
    int hp;
    int mp;
    int sp;
    int weight;
    const char* chara;
    const char* name;
    const char* xien;
};

extern const int g_tw_lvup_point[16];
extern const TWlvupManual g_tw_lvup_manual[STAT_NUM];
extern const TWlvupAuto g_tw_lvup_auto[XIEN_NUM];
extern const TWskill g_tw_skill[SKILL_NUM];
extern const TWstyle g_tw_style[STYLE_NUM];

// The game tables turned into lookup arrays, plus the name conversions.
class CTWparam {
public:
    int m_lvup_point[LEVEL_NUM];
    int m_lvup_auto_x2[QUANTITY_NUM][XIEN_NUM];
    int m_lvup_manual_x2[QUANTITY_NUM][STAT_NUM];

    CTWparam();

    // Index of a name in whichever name space matches first; 0 on a miss.
    int str2idx(const char* name) const;
    const char* idx2str_chara(int chara, bool alias) const;
    // The composite name "character/style"; a value of its own, so that
    // names looked up one after another never overwrite each other.
    std::string idx2str_style(int style, bool alias) const;
    int skill_level_find(int chara_idx, int xien_idx, int index) const;
};

// A name written exactly as the game writes it, in one name space each:
// its index, or -1.  A stat's letter ('S') or name ("STAB"), a skill line,
// a character, a style ("character/style"); Joshua's second written form
// (ヨシュア) names him and his styles too.
int stat_letter_index(char letter);
int stat_name_index(const char* name);
int xien_name_index(const char* name);
int chara_name_index(const char* name);
int style_name_index(const char* name);
