/*
 * Weighs a run's settings, and an imported or finished plan, against what the levels can give, and
 * words the findings as Japanese notes for the player. Two optimistic bounds carry the feasibility
 * part: reach_alone gives the most one stat can get, and points_needed the fewest points the
 * scored targets take together, set against points_given. notes_before_search gathers its notes in
 * a fixed order; missed_targets later puts the same bounds to the finished plan to choose one
 * reason for each target it ends below. Nothing is kept between calls.
 */
#include "report/PlanNotes.h"

#include <algorithm>
#include <string>

#include "settings/GAscore.h"
#include "text/Formatted.h"
#include "unit/GAevaluator_cost.h"

namespace {

// Stats such as m_start_stat count in hundredths of a point, so 1234 is 12.34, while m_stat_min
// holds whole points.
constexpr int HUNDREDTHS = 100;
constexpr int STAT_LIMIT = 255;

int planned_levels(const ValidParam& p)
{
    return p.m_genom_last - p.m_genom_first + 1;
}

int points_given(const ValidParam& p)
{
    int points = p.m_start_point;
    for (int level = p.m_genom_first; level <= p.m_genom_last; level++)
        points += p.m_lvup_point[level];
    return points;
}

// A raise of stat s at value v (whole points) bought at level L.
int raise_cost(const ValidParam& p, int level, int s, int v)
{
    return varnel_unit::base_cost(level, v * HUNDREDTHS) + p.m_stat_cost[s];
}

bool scored(const ValidParam& p, int s)
{
    return p.m_stat_wei[s] != 0 && p.m_stat_min[s] > 0;
}

// The most a stat reaches when every planned level takes the allowed line
// that raises it most and, unless it is excluded, every point buys it,
// at the first planned level's prices: an upper bound, in whole points.
int reach_alone(const ValidParam& p, int s)
{
    int per_level = 0;
    for (int x = 0; x < XIEN_NUM; x++) {
        if (!(p.m_xien_mask >> x & 1u))
            continue;
        const TWlvupAuto& line = g_tw_lvup_auto[x];
        // The random rate is a percentage, which is also its mean gain in hundredths: at 30 a
        // secondary stat gets 0.30 a level, a main one 1.00. A level takes one line, so the best
        // line counts, not the sum.
        per_level = std::max(per_level, (line.stat_main == s ? HUNDREDTHS : 0) + (line.stat_sub == s ? p.m_opt_random_rate : 0));
    }
    int value = p.m_start_stat[s] + per_level * planned_levels(p);
    if (!(p.m_stat_mask >> s & 1u))
        return value / HUNDREDTHS;
    int points = points_given(p);
    // Buys whole points one at a time, each at the price for the value reached so far, until the
    // next is too dear. The second condition ends the loop at 2550 even if points remain. The
    // fraction stays in value until the return cuts it: 12.50 after three raises gives 15.
    for (int v = value / HUNDREDTHS; points >= raise_cost(p, p.m_genom_first, s, v) && v < 10 * STAT_LIMIT; v++) {
        points -= raise_cost(p, p.m_genom_first, s, v);
        value += HUNDREDTHS;
    }
    return value / HUNDREDTHS;
}

// The fewest points the scored targets can need: every raise at the first
// planned level's price, and the levels' own gains (a main stat point and
// the random rate's share of a secondary one each) taking the dearest
// raises off.
int points_needed(const ValidParam& p)
{
    std::vector<int> costs;
    for (int s = 0; s < STAT_NUM; s++) {
        if (!scored(p, s))
            continue;
        // Starts from the whole points already held: from 12.50 to a target of 15 the raises are
        // those at 12, 13 and 14. A start at or above the target adds none.
        for (int v = p.m_start_stat[s] / HUNDREDTHS; v < p.m_stat_min[s]; v++)
            costs.push_back(raise_cost(p, p.m_genom_first, s, v));
    }
    std::sort(costs.begin(), costs.end());
    // Multiplies before dividing, so that the random rate's share counts: 10 levels at 50 % give
    // 10 * 150 / 100 = 15 raises.
    const size_t free_raises = size_t(planned_levels(p) * (HUNDREDTHS + p.m_opt_random_rate) / HUNDREDTHS);
    // The costs are sorted upwards, so shortening the vector drops the dearest. The size is
    // compared first because size_t would wrap round below zero; when the free raises cover
    // everything, the need is 0.
    costs.resize(costs.size() > free_raises ? costs.size() - free_raises : 0);
    int need = 0;
    for (int cost : costs)
        need += cost;
    return need;
}

void note_points(const ValidParam& p, std::vector<PlanNote>& notes)
{
    const int given = points_given(p);
    const int need = points_needed(p);
    if (need == 0)
        return;
    // Equal amounts give no warning: the need is a lower bound, so having just that much rules
    // nothing out.
    const bool short_of = need > given;
    notes.push_back({"points", "", short_of,
                     formatted("計画するレベル (Lv %d-%d) で得るポイントは %d、目標に届くには少なくとも %d 必要です%s",
                               p.m_genom_first, p.m_genom_last, given, need,
                               short_of ? "。すべての目標には届きません" : "")});
}

void note_reach(const ValidParam& p, std::vector<PlanNote>& notes)
{
    for (int s = 0; s < STAT_NUM; s++) {
        if (!scored(p, s))
            continue;
        const int reach = reach_alone(p, s);
        // Each stat is tried as if it had every level and point to itself, so targets that pass
        // here one by one may still not be met together; note_points looks at them jointly.
        if (reach < p.m_stat_min[s])
            notes.push_back({"reach", std::string("stat_min_") + g_tw_lvup_manual[s].abbr, true,
                             formatted("%s の目標 %d には届きません: すべてのレベルとポイントを使っても %d までです (ランダム上昇率 %d%%%s)",
                                       g_tw_lvup_manual[s].name, p.m_stat_min[s], reach, p.m_opt_random_rate,
                                       (p.m_stat_mask >> s & 1u) ? "" : "、ignored_stat でポイントを振らない")});
    }
}

void note_weights(const ValidParam& p, std::vector<PlanNote>& notes)
{
    for (int s = 0; s < STAT_NUM; s++) {
        // Both sides are score per 0.01 of the stat: above its target it earns its weight, below
        // it the shortfall costs SCORE_PER_SHORTFALL. With no room between target and maximum
        // there is nothing extra to earn, so no note is made.
        if (p.m_stat_wei[s] > SCORE_PER_SHORTFALL && p.m_stat_max[s] > p.m_stat_min[s])
            notes.push_back({"weight", std::string("stat_wei_") + g_tw_lvup_manual[s].abbr, false,
                             formatted("%s の重要度 %d は目標に届かない分の減点 (%d) より大きいため、%s を目標より上げるほうが"
                                       "ほかの目標に届くより高く評価されます",
                                       g_tw_lvup_manual[s].name, p.m_stat_wei[s], SCORE_PER_SHORTFALL,
                                       g_tw_lvup_manual[s].name)});
    }
    const struct {
        const char* key;
        const char* name;
        double weight;
        int quantity;
    } weights[] = {{"stat_wei_hp", "HP", p.m_stat_wei_hp, 0}, {"stat_wei_mp", "MP", p.m_stat_wei_mp, 1}};
    for (const auto& w : weights) {
        for (int s = 0; s < STAT_NUM; s++) {
            const int gain = p.m_lvup_manual_x2[w.quantity][s] / 2;
            const double worth = HUNDREDTHS * w.weight * gain;
            // Compares the HP or MP score of one raise with the cost of being one whole point
            // short, hence the factor of 100 on both sides. With weight 2 and a gain of 6, worth
            // is 100 * 2 * 6 = 1200. Stats that take no points are passed over.
            if (worth >= SCORE_PER_SHORTFALL * HUNDREDTHS && (p.m_stat_mask >> s & 1u)) {
                notes.push_back({"weight", w.key, false,
                                 formatted("%s重要度 %g では %s を1上げると %s が %d 増えて %.0f 点になり、目標に1足りない減点 (%d) "
                                           "より大きいため、目標は後回しにされます",
                                           w.name, w.weight, g_tw_lvup_manual[s].name, w.name, gain, worth,
                                           SCORE_PER_SHORTFALL * HUNDREDTHS)});
                break;
            }
        }
    }
}

std::string stats_text(const int* whole)
{
    std::string text;
    for (int s = 0; s < STAT_NUM; s++)
        text += (s ? " " : "") + std::string(g_tw_lvup_manual[s].name) + " " + std::to_string(whole[s]);
    return text;
}

void note_start(const ValidParam& p, const PlanHistory* history, std::vector<PlanNote>& notes)
{
    if (!p.m_init_use)
        return;
    if (history) {
        std::string rounded;
        for (int s = 0; s < STAT_NUM; s++) {
            // Lists a stat only where the start value is the log's value cut to whole points: 1234
            // with a start of 12 is listed, but a start of 13 is not, as it doesn't come from the
            // cut.
            if (history->reached[s] % HUNDREDTHS != 0 && p.m_init_stat[s] == history->reached[s] / HUNDREDTHS)
                rounded += formatted("%s%s %.2f → %d", rounded.empty() ? "" : "、", g_tw_lvup_manual[s].name,
                                     history->reached[s] / 100.0, p.m_init_stat[s]);
        }
        notes.push_back({"start", "init_from_import", false,
                         formatted("%s の Lv %d の状態から Lv %d まで計画します", history->source.c_str(),
                                   history->last_level, p.m_level) +
                             (rounded.empty() ? "" : " (期待値の小数は切り捨てました: " + rounded + "。init_stat_X で直せます)")});
    }
    const std::string xien = p.m_init_xien >= 0 ? std::string("、系統 ") + g_tw_lvup_auto[p.m_init_xien].name : "";
    if (history)
        notes.push_back({"start", "init_use", false,
                         formatted("初期状態: Lv %d、残りポイント %d、", p.m_init_level, p.m_init_point) +
                             stats_text(p.m_init_stat) + xien});
    const bool no_stats = std::all_of(p.m_init_stat, p.m_init_stat + STAT_NUM, [](int v) { return v == 0; });
    if (no_stats)
        notes.push_back({"init_stats", "init_stat_S", true,
                         "init_use の初期状態のステータスが指定されていないため、すべて 0 から計画します "
                         "(init_stat_S から init_stat_A で今の値を書いてください)"});
    std::string unknown;
    const char* const names[QUANTITY_NUM] = {"HP", "MP", "SP", "Weight"};
    // names must keep the order of the index into m_start_hmsw_known, or the note names the wrong
    // quantity.
    for (int q = 0; q < QUANTITY_NUM; q++)
        if (!p.m_start_hmsw_known[q])
            unknown += (unknown.empty() ? "" : "、") + std::string(names[q]);
    if (!unknown.empty())
        notes.push_back({"ranges", "init_hp", false,
                         "レポートの " + unknown +
                             " は計画するレベルで増える分だけです (今の値を init_hp, init_mp, init_sp, init_weight で書くと合計になります)"});
}

// "Lv 10-20, Lv 30": the runs of levels where `uses` holds.
template <class Uses>
std::string level_runs(const ValidParam& p, Uses uses)
{
    std::string text;
    for (int level = p.m_genom_first; level <= p.m_genom_last; level++) {
        if (!uses(level))
            continue;
        int end = level;
        while (end < p.m_genom_last && uses(end + 1))
            end++;
        text += (text.empty() ? "Lv " : ", Lv ") + std::to_string(level) + (end > level ? "-" + std::to_string(end) : "");
        // The loop's increment then goes to end + 1, which either doesn't match or lies past the
        // last planned level.
        level = end;
    }
    return text;
}

void note_excluded(const ValidParam& p, const CGAunit& plan, std::vector<PlanNote>& notes)
{
    for (const ExcludedUse& use : excluded_uses(p, plan)) {
        const char* name = use.stat ? g_tw_lvup_manual[use.index].name : g_tw_lvup_auto[use.index].name;
        notes.push_back({"excluded", use.stat ? "ignored_stat" : "ignored_xien", false,
                         formatted("読み込んだ計画は除外した%s %s を %s で使っています。読み込んだ計画のレベルは探索の出発点としてそのまま使われます",
                                   use.stat ? "ステータス" : "系統", name, use.levels.c_str())});
    }
}

// The levels no import named keep the empty choice: said with the levels,
// and, when the plan's first levels are missing (a continued log read
// alone), how to give the state the plan starts from instead.
void note_unplanned(const ValidParam& p, const UnplannedLevels& unplanned, std::vector<PlanNote>& notes)
{
    const auto left_out = [&](int level) { return unplanned.levels.test(size_t(level)); };
    const std::string levels = level_runs(p, left_out);
    if (levels.empty())
        return;
    const std::string empty = std::string(g_tw_lvup_auto[0].name) + " " + g_tw_lvup_manual[0].name;
    std::string text = "読み込んだ育成計画には " + levels + " がありません: " +
                       (unplanned.evaluated ? "そのレベルは " + empty + " として評価します"
                                            : "探索はそのレベルを " + empty + " から計画します");
    const bool head = left_out(p.m_genom_first);
    if (head) {
        // Finds the end of the gap at the start of the plan. If levels 2 to 50 are missing, end is
        // 50, the level whose state the plan continues from; if no level was named, it is
        // m_genom_last.
        int end = p.m_genom_first;
        while (end < p.m_genom_last && left_out(end + 1))
            end++;
        text += formatted("。前のログの続きなら、その状態から始めてください: 前のログを先に読み込み、init_from_import 1 と "
                          "level %d を書いて、この計画は import_settings 0 のあとに読み込みます (または init_use 1、"
                          "init_level %d と今のステータス init_stat_X を書きます)",
                          p.m_level, end);
    }
    notes.push_back({"unplanned", head ? "init_from_import" : "", true, text});
}

} // namespace

// Reads the line and the stat out of each planned level's m_genom entry and looks for those set in
// the ignored masks. Lines come first, then stats, by index; several runs of one choice are joined
// in a single entry.
std::vector<ExcludedUse> excluded_uses(const ValidParam& p, const CGAunit& plan)
{
    std::vector<ExcludedUse> uses;
    for (int x = 0; x < XIEN_NUM; x++) {
        if (!(p.m_ignored_xien >> x & 1u))
            continue;
        const std::string levels =
            level_runs(p, [&](int level) { return element_xien_of(plan.m_genom[level]) == x; });
        if (!levels.empty())
            uses.push_back({false, x, levels});
    }
    for (int s = 0; s < STAT_NUM; s++) {
        if (!(p.m_ignored_stat >> s & 1u))
            continue;
        const std::string levels =
            level_runs(p, [&](int level) { return element_stat_of(plan.m_genom[level]) == s; });
        if (!levels.empty())
            uses.push_back({true, s, levels});
    }
    return uses;
}

// The order of the calls is the order of the notes: the start state and the import first, then
// feasibility and weights. Both plan and history may be null.
std::vector<PlanNote> notes_before_search(const ValidParam& p, const CGAunit* plan, const PlanHistory* history,
                                          const UnplannedLevels& unplanned)
{
    std::vector<PlanNote> notes;
    note_start(p, history, notes);
    note_unplanned(p, unplanned, notes);
    if (plan)
        note_excluded(p, *plan, notes);
    note_points(p, notes);
    note_reach(p, notes);
    note_weights(p, notes);
    return notes;
}

std::vector<MissedTarget> missed_targets(const ValidParam& p, const EvaluatedPlan& plan)
{
    std::vector<MissedTarget> missed;
    const bool short_of_points = points_needed(p) > points_given(p);
    for (int s = 0; s < STAT_NUM; s++) {
        const int target = p.m_stat_min[s] * HUNDREDTHS;
        if (p.m_stat_wei[s] == 0 || plan.unit.m_stat[s] >= target)
            continue;
        // With a target of 100 and 9850 reached, the shortfall is (10000 - 9850) / 100.0 = 1.50
        // points.
        MissedTarget m{s, (target - plan.unit.m_stat[s]) / 100.0, "", ""};
        const char* name = g_tw_lvup_manual[s].name;
        const std::string head = formatted("%s は目標 %d に %.2f 足りません: ", name, p.m_stat_min[s], m.shortfall);
        // The order of these tests decides the reason. Exclusion comes first because reach_alone
        // leaves an excluded stat's points out, so it could pass for out of reach as well. The
        // reach test looks at this stat alone, the points test at the scored targets together,
        // with the same answer for each stat that gets that far. What remains is a target neither
        // bound rules out.
        if (!(p.m_stat_mask >> s & 1u)) {
            m.reason = "excluded";
            m.text = head + "ignored_stat でポイントを振らないステータスです";
        } else if (reach_alone(p, s) < p.m_stat_min[s]) {
            m.reason = "reach";
            m.text = head + formatted("すべてのレベルとポイントを使っても %d までしか上がりません", reach_alone(p, s));
        } else if (short_of_points) {
            m.reason = "points";
            m.text = head + formatted("目標すべてに要るポイント (少なくとも %d) が計画するレベルで得る %d より多いためです",
                                      points_needed(p), points_given(p));
        } else {
            m.reason = "trade_off";
            m.text = head + "ポイントは足りるので、切り替えのペナルティ (opt_penalty_xien, opt_penalty_stat) かほかの重要度"
                            "との兼ね合いです。世代数 (ga_generation) を増やすと届くこともあります";
        }
        missed.push_back(m);
    }
    return missed;
}
