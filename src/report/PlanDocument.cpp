/*
 * Builds a JSON document from an evaluated plan, its settings and a summary of its search, and
 * writes it out as text. plan_document joins the sections made by the small helpers above it,
 * which read the plan through const references. States level by level come from the plan's trace,
 * final stats and the total score from its unit, while target chances, distributions and score
 * terms are asked of the evaluator during the call. The JSON type is ordered_json, so keys appear
 * in the order they are written here.
 */
#include "report/PlanDocument.h"

#include <nlohmann/json.hpp>

#include "engine/StopReason.h"
#include "report/PlanNotes.h"
#include "text/Encoding.h"

using json = nlohmann::ordered_json;

namespace {

// Indexed by the same q as plan.ranges and m_start_hmsw in quantities_of, so the order here must
// follow theirs.
const char* const QUANTITY_NAMES[QUANTITY_NUM] = {"HP", "MP", "SP", "Weight"};

// Stats are kept in hundredths; the document gives them in points.
double points(int hundredths)
{
    // The divisor is a double so that the fraction survives: 1250 becomes 12.5, where integer
    // division would give 12.
    return hundredths / 100.0;
}

json stat_reference(int s)
{
    const TWlvupManual& stat = g_tw_lvup_manual[s];
    // The name goes through sjis_to_utf8 because JSON strings must be UTF-8. The key is copied as
    // it stands, so the table's abbreviations must already be valid UTF-8, as plain ASCII is.
    return {{"index", s}, {"key", stat.abbr}, {"name", sjis_to_utf8(stat.name)}};
}

json xien_reference(int x)
{
    return {{"index", x}, {"name", sjis_to_utf8(g_tw_lvup_auto[x].name)}};
}

// The pointer must lead to at least STAT_NUM values; a value's position in the array is its stat
// index.
json stat_values(const int* hundredths)
{
    json values = json::array();
    for (int s = 0; s < STAT_NUM; s++)
        values.push_back(points(hundredths[s]));
    return values;
}

// Both lists are in index order, which lets a reader resolve the bare numbers that levels_of and
// history_of write for a level's choice.
json name_tables()
{
    json stats = json::array();
    for (int s = 0; s < STAT_NUM; s++)
        stats.push_back(stat_reference(s));
    json lines = json::array();
    for (int x = 0; x < XIEN_NUM; x++)
        lines.push_back(sjis_to_utf8(g_tw_lvup_auto[x].name));
    return {{"stats", stats}, {"skill_lines", lines}};
}

json stat_settings(const ValidParam& p)
{
    json stats = json::array();
    for (int s = 0; s < STAT_NUM; s++) {
        // Targets and maximums are already whole points, so they skip points(). The ignored flag
        // is bit s of a mask: a mask of 5 marks stats 0 and 2.
        stats.push_back({{"key", g_tw_lvup_manual[s].abbr},
                         {"target", p.m_stat_min[s]},
                         {"maximum", p.m_stat_max[s]},
                         {"weight", p.m_stat_wei[s]},
                         {"ignored", (p.m_ignored_stat >> s & 1u) != 0}});
    }
    return stats;
}

json ignored_lines(const ValidParam& p)
{
    json names = json::array();
    for (int x = 0; x < XIEN_NUM; x++) {
        if (p.m_ignored_xien >> x & 1u)
            names.push_back(sjis_to_utf8(g_tw_lvup_auto[x].name));
    }
    return names;
}

// Where the plan starts: the style's level-1 state or the given one.
json start_state(const ValidParam& p)
{
    // The start is the level before the first planned one: if planning begins at level 2, this
    // says 1. The skill line is null when the start comes from the style, and also when a given
    // state has a negative m_init_xien, which must not reach the table as an index.
    return {{"from", p.m_init_use ? "initial_state" : "style"},
            {"level", p.m_genom_first - 1},
            {"point", p.m_start_point},
            {"stats", stat_values(p.m_start_stat)},
            {"xien", p.m_init_use && p.m_init_xien >= 0 ? xien_reference(p.m_init_xien) : json(nullptr)}};
}

json search_settings(const ValidParam& p)
{
    // The seed is null unless one was given; the separate flag keeps a given seed of 0 distinct
    // from none. The seed of the search itself is written by search_of.
    return {{"trials", p.m_ga_try_time},
            {"generations", p.m_ga_generation},
            {"elite", p.m_ga_unit_elite},
            {"two_point", p.m_ga_unit_twice},
            {"uniform", p.m_ga_unit_unif},
            {"relocation", p.m_ga_unit_swap},
            {"population", p.m_ga_unit_total},
            {"rank_param", p.m_ga_rank_param},
            {"mutate_rate", p.m_ga_mutate_rate},
            {"time_limit", p.m_ga_time_limit},
            {"output_fix", p.m_opt_output_fix},
            {"islands", p.m_ga_islands},
            {"polish_deep", p.m_opt_polish_deep},
            {"random_seed", p.m_opt_random_seed_given ? json(p.m_opt_random_seed) : json(nullptr)}};
}

json settings_of(const ValidParam& p)
{
    // A target confidence of 0 is written as null, so a reader sees no setting rather than a
    // confidence of zero.
    return {{"start", start_state(p)},
            {"random_rate", p.m_opt_random_rate},
            {"stats", stat_settings(p)},
            {"hp_weight", p.m_stat_wei_hp},
            {"mp_weight", p.m_stat_wei_mp},
            {"penalty_xien", p.m_opt_penalty_xien},
            {"penalty_stat", p.m_opt_penalty_stat},
            {"ignored_skill_lines", ignored_lines(p)},
            {"target_confidence", p.m_opt_target_confidence != 0 ? json(p.m_opt_target_confidence) : json(nullptr)},
            {"cap_hpmp", p.m_opt_cap_hpmp},
            {"search", search_settings(p)}};
}

json bands_of(const ValidParam& p, const EvaluatedPlan& plan)
{
    int count = 0;
    int first[BAND_MAX];
    int last[BAND_MAX];
    uint32_t element[BAND_MAX];
    // Fills count and the three arrays, which have room for BAND_MAX bands; only the first count
    // entries are read afterwards.
    plan.unit.genomband_export(p, count, first, last, element);
    json bands = json::array();
    for (int i = 0; i < count; i++) {
        // A band shows the state reached at its end: for levels 5 to 9, the stats and points after
        // level 9.
        const LevelState& after = plan.trace.after[last[i]];
        bands.push_back({{"first", first[i]},
                         {"last", last[i]},
                         {"xien", xien_reference(element_xien_of(element[i]))},
                         {"stat", stat_reference(element_stat_of(element[i]))},
                         {"stats", stat_values(after.stat)},
                         {"point", after.point}});
    }
    return bands;
}

// The start state, then every planned level with its choice.
json levels_of(const ValidParam& p, const EvalTrace& trace)
{
    json levels = json::array();
    // Begins one level early to include the start state: planned levels 2 to 4 give rows 1, 2, 3
    // and 4.
    for (int level = p.m_genom_first - 1; level <= p.m_genom_last; level++) {
        const LevelState& after = trace.after[level];
        json row = {{"level", level}, {"stats", stat_values(after.stat)}, {"point", after.point}};
        // The start row has no choice behind it, so these keys are absent there rather than null,
        // and the genom is not read for that level.
        if (level >= p.m_genom_first) {
            row["xien"] = element_xien_of(trace.genom[level]);
            row["stat"] = element_stat_of(trace.genom[level]);
            row["raises"] = after.raises;
        }
        levels.push_back(row);
    }
    return levels;
}

// The chance of each target: the stat's secondary gains come with the
// random rate, a point each.
json final_of(const CGAevaluator& evaluator, const ValidParam& p, const EvaluatedPlan& plan)
{
    const CGAunit& unit = plan.unit;
    double chance[STAT_NUM];
    // Fills the array, which has no initial values, so an entry must be written for each stat
    // before the loop below reads it.
    evaluator.target_chances(plan.trace, chance);
    json stats = json::array();
    for (int s = 0; s < STAT_NUM; s++) {
        // The target is brought to hundredths to compare with m_stat. A target of 120 becomes
        // 12000; a stat of 11850 then falls short by 150, written as 1.5. A stat at or above its
        // target gives 0.
        const int target = p.m_stat_min[s] * 100;
        stats.push_back({{"key", g_tw_lvup_manual[s].abbr},
                         {"value", points(unit.m_stat[s])},
                         {"target", p.m_stat_min[s]},
                         {"maximum", p.m_stat_max[s]},
                         {"weight", p.m_stat_wei[s]},
                         {"shortfall", points(unit.m_stat[s] < target ? target - unit.m_stat[s] : 0)},
                         {"probability_met", chance[s]}});
    }
    return {{"stats", stats}, {"point", unit.m_point}};
}

json quantities_of(const CGAevaluator& evaluator, const EvaluatedPlan& plan)
{
    // The settings are taken from the evaluator here, while plan_document hands source.param to
    // the other sections, so both must describe the same plan.
    const ValidParam& p = evaluator.param();
    json quantities = json::array();
    for (int q = 0; q < QUANTITY_NUM; q++) {
        const HmswRange& r = plan.ranges[q];
        const HmswDistribution d = evaluator.hmsw_distribution(plan.trace, q);
        // The range and mean come ready from the plan; the limit and distribution come from the
        // evaluator's call above. An unknown start value is null, which keeps it apart from a
        // known 0.
        quantities.push_back({{"name", QUANTITY_NAMES[q]},
                              {"start", p.m_start_hmsw_known[q] ? json(p.m_start_hmsw[q]) : json(nullptr)},
                              {"min", r.min},
                              {"max", r.max},
                              {"central", {{"percent", HMSW_CENTRAL_PERCENT}, {"min", r.prob_min}, {"max", r.prob_max}}},
                              {"mean", r.mean},
                              {"limit", d.limit},
                              {"distribution", {{"first", d.first}, {"probability", d.probability}}}});
    }
    return quantities;
}

json score_of(const CGAevaluator& evaluator, const EvaluatedPlan& plan)
{
    // The terms are worked out again from the unit and trace, while the total is the score stored
    // in the unit; nothing here adds the terms up.
    const ScoreTerms t = evaluator.eval_score_terms(plan.unit, plan.trace);
    return {{"total", plan.unit.m_score},
            {"terms",
             {{"unspent_points", t.point},
              {"stats", t.status},
              {"hp_mp", t.hmsw},
              {"switches", t.penarty},
              {"early_entries", t.check_xien},
              {"target_margin", t.target_margin},
              {"beyond_limit", t.beyond_limit}}}};
}

json notes_of(const std::vector<PlanNote>& notes)
{
    json out = json::array();
    for (const PlanNote& note : notes)
        out.push_back({{"kind", note.kind},
                       {"key", note.key},
                       {"warning", note.warning},
                       {"text", sjis_to_utf8(note.text)}});
    return out;
}

json missed_of(const ValidParam& p, const EvaluatedPlan& plan)
{
    json out = json::array();
    // The shortfall is written as missed_targets gives it, without points(). If no target is
    // missed, the array is empty.
    for (const MissedTarget& m : missed_targets(p, plan))
        out.push_back({{"key", g_tw_lvup_manual[m.stat].abbr},
                       {"shortfall", m.shortfall},
                       {"reason", m.reason},
                       {"text", sjis_to_utf8(m.text)}});
    return out;
}

json excluded_of(const ValidParam& p, const CGAunit& unit)
{
    json out = json::array();
    // use.stat decides which table the index belongs to: index 3 names a stat when it is set and a
    // skill line when it is not.
    for (const ExcludedUse& use : excluded_uses(p, unit))
        out.push_back({{"kind", use.stat ? "stat" : "skill_line"},
                       {"name", sjis_to_utf8(use.stat ? g_tw_lvup_manual[use.index].name : g_tw_lvup_auto[use.index].name)},
                       {"levels", sjis_to_utf8(use.levels)}});
    return out;
}

// A continued log's levels: from level 1, each with its state and, from
// level 2 on, the log's choice.
json history_of(const PlanHistory& history)
{
    json levels = json::array();
    // The trace must hold states from level 1 to last_level. A last_level of 3 gives three rows,
    // with choices on levels 2 and 3; unlike levels_of, no raises are written.
    for (int level = 1; level <= history.last_level; level++) {
        const LevelState& after = history.trace.after[level];
        json row = {{"level", level}, {"stats", stat_values(after.stat)}, {"point", after.point}};
        if (level >= 2) {
            row["xien"] = element_xien_of(history.trace.genom[level]);
            row["stat"] = element_stat_of(history.trace.genom[level]);
        }
        levels.push_back(row);
    }
    return {{"source", sjis_to_utf8(history.source)}, {"last_level", history.last_level}, {"levels", levels}};
}

json search_of(const SearchSummary& search)
{
    // The name can be null, and a JSON string must not be built from a null pointer, hence the
    // test below. Both branches are wrapped in json because the conditional needs one common type.
    const char* stopped_by = stop_reason_name(search.stop_reason);
    return {{"searched", search.searched},
            {"elapsed_ms", search.elapsed_ms},
            {"generations_run", search.generations_run},
            {"trials_run", search.trials_run},
            {"stopped_by", stopped_by ? json(stopped_by) : json(nullptr)},
            {"seed", search.searched ? json(search.seed) : json(nullptr)}};
}

} // namespace

// The evaluator must belong to the same settings and plan as the source. history is a pointer and
// may be null, in which case the key stays in the document with a null value.
json plan_document(const CGAevaluator& evaluator, const LogSource& source)
{
    const ValidParam& p = source.param;
    const EvaluatedPlan& plan = source.plan;
    return {{"format", "varnel-plan"},
            {"version", PLAN_DOCUMENT_VERSION},
            {"names", name_tables()},
            {"character", {{"index", p.m_chara}, {"name", sjis_to_utf8(p.idx2str_chara(p.m_chara, false))}}},
            {"style", {{"index", p.m_style}, {"name", sjis_to_utf8(g_tw_style[p.m_style].name)}}},
            {"level", p.m_level},
            {"settings", settings_of(p)},
            {"bands", bands_of(p, plan)},
            {"levels", levels_of(p, plan.trace)},
            {"final", final_of(evaluator, p, plan)},
            {"quantities", quantities_of(evaluator, plan)},
            {"score", score_of(evaluator, plan)},
            {"search", search_of(source.search)},
            {"history", source.history ? history_of(*source.history) : json(nullptr)},
            {"notes", notes_of(notes_before_search(p, nullptr, source.history, source.unplanned))},
            {"missed_targets", missed_of(p, plan)},
            {"excluded_used", excluded_of(p, plan.unit)}};
}

std::string document_text(const json& document)
{
    // Indents by two spaces and ends with a newline. dump throws on a string that is not valid
    // UTF-8, so text added to the document must be converted first.
    return document.dump(2) + "\n";
}
