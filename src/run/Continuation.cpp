/*
 * Replays the imported plan up to a chosen level and writes the state reached there into the run's
 * settings as the new start state. The checks come first: a plan is present, the level lies within
 * it, and levels 2 up to it are all planned. The levels are then simulated under settings reduced
 * to the character, style and random rate. The settings are changed only after the simulation, so
 * a refusal leaves them as they were.
 */
#include "run/Continuation.h"

#include <algorithm>
#include <memory>
#include <string>

#include "imex/LogFormat.h"
#include "settings/ValidParam.h"

namespace {

// The simulated stats are held in hundredths of a point; dividing by this drops the fraction, so
// 1250 becomes 12.
constexpr int HUNDREDTHS = 100;

// The message is cut to MESSAGE_SIZE - 1 bytes.
Refusal refused(const char* key, const std::string& message)
{
    return Refusal{message.substr(0, MESSAGE_SIZE - 1), RefusalDetail{key, "", {}}};
}

bool given_after(const RunSettings& settings, const std::string& key)
{
    return settings.init_given_after.count(key) != 0;
}

// The levels 2..last the imports did not plan, as "Lv 2-10, Lv 30".
std::string missing_levels(const ImportedPlan& plan, int last)
{
    std::string text;
    for (int level = 2; level <= last; level++) {
        if (plan.named.test(size_t(level)))
            continue;
        int end = level;
        while (end < last && !plan.named.test(size_t(end + 1)))
            end++;
        text += (text.empty() ? "Lv " : ", Lv ") + std::to_string(level) + (end > level ? "-" + std::to_string(end) : "");
        // Resumes after the run just written; the loop's increment then moves to the level
        // following it.
        level = end;
    }
    return text;
}

// The settings the log's levels are simulated with: the run's character,
// style and random rate, from level 1 to the last level played, with a
// population the shortest plan allows.
CGAparam history_settings(const CGAparam& param, int last)
{
    CGAparam history;
    history.m_chara = param.m_chara;
    history.m_style = param.m_style;
    history.m_opt_random_rate = param.m_opt_random_rate;
    // A plan cut at level 1 is still simulated with a level of 2; the caller reads the state after
    // level 1 from the trace.
    history.m_level = std::max(last, 2);
    history.m_ga_unit_twice = 0;
    history.m_ga_unit_unif = 0;
    history.m_ga_unit_swap = 0;
    return history;
}

// Returns to a lower-numbered skill line along levels 2..last, from the
// style's own line, as the entry walk counts them (it ends at the tenth).
int returns_along(const ValidParam& p, const uint32_t* genom, int last)
{
    int previous = p.m_style_xien;
    int returns = 0;
    for (int level = 2; level <= last && returns < SKILL_COLUMNS; level++) {
        const int xien = element_xien_of(genom[level]);
        returns += xien < previous;
        previous = xien;
    }
    return returns;
}

void take_start_state(const RunSettings& settings, const PlanHistory& history, int xien, int returns, CGAparam& param)
{
    // The state after the last level played supplies the points and stats, each unless its own key
    // was given after init_from_import.
    const LevelState& end = history.trace.after[history.last_level];
    param.m_init_use = true;
    if (!given_after(settings, "init_level"))
        param.m_init_level = history.last_level;
    if (!given_after(settings, "init_point"))
        param.m_init_point = end.point;
    for (int s = 0; s < STAT_NUM; s++) {
        if (!given_after(settings, std::string("init_stat_") + g_tw_lvup_manual[s].abbr))
            param.m_init_stat[s] = end.stat[s] / HUNDREDTHS;
    }
    if (!given_after(settings, "init_xien"))
        param.m_init_xien = xien;
    // Written without a given_after check, so the count always comes from the replayed levels.
    param.m_init_returns = returns;
}

} // namespace

Validation<std::optional<PlanHistory>> continue_imported_plan(const RunSettings& settings, CGAparam& param)
{
    // A continued plan takes precedence over the imported one when both are there.
    const ImportedPlan& plan = settings.continued_plan ? *settings.continued_plan : settings.imported_plan;
    if (!plan.present) {
        std::string keys;
        for (const LogFormat& format : log_formats())
            keys += (keys.empty() ? "" : ", ") + format.import_key;
        return refused("init_from_import",
                       "読み込んだ計画の続きから計画する設定(init_from_import)は育成計画を読み込んだときだけ使えます(" +
                           keys + ")");
    }
    // An init_level given later chooses where the plan is cut; otherwise it is followed to its
    // end.
    const int last = given_after(settings, "init_level") ? param.m_init_level : plan.last_level;
    if (last < 1 || last > plan.last_level) {
        char message[MESSAGE_SIZE];
        std::snprintf(message, sizeof message, "初期状態キャラクターレベル(%d)は読み込んだ計画の1から%dの範囲でなければなりません",
                      last, plan.last_level);
        return refused("init_level", message);
    }
    // The replay reads one element per level, so a gap before the cut would make the reached state
    // meaningless. Gaps after the cut do not matter.
    const std::string missing = missing_levels(plan, last);
    if (!missing.empty()) {
        Refusal refusal = refused("init_from_import", "読み込んだ計画(" + plan.key + " " + plan.name + ")には " +
                                                          missing + " がないため、その続きからは計画できません");
        if (settings.comparing)
            refusal.detail.causes.push_back("比べる計画の続きは、その前のレベルを計画しているもう一方の計画か、"
                                            "--history で渡すログから取ります");
        return refusal;
    }
    const Validation<ValidParam> rules = validate_param(history_settings(param, last));
    // An empty history is a success value, not a refusal, so the caller must test the optional as
    // well as the Validation.
    if (!rules)
        return std::optional<PlanHistory>();
    PlanHistory history;
    history.source = plan.key + " " + plan.name;
    history.last_level = last;
    CGAunit unit;
    std::copy(plan.genom, plan.genom + LEVEL_NUM, unit.m_genom);
    const CGAevaluator evaluator(*rules);
    evaluator.eval(unit, history.trace);
    // Keeps the stats in hundredths, unlike the whole points that go into the settings.
    std::copy(history.trace.after[last].stat, history.trace.after[last].stat + STAT_NUM, history.reached);
    // Level 1 involves no level-up and so has no skill line to take; -1 stands for that.
    const int xien = last >= 2 ? element_xien_of(plan.genom[last]) : -1;
    take_start_state(settings, history, xien, returns_along(*rules, plan.genom, last), param);
    return std::optional<PlanHistory>(std::move(history));
}
