// The simulation and the score of a plan as a pure function of its genome
// and of the validated settings.  One evaluator is built per run, after
// validation, and is never changed afterwards: it owns the per-level tables
// the simulation reads, and every result it gives goes into the build or
// into a trace the caller passes in, so that any number of evaluations may
// run in any order (or at once) with the same results.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Cpus.h"
#include "unit/GAevaluator_state.h"
#include "unit/GAevaluator_weight.h"
#include "unit/GAunit.h"


// The search's traces keep the state after every this many planned levels:
// an offspring resumes from the last one before it parts from the build it
// resumes from, and the level loop stores a state once in so many levels.
constexpr int CHECKPOINT_LEVELS = 4;

// The genome element and the state after each level of one simulation, by
// level; the start state stands as the state after the level before the
// first planned one.
struct EvalTrace {
    uint32_t genom[LEVEL_NUM];
    LevelState after[LEVEL_NUM];
};

namespace varnel_unit {
struct SwitchMasks;
struct SimulationTables;
struct LaneTables;
struct LanePlan;
struct ScoreRisks;
}

// One build of a group that eval_resume_group evaluates, with the
// arguments eval_resume takes (the packed form).
struct ResumeJob {
    CGAunit* unit;
    const uint8_t* packed;
    const LevelState* from;
    int restart;
    LevelState* into;
};

// Range of one of HP, MP, SP, Weight in a printed report.
struct HmswRange {
    int min;
    int max;
    int prob_min;
    int prob_max;
    int mean;
};

// The values the game never lets HP, MP, SP and Weight go above.
constexpr int QUANTITY_LIMIT[QUANTITY_NUM] = {20000, 5000, 9999, 9999};

// The share of the totals of HP, MP, SP and Weight that the central range
// of a report holds, in per cent.
constexpr double HMSW_CENTRAL_PERCENT = 99.99;

// The exact distribution of the final HP, MP, SP or Weight of a build: the
// total first + i has probability probability[i], from the lowest total to
// the highest.  The totals are the sums as they are, not capped; the game
// holds the value at limit, where a report caps its ranges.
struct HmswDistribution {
    int64_t first = 0;
    std::vector<double> probability;
    int limit = 0;
};

// A plan as the report and the logs print it: the evaluated build, the
// state after each of its levels and the ranges of its HP, MP, SP and
// Weight.
struct EvaluatedPlan {
    CGAunit unit;
    EvalTrace trace;
    HmswRange ranges[QUANTITY_NUM];
};

// The score's terms one by one, as eval_score adds them up; the last two
// only when the settings ask for them (opt_target_confidence,
// opt_cap_hpmp), else 0.
struct ScoreTerms {
    int point;
    int status;
    int hmsw;
    int penarty;
    int check_xien;
    int target_margin = 0;  // the shortfalls of the targets at the chance asked for, beyond the status term's
    int beyond_limit = 0;   // minus what the hmsw term counts of HP and MP beyond the game's limits
};

class CGAevaluator {
public:
    // settings: validated, and left unchanged while the evaluator is used;
    // vectors: the instruction set of the level loop over groups of builds,
    // or one build at a time (every way gives the same results; a set the
    // processor lacks is replaced by one build at a time).
    explicit CGAevaluator(const ValidParam& settings, VectorSet vectors = chosen_vector_set());
    ~CGAevaluator();
    CGAevaluator(const CGAevaluator&) = delete;
    CGAevaluator& operator=(const CGAevaluator&) = delete;

    const ValidParam& param() const { return m_param; }

    // The build's score: its stored one when it is evaluated, else the
    // result of simulating it from the start state.
    int eval(CGAunit& unit) const;
    // Simulates the build from the start state, recording every level in
    // `trace` (with the raises of each level, which a report counts), and
    // scores it.
    int eval(CGAunit& unit, EvalTrace& trace) const;
    // Simulates the build from level `restart` on (from the checkpoint
    // before it), from the rows `from` of another simulation whose genome
    // equals this one's before `restart`, writes this simulation's rows to
    // `into` and scores it.  Both are search traces of search_trace_rows()
    // rows: the start state at [0], the state after level m_genom_first - 1
    // + k CHECKPOINT_LEVELS at [k] and the state after the last level at
    // the last row; `into` may be `from` when no level is simulated, and
    // `from` is unused when `restart` is before the first checkpoint.
    int eval_resume(CGAunit& unit, const LevelState* from, int restart, LevelState* into) const;
    // The same for the build whose planned levels are `packed`
    // (packed_element, by planned level); the unit's genome is not read,
    // and it takes the results.
    int eval_resume(CGAunit& unit, const uint8_t* packed, const LevelState* from, int restart,
                    LevelState* into) const;
    int search_trace_rows() const;
    // eval_resume of each job, the builds simulated together in groups of
    // group_size(), one build per vector lane, those that resume alike
    // together (one at a time without a vector set).  The jobs' `into` rows are apart from each other and from
    // every job's `from`.
    void eval_resume_group(const ResumeJob* jobs, int count) const;
    int group_size() const { return m_group_size; }
    VectorSet vector_set() const { return m_vectors; }
    // The build's score when it is evaluated, else the result of
    // simulating it from the first level where its genome differs from the
    // trace's; past the last such level the simulation ends as soon as it
    // meets the traced state.
    int eval_from(CGAunit& unit, const EvalTrace& trace) const;
    // Simulates the build as eval_from does, evaluated or not, and records
    // the levels it simulates into `trace`, which then traces this build
    // exactly as eval(unit, trace) would.
    int eval_retrace(CGAunit& unit, EvalTrace& trace) const;
    // Everything a report prints of the build.
    void evaluate_plan(const CGAunit& unit, EvaluatedPlan& plan) const;

    // The score of a simulated build, and its five terms in their order;
    // with `packed`, of the results in `unit` of the genome `packed`
    // (packed_element, by planned level).  Without the terms that look at
    // the final state's distributions (eval_score_risks), which need the
    // final stats uncapped: a simulation adds them.
    int eval_score(const CGAunit& unit) const;
    int eval_score(const CGAunit& unit, const uint8_t* packed) const;
    ScoreTerms eval_score_terms(const CGAunit& unit) const;
    ScoreTerms eval_score_terms(const CGAunit& unit, const uint8_t* packed) const;
    // All terms of a build simulated into `trace`, those the settings ask
    // for included.
    ScoreTerms eval_score_terms(const CGAunit& unit, const EvalTrace& trace) const;

    // Whether the score has the terms that look at the distributions of
    // the final state (opt_target_confidence, opt_cap_hpmp); then a
    // simulation adds eval_score_risks to eval_score.
    bool has_risk_terms() const { return m_risks != nullptr; }
    // Those terms of a simulated build whose final stats, uncapped, are
    // `final_stats`: into terms.target_margin and terms.beyond_limit,
    // returning their sum.
    int eval_score_risks(const CGAunit& unit, const uint8_t* packed, const int* final_stats,
                         ScoreTerms& terms) const;

    // The chance that each stat of a build simulated into `trace` ends at
    // or above its target, its secondary gains coming with the random rate
    // (1 for a target of 0).
    void target_chances(const EvalTrace& trace, double* chance) const;
    // How far the final HP (0) or MP (1) of a build simulated into `trace`
    // goes past the game's limit on average, and the score points the hmsw
    // term counts for that.
    double limit_excess(const CGAunit& unit, const EvalTrace& trace, int quantity) const;
    int limit_excess_points(double excess, int quantity) const;

    // The ranges of HP, MP, SP and Weight of a build simulated into `trace`.
    void calc_hmsw_distribution(const EvalTrace& trace, HmswRange* ranges) const;
    // The distribution behind the ranges of one quantity (0 HP, 1 MP, 2 SP,
    // 3 Weight), from the same sum of gains.
    HmswDistribution hmsw_distribution(const EvalTrace& trace, int quantity) const;
    // The central range holding `percent` per cent of the sum of `count`
    // kinds of independent uniform gains, kind j taking the values
    // gain_min[j]..gain_max[j] and occurring times[j] times.
    static void calc_hmsw_distribution_core(int count, const int* gain_min, const int* gain_max, const int* times,
                                            double percent, int& out_lo, int& out_hi);

private:
    const ValidParam& m_param;
    std::unique_ptr<const varnel_unit::SimulationTables> m_tables;
    std::unique_ptr<const varnel_unit::LaneTables> m_lane_tables;
    VectorSet m_vectors;
    int m_group_size;
    std::unique_ptr<const varnel_unit::ScoreRisks> m_risks;
    varnel_unit::ScoreWeight m_weight_hp;  // of the HP and MP term
    varnel_unit::ScoreWeight m_weight_mp;

    void simulate_group(varnel_unit::LanePlan* plans, int count) const;
    int eval_score_point(const CGAunit& unit) const;
    int eval_score_status(const CGAunit& unit) const;
    int stat_term(int s, int value) const;
    int eval_score_hmsw(const CGAunit& unit) const;
    int eval_score_penarty(const varnel_unit::SwitchMasks& masks) const;
    int eval_score_check_xien(const uint8_t* packed, const varnel_unit::SwitchMasks& masks) const;
};
