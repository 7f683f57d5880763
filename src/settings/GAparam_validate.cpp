// Validation of the run settings: the checks in the order the user meets
// them, and the derived tables the search reads instead of the settings.
#include "settings/ValidParam.h"
#include "settings/GAscore.h"
#include "platform/Power.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int STAT_LIMIT = 255;
constexpr int HUNDREDTHS = 100;
// Minimum-format checks accept values up to one below the largest int; the
// largest int itself is refused with the same message.
constexpr int LARGEST_COUNT = INT_MAX - 1;
// A selection draws an index into the ranking table's entries, an int.
constexpr int RANK_TABLE_LIMIT = INT_MAX;
// Threads of a search: far more than any machine it runs on has
// processors, and few enough that a mistyped count cannot exhaust the
// process.
constexpr int THREAD_LIMIT = 256;
// Independent searches of one run: each holds a population of its own.
constexpr int ISLAND_LIMIT = 64;
// A target met at less than even chance leaves no margin: the chance a
// target is asked to be met at is at least this, up to certainty.
constexpr double CONFIDENCE_LOWEST = 50.0;
constexpr double CONFIDENCE_HIGHEST = 100.0;
constexpr int MUTATION_SCALE_BITS = 24;
constexpr long double MUTATION_SCALE = 16777216.0L;  // 2^24
constexpr int QUANTITY_HP = 0;
constexpr int QUANTITY_MP = 1;
// What the game holds HP, MP, SP and Weight at, as the report's ranges do.
constexpr int QUANTITY_LIMIT[QUANTITY_NUM] = {20000, 5000, 9999, 9999};
const char* const QUANTITY_KEYS[QUANTITY_NUM] = {"init_hp", "init_mp", "init_sp", "init_weight"};
const char* const QUANTITY_LABELS[QUANTITY_NUM] = {"初期状態HP", "初期状態MP", "初期状態SP", "初期状態Weight"};

const char RANGE_FORMAT[] = "%s(%d)は%dから%dの範囲でなければなりません";
const char MINIMUM_FORMAT[] = "%s(%d)は%d以上でなければなりません";

int count_bits(uint32_t bits)
{
    int n = 0;
    for (; bits; bits &= bits - 1)
        n++;
    return n;
}

// The label of a stat setting: the stat's name followed by what is set.
struct StatLabel {
    char text[64];
    StatLabel(int s, const char* what)
    {
        std::snprintf(text, sizeof text, "%s%s", g_tw_lvup_manual[s].name, what);
    }
};

int genome_levels(const ValidParam& p)
{
    return p.m_genom_last - p.m_genom_first + 1;
}

// Entry m: probability of at most m mutated levels out of `levels`, on a
// scale of 2^24, cut toward zero, plus one.  Returns the last entry.
int fill_mutation_table(int* table, int levels, long double rate, long double first_term)
{
    long double term = first_term;
    long double sum = 0.0L;
    for (int m = 0; m <= levels; m++) {
        if (m >= 1)
            term = rate / (100.0L - rate) * (levels + 1 - m) / m * term;
        sum += term;
        table[m] = static_cast<int>(sum * MUTATION_SCALE) + 1;
    }
    return table[levels];
}

// One weighted term of the score: a stat weight (stat >= 0) or a decimal
// weight with its label, and the largest size of what the weight multiplies.
struct ScoreTerm {
    std::string key;
    int stat;
    const char* label;
    double weight;
    long double reach;
    long double bound() const { return std::fabs(static_cast<long double>(weight)) * reach; }
};

// Runs the checks of one validation in order and fills the derived members;
// the first failed check leaves its message and ends the run.
class SettingsCheck {
public:
    explicit SettingsCheck(ValidParam& p) : p(p) {}
    bool run();
    Refusal refusal() const { return Refusal{message, detail}; }

private:
    ValidParam& p;
    char message[MESSAGE_SIZE] = "";
    RefusalDetail detail;
    int64_t unit_sum = 0;  // the four offspring counts, added without overflow

    // The key of the setting the checks that follow are about.
    void about(const std::string& key);
    void accepting(const std::string& accepted);
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool range(const char* label, int value, int low, int high);
    bool minimum(const char* label, int value, int low);
    bool weight_minimum(const char* label, int value);

    bool check_character();
    void derive_skill_lines();
    bool check_stats();
    bool check_start_state();
    bool check_start_extras();
    void derive_style_start();
    void derive_masks();
    void derive_penalties();
    bool check_random_seed();
    bool check_search_counts();
    void derive_population();
    bool check_trials();
    bool check_selectable();
    bool check_mutate_rate();
    bool check_sizes();
    bool check_genome_length();
    bool check_distinct_plans();
    bool check_time_limit();
    bool check_target_confidence();
    bool check_weights();
    std::vector<ScoreTerm> weighted_terms() const;
    bool check_score_room(const std::vector<ScoreTerm>& terms, long double room);
    bool refuse_weight(const ScoreTerm& term, long double room);
    long double unweighted_score_bound() const;
    int64_t most_points() const;
    long double most_gain_x2(int quantity) const;
    void build_rank_table();
    void build_mutation_table();
};

void SettingsCheck::about(const std::string& key)
{
    detail.key = key;
    detail.accepted.clear();
}

void SettingsCheck::accepting(const std::string& accepted)
{
    detail.accepted = accepted;
}

bool SettingsCheck::fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, MESSAGE_SIZE, format, args);
    va_end(args);
    return false;
}

bool SettingsCheck::range(const char* label, int value, int low, int high)
{
    if (value >= low && value <= high)
        return true;
    return fail(RANGE_FORMAT, label, value, low, high);
}

// The minimum format names no upper end, yet the largest int is refused
// too: the accepted range is said beside the message.
bool SettingsCheck::minimum(const char* label, int value, int low)
{
    if (value >= low && value <= LARGEST_COUNT)
        return true;
    char accepted[64];
    std::snprintf(accepted, sizeof accepted, "%dから%dまで", low, LARGEST_COUNT);
    accepting(accepted);
    return fail(MINIMUM_FORMAT, label, value, low);
}

// A stat weight's upper end is not the int's: the score must hold every
// weighted term together, so it depends on the other weights, the
// levels and targets, and a weight beyond it is refused later with its bound.
bool SettingsCheck::weight_minimum(const char* label, int value)
{
    if (value >= 0 && value <= LARGEST_COUNT)
        return true;
    accepting("0以上(どこまで大きくできるかはレベルやほかの重要度などで決まります)");
    return fail(MINIMUM_FORMAT, label, value, 0);
}

bool SettingsCheck::run()
{
    if (!check_character())
        return false;
    about("level");
    if (!range("キャラクターレベル", p.m_level, 2, 255))
        return false;
    derive_skill_lines();
    if (!check_stats() || !check_start_state())
        return false;
    derive_masks();
    about("opt_random_rate");
    if (!range("ランダム上昇率", p.m_opt_random_rate, 0, 100))
        return false;
    derive_penalties();
    if (!check_random_seed() || !check_search_counts())
        return false;
    derive_population();
    if (!check_trials() || !check_selectable() || !check_mutate_rate() || !check_sizes()
        || !check_genome_length() || !check_distinct_plans() || !check_time_limit() || !check_weights())
        return false;
    about("ga_threads");
    if (!range("スレッド数", p.m_ga_threads, 0, THREAD_LIMIT))
        return false;
    about("ga_islands");
    if (!range("島の数", p.m_ga_islands, 1, ISLAND_LIMIT) || !check_target_confidence())
        return false;
    build_rank_table();
    build_mutation_table();
    return true;
}

// These two messages name no accepted values: the characters, or the
// character's styles, are said beside them.
bool SettingsCheck::check_character()
{
    about("chara");
    if (p.m_chara < 0 || p.m_chara >= CHARA_NUM) {
        std::string names;
        for (int c = 0; c < CHARA_NUM; c++)
            names += (c ? ", " : "") + std::to_string(c) + " " + p.idx2str_chara(c, false);
        accepting(names);
        return fail("キャラクタータイプ(%d)が不正です", p.m_chara);
    }
    about("style");
    if (p.m_style < 3 * p.m_chara || p.m_style > 3 * p.m_chara + 2) {
        std::string names;
        for (int k = 0; k < 3; k++)
            names += (k ? ", " : "") + std::to_string(3 * p.m_chara + k) + " " + g_tw_style[3 * p.m_chara + k].name;
        accepting(std::string(p.idx2str_chara(p.m_chara, false)) + ": " + names);
        return fail("キャラクタースタイル(%d)が不正です", p.m_style);
    }
    return true;
}

void SettingsCheck::derive_skill_lines()
{
    p.m_style_xien = p.str2idx(g_tw_style[p.m_style].xien);
    for (int x = 0; x < XIEN_NUM; x++)
        for (int k = 0; k < SKILL_COLUMNS; k++)
            p.m_skill_level[x][k] = p.skill_level_find(p.m_chara, x, k);
}

// All checks of one stat come before those of the next.
bool SettingsCheck::check_stats()
{
    for (int s = 0; s < STAT_NUM; s++) {
        const std::string letter = g_tw_lvup_manual[s].abbr;
        about("stat_min_" + letter);
        if (!range(StatLabel(s, "目標値").text, p.m_stat_min[s], 0, STAT_LIMIT))
            return false;
        about("stat_max_" + letter);
        if (!range(StatLabel(s, "最大値").text, p.m_stat_max[s], 0, STAT_LIMIT))
            return false;
        about("stat_wei_" + letter);
        if (!weight_minimum(StatLabel(s, "重要度").text, p.m_stat_wei[s]))
            return false;
        p.m_stat_min_scaled[s] = p.m_stat_min[s] * HUNDREDTHS;
        p.m_stat_max_scaled[s] = p.m_stat_max[s] * HUNDREDTHS;
    }
    return true;
}

// The plan starts either from the user's initial state or from the style's
// level-1 state; the style's extra costs apply in both cases.
bool SettingsCheck::check_start_state()
{
    if (p.m_init_use) {
        about("init_level");
        if (!range("初期状態キャラクターレベル", p.m_init_level, 1, p.m_level - 1))
            return false;
        about("init_point");
        if (!minimum("初期状態ステータスポイント", p.m_init_point, 0))
            return false;
        for (int s = 0; s < STAT_NUM; s++) {
            about(std::string("init_stat_") + g_tw_lvup_manual[s].abbr);
            if (!range(StatLabel(s, "初期値").text, p.m_init_stat[s], 0, STAT_LIMIT))
                return false;
        }
        if (!check_start_extras())
            return false;
        p.m_genom_first = p.m_init_level + 1;
        p.m_genom_last = p.m_level;
        p.m_start_point = p.m_init_point;
        for (int s = 0; s < STAT_NUM; s++)
            p.m_start_stat[s] = p.m_init_stat[s] * HUNDREDTHS;
    } else {
        derive_style_start();
    }
    for (int s = 0; s < STAT_NUM; s++)
        p.m_stat_cost[s] = g_tw_style[p.m_style].cost[s];
    return true;
}

// The start state's skill line must be one the character has; its HP, MP,
// SP and Weight are within what the game holds them at.
bool SettingsCheck::check_start_extras()
{
    const int xien = p.m_init_xien;
    about("init_xien");
    if (xien >= XIEN_NUM || (xien >= 0 && p.m_skill_level[xien][0] == 0)) {
        std::string names;
        for (int x = 0; x < XIEN_NUM; x++)
            if (p.m_skill_level[x][0] != 0)
                names += (names.empty() ? "" : ", ") + std::string(g_tw_lvup_auto[x].name);
        accepting(names);
        if (xien >= XIEN_NUM)
            return fail("初期状態の系統(init_xien)は系統の名前でなければなりません");
        return fail("初期状態の系統(%s)は%sの系統ではありません", g_tw_lvup_auto[xien].name,
                    p.idx2str_chara(p.m_chara, false));
    }
    p.m_start_xien = xien >= 0 ? xien : p.m_style_xien;
    p.m_first_switch_counts = xien >= 0;
    p.m_start_returns = std::max(0, std::min(p.m_init_returns, SKILL_COLUMNS));
    for (int q = 0; q < QUANTITY_NUM; q++) {
        about(QUANTITY_KEYS[q]);
        if (p.m_init_hmsw_given[q] && !range(QUANTITY_LABELS[q], p.m_init_hmsw[q], 0, QUANTITY_LIMIT[q]))
            return false;
        p.m_start_hmsw_known[q] = p.m_init_hmsw_given[q];
        p.m_start_hmsw[q] = p.m_init_hmsw_given[q] ? p.m_init_hmsw[q] : 0;
    }
    return true;
}

void SettingsCheck::derive_style_start()
{
    const TWstyle& style = g_tw_style[p.m_style];
    const int base[QUANTITY_NUM] = {style.hp, style.mp, style.sp, style.weight};
    for (int q = 0; q < QUANTITY_NUM; q++) {
        p.m_start_hmsw[q] = base[q];
        p.m_start_hmsw_known[q] = true;
    }
    p.m_start_xien = p.m_style_xien;
    p.m_start_returns = 0;
    p.m_first_switch_counts = false;
    p.m_genom_first = 2;
    p.m_genom_last = p.m_level;
    p.m_start_point = 0;
    for (int s = 0; s < STAT_NUM; s++)
        p.m_start_stat[s] = g_tw_style[p.m_style].stat[s] * HUNDREDTHS;
}

void SettingsCheck::derive_masks()
{
    p.m_xien_mask = 0;
    for (int x = 0; x < XIEN_NUM; x++)
        if (p.m_skill_level[x][0] != 0)
            p.m_xien_mask |= 1u << x;
    p.m_xien_mask &= ~p.m_ignored_xien;
    p.m_stat_mask = ((1u << STAT_NUM) - 1) & ~p.m_ignored_stat;
}

// In extended precision, so that 0.5 and 0.1 give exactly 50 and 10 while
// a setting just below a whole hundredth (0.29) gives one less (28).
void SettingsCheck::derive_penalties()
{
    p.m_penalty_xien = truncate_to_int(static_cast<long double>(p.m_opt_penalty_xien) * PENALTY_SCALE);
    p.m_penalty_stat = truncate_to_int(static_cast<long double>(p.m_opt_penalty_stat) * PENALTY_SCALE);
}

// The random stream takes a 32-bit seed.
bool SettingsCheck::check_random_seed()
{
    about("opt_random_seed");
    const int64_t seed = p.m_opt_random_seed;
    if (!p.m_opt_random_seed_given || (seed >= 0 && seed <= int64_t(UINT32_MAX)))
        return true;
    return fail("乱数の種(%lld)は0から%uの範囲でなければなりません", static_cast<long long>(seed), UINT32_MAX);
}

bool SettingsCheck::check_search_counts()
{
    return (about("ga_try_time"), minimum("GA試行回数", p.m_ga_try_time, 1))
        && (about("ga_generation"), minimum("GA世代数", p.m_ga_generation, 2))
        && (about("ga_unit_elite"), range("エリート選択個体数", p.m_ga_unit_elite, 0, 1))
        && (about("ga_unit_twice"), minimum("二点交叉個体数", p.m_ga_unit_twice, 0))
        && (about("ga_unit_unif"), minimum("一様交叉個体数", p.m_ga_unit_unif, 0))
        && (about("ga_unit_swap"), minimum("配置転換個体数", p.m_ga_unit_swap, 0))
        && (about("ga_rank_param"), range("ランキング選択強度", p.m_ga_rank_param, 0, 100));
}

// The sum is kept in 64 bits for the checks; a sum beyond the int range is
// refused before anything uses the clamped population size.
void SettingsCheck::derive_population()
{
    unit_sum = static_cast<int64_t>(p.m_ga_unit_elite) + p.m_ga_unit_twice + p.m_ga_unit_unif
             + p.m_ga_unit_swap;
    p.m_ga_unit_total = static_cast<int>(std::min<int64_t>(unit_sum, INT_MAX));
}

// Each trial leaves one preliminary result in the final population, so
// there can be no more trials than builds.
bool SettingsCheck::check_trials()
{
    about("ga_try_time");
    if (p.m_ga_try_time <= unit_sum)
        return true;
    return fail("%s(%d)は個体数の和以下でなければなりません", "GA試行回数", p.m_ga_try_time);
}

// A planned level's skill line and stat are drawn again and again until the
// draw lands on a selectable one; if every skill line of the character or
// every stat is ignored, that draw never ends.
bool SettingsCheck::check_selectable()
{
    const int lines = count_bits(p.m_xien_mask);
    about("ignored_xien");
    if (lines < 1)
        return fail("選択可能な系統数(%d)は1以上でなければなりません", lines);
    const int stats = count_bits(p.m_stat_mask);
    about("ignored_stat");
    if (stats < 1)
        return fail("選択可能なステータス数(%d)は1以上でなければなりません", stats);
    return true;
}

// The search stops once it has run this many seconds; 0 means no limit.
bool SettingsCheck::check_time_limit()
{
    const double limit = p.m_ga_time_limit;
    about("ga_time_limit");
    if (std::isfinite(limit) && limit >= 0)
        return true;
    return fail("GA制限時間(%g)は0以上の有限の値でなければなりません", limit);
}

// 0 leaves the targets to the expected stats; otherwise the chance at
// which a target counts as met, from even chance to certainty.  NaN fails
// both comparisons.
bool SettingsCheck::check_target_confidence()
{
    const double confidence = p.m_opt_target_confidence;
    about("opt_target_confidence");
    if (confidence == 0.0 || (confidence >= CONFIDENCE_LOWEST && confidence <= CONFIDENCE_HIGHEST))
        return true;
    return fail("目標達成確率(%g)は0(使わない)か%gから%gの範囲でなければなりません", confidence, CONFIDENCE_LOWEST,
                CONFIDENCE_HIGHEST);
}

// The mutation table is the binomial distribution of mutated levels; at 100
// percent its recurrence divides by zero, and outside 0..100 its terms are no
// probabilities.  NaN fails the comparison and is refused as well.
bool SettingsCheck::check_mutate_rate()
{
    const double rate = p.m_ga_mutate_rate;
    about("ga_mutate_rate");
    if (rate >= 0.0 && rate < 100.0)
        return true;
    return fail("突然変異率(%g)は0以上100未満でなければなりません", rate);
}

// The score is a 32-bit int.  Over every plan the settings allow, its terms
// stay within these bounds (n planned levels; P the points a plan can ever
// hold, the start points plus the points of all planned levels, since
// raises only spend them; every raise costs at least one point, so a plan
// buys at most P raises):
//   unspent points        10 x P
//   stat s below target   10 x target (stats never go below 0)
//   stat s from target    weight x |maximum - target| (both at most 25500)
//   HP and MP             |weight| x 50 x G, G the doubled gain of n levels
//                         in the richest skill line plus P raises of the
//                         richest stat
//   switches              |penalty| x 100 x (n - 1) for each kind
//   early entries         10000 x n
// Start points so many that the unweighted terms alone leave the int range
// are refused first (only an initial state has start points).  Then a
// weight whose term alone would leave the int range is refused, in the
// order stats, HP, MP, switches; when only the sum leaves it, the weight
// whose term can grow largest is refused.  The message gives the range that
// fits beside the terms that fit on their own.  With the others at their
// defaults that leaves a stat weight up to 84 thousand and an HP weight up
// to 211 even at level 255.
// A non-finite decimal weight has no place in an integer score at all.
bool SettingsCheck::check_weights()
{
    const std::vector<ScoreTerm> terms = weighted_terms();
    for (const ScoreTerm& term : terms) {
        about(term.key);
        if (!std::isfinite(term.weight))
            return fail("%s(%g)は有限の値でなければなりません", term.label, term.weight);
    }
    const long double room = INT_MAX - unweighted_score_bound();
    about("init_point");
    if (room < 0)
        return fail("%s(%d)は%d以下でなければなりません", "初期状態ステータスポイント", p.m_init_point,
                    static_cast<int>(p.m_init_point + room / SCORE_PER_POINT));
    return check_score_room(terms, room);
}

// The seven stat weights, then HP, MP and the two switch penalties.
std::vector<ScoreTerm> SettingsCheck::weighted_terms() const
{
    std::vector<ScoreTerm> terms;
    for (int s = 0; s < STAT_NUM; s++)
        terms.push_back({std::string("stat_wei_") + g_tw_lvup_manual[s].abbr, s, nullptr, double(p.m_stat_wei[s]),
                         std::fabs(static_cast<long double>(p.m_stat_max_scaled[s]) - p.m_stat_min_scaled[s])});
    const long double switches = PENALTY_SCALE * (genome_levels(p) - 1.0L);
    terms.push_back({"stat_wei_hp", -1, "HP重要度", p.m_stat_wei_hp, HPMP_SCORE_SCALE * most_gain_x2(QUANTITY_HP)});
    terms.push_back({"stat_wei_mp", -1, "MP重要度", p.m_stat_wei_mp, HPMP_SCORE_SCALE * most_gain_x2(QUANTITY_MP)});
    terms.push_back({"opt_penalty_xien", -1, "系統変更ペナルティ", p.m_opt_penalty_xien, switches});
    terms.push_back({"opt_penalty_stat", -1, "ステータス変更ペナルティ", p.m_opt_penalty_stat, switches});
    return terms;
}

// room: what the weighted terms together may add to the score.
bool SettingsCheck::check_score_room(const std::vector<ScoreTerm>& terms, long double room)
{
    long double fitting = 0;  // the terms that fit on their own
    for (const ScoreTerm& term : terms)
        if (term.bound() <= room)
            fitting += term.bound();
    for (const ScoreTerm& term : terms)
        if (term.bound() > room)
            return refuse_weight(term, room - fitting);
    if (fitting <= room)
        return true;
    const ScoreTerm& largest = *std::max_element(terms.begin(), terms.end(),
        [](const ScoreTerm& a, const ScoreTerm& b) { return a.bound() < b.bound(); });
    return refuse_weight(largest, room - (fitting - largest.bound()));
}

// room: what this term may add; below 0 only a weight of 0 is left.
bool SettingsCheck::refuse_weight(const ScoreTerm& term, long double room)
{
    const long double limit = std::max(0.0L, room) / term.reach;
    about(term.key);
    if (term.stat >= 0)
        return fail(RANGE_FORMAT, StatLabel(term.stat, "重要度").text, p.m_stat_wei[term.stat], 0,
                    static_cast<int>(limit));
    // Adding 0 turns the lower end -0 into 0.
    return fail("%s(%g)は%gから%gの範囲でなければなりません", term.label, term.weight,
                static_cast<double>(-limit) + 0.0, static_cast<double>(limit));
}

long double SettingsCheck::unweighted_score_bound() const
{
    long double bound = static_cast<long double>(SCORE_PER_POINT) * most_points();
    for (int s = 0; s < STAT_NUM; s++)
        bound += static_cast<long double>(SCORE_PER_SHORTFALL) * p.m_stat_min_scaled[s];
    return bound + static_cast<long double>(EARLY_ENTRY_PENALTY) * genome_levels(p);
}

int64_t SettingsCheck::most_points() const
{
    int64_t points = p.m_start_point;
    for (int level = p.m_genom_first; level <= p.m_genom_last; level++)
        points += p.m_lvup_point[level];
    return points;
}

long double SettingsCheck::most_gain_x2(int quantity) const
{
    const int* line_gain = p.m_lvup_auto_x2[quantity];
    const int* raise_gain = p.m_lvup_manual_x2[quantity];
    const long double per_level = *std::max_element(line_gain, line_gain + XIEN_NUM);
    const long double per_raise = *std::max_element(raise_gain, raise_gain + STAT_NUM);
    return genome_levels(p) * per_level + static_cast<long double>(most_points()) * per_raise;
}

// The population, its score arrays and the ranking table are counted and
// indexed with int: a population beyond the int range cannot be held, and
// a selection cannot draw from a ranking table of more entries.
bool SettingsCheck::check_sizes()
{
    about("ga_unit_swap");
    if (unit_sum > INT_MAX)
        return fail("個体数の和(%lld)は%d以下でなければなりません",
                    static_cast<long long>(unit_sum), INT_MAX);
    const int64_t entries = rank_table_entries(p.m_ga_unit_total, p.m_ga_rank_param);
    about("ga_rank_param");
    if (entries > RANK_TABLE_LIMIT)
        return fail("ランキング選択表の要素数(%lld)は%d以下でなければなりません",
                    static_cast<long long>(entries), RANK_TABLE_LIMIT);
    return true;
}

// Two-point crossover cuts the planned levels at two distinct points with a
// level between them, and relocation moves one planned level to another;
// with fewer levels those cuts are searched for forever.
bool SettingsCheck::check_genome_length()
{
    const int levels = genome_levels(p);
    about("level");
    if (p.m_ga_unit_twice > 0 && levels < 3)
        return fail("二点交叉を使う場合の計画レベル数(%d)は3以上でなければなりません", levels);
    if (p.m_ga_unit_swap > 0 && levels < 2)
        return fail("配置転換を使う場合の計画レベル数(%d)は2以上でなければなりません", levels);
    return true;
}

// A population holds pairwise different plans, and filling one waits for
// enough unique random plans; with fewer possible plans than builds it
// waits forever.  The count stops growing once it reaches the population.
bool SettingsCheck::check_distinct_plans()
{
    const int64_t choices = static_cast<int64_t>(count_bits(p.m_xien_mask)) * count_bits(p.m_stat_mask);
    about("ga_unit_swap");
    int64_t plans = 1;
    for (int level = 0; level < genome_levels(p) && plans < p.m_ga_unit_total; level++)
        plans *= choices;
    if (plans >= p.m_ga_unit_total)
        return true;
    return fail("個体数の和(%d)は異なる育成計画の数(%d)以下でなければなりません",
                p.m_ga_unit_total, static_cast<int>(plans));
}

// Kept as the ends of the ranks' runs of draws rather than one entry per
// draw: linear in the population, where the draws grow with its square.
void SettingsCheck::build_rank_table()
{
    const int total = p.m_ga_unit_total;
    p.m_rank_table.resize(size_t(total));
    int64_t end = 0;
    for (int rank = 0; rank < total; rank++) {
        end += std::max<int64_t>(1, total - int64_t(rank) * p.m_ga_rank_param / 100);
        p.m_rank_table[size_t(rank)] = static_cast<int>(end);
    }
    p.m_rank_size = static_cast<int>(end);
}

// The first term (no mutation) takes the double power of the base rounded
// to a double.  Where that power sinks so deep into the double's underflow
// range that the table no longer ends above every 24-bit draw (rates near
// 100 percent over long plans), the first term is taken in extended
// precision instead, which keeps the mutation count within the plan.
void SettingsCheck::build_mutation_table()
{
    const int levels = genome_levels(p);
    const long double rate = p.m_ga_mutate_rate;
    const double base = static_cast<double>(1.0L - rate / 100.0L);
    const long double first = whole_power(base, levels);
    if (fill_mutation_table(p.m_mutate_table, levels, rate, first) >= (1 << MUTATION_SCALE_BITS))
        return;
    const long double precise = whole_power_extended(base, levels);
    fill_mutation_table(p.m_mutate_table, levels, rate, precise);
}

} // namespace

// Closed form of the sum of max(1, T - floor(i R / 100)) over i < T, for R
// in 0..100 (where no weight needs raising to 1): for i = 100q + k the
// floor is qR + floor(kR / 100), so the ranks repeat in blocks of 100.
int64_t rank_table_entries(int total, int rank_param)
{
    const int64_t t = total;
    const int64_t r = rank_param;
    const int64_t blocks = t / 100;
    const int64_t rest = t % 100;
    int64_t block_drop = 0;
    int64_t rest_drop = 0;
    for (int64_t k = 0; k < 100; k++) {
        block_drop += k * r / 100;
        if (k < rest)
            rest_drop += k * r / 100;
    }
    const int64_t drop = 100 * r * (blocks * (blocks - 1) / 2) + blocks * block_drop
                       + rest * blocks * r + rest_drop;
    return t * t - drop;
}

Validation<ValidParam> validate_param(const CGAparam& settings)
{
    ValidParam valid(settings);
    SettingsCheck check(valid);
    if (!check.run())
        return check.refusal();
    return Validation<ValidParam>(std::move(valid));
}
