// One candidate growth plan: a genome of per-level (skill line, stat) choices,
// the genetic operators on it, its simulation, its score and the spread of
// its HP/MP/SP/Weight totals.
#pragma once

#include <cstdint>

#include "settings/GAparam.h"

// Genome element: skill line in bits 0-15, stat in bits 16-30.
constexpr uint32_t ELEMENT_XIEN_MASK = 0x0000ffffu;
constexpr uint32_t ELEMENT_STAT_MASK = 0x7fff0000u;
constexpr int ELEMENT_STAT_SHIFT = 16;
constexpr int BAND_MAX = 256;

inline int element_xien_of(uint32_t element) { return int(element & ELEMENT_XIEN_MASK); }
inline int element_stat_of(uint32_t element) { return int((element & ELEMENT_STAT_MASK) >> ELEMENT_STAT_SHIFT); }
inline uint32_t make_element(int xien, int stat) { return uint32_t(xien) | (uint32_t(stat) << ELEMENT_STAT_SHIFT); }

// Stat lanes of a state: the stats and one lane that stays 0, so that the
// stats are two 16-byte halves and change as whole rows.
constexpr int STAT_LANES = 8;

// The simulated state after a level.
struct alignas(16) LevelState {
    int stat[STAT_LANES];  // stat-index order; lane STAT_NUM is always 0
    int hp;
    int mp;
    int point;
    int spare;
};

// A per-level record of one build's simulation, like the evaluation backups
// but owned by the caller: the genome element and the state after each
// level, and the start state as the state after the level before the first
// planned one.
struct EvalTrace {
    uint32_t genom[LEVEL_NUM];
    LevelState after[LEVEL_NUM];
};

// Range of one of HP, MP, SP, Weight in a printed report.
struct HmswRange {
    int min;
    int max;
    int prob_min;
    int prob_max;
    int mean;
};

class CGAunit {
public:
    uint32_t m_genom[LEVEL_NUM];
    int m_stat[STAT_NUM];
    int m_hp;
    int m_mp;
    int m_point;
    int m_score;
    bool m_evaluated;

    static CGAparam* m_param;
    // Per-level trace of the most recent full evaluation.
    static uint32_t m_backup_genom[LEVEL_NUM];
    static int m_backup_stat[LEVEL_NUM][STAT_NUM];
    static int m_backup_hpmp[LEVEL_NUM][2];
    static int m_backup_point[LEVEL_NUM];

    CGAunit();

    int element_xien();
    uint32_t element_stat();
    uint32_t element();
    uint32_t element_mutate(uint32_t old);

    void genom_init();
    void genom_mutate();
    void genom_twice(const CGAunit& a, const CGAunit& b);
    void genom_unif(const CGAunit& a, const CGAunit& b);
    void genom_swap(const CGAunit& a);
    void genom_modify_swap_element(int i, int j);
    void genom_modify_swap_band(int a1, int a2, int b1, int b2);
    void genomband_import(int& count, const int* band_first, const int* band_last, const uint32_t* band_element);
    void genomband_export(int& count, int* band_first, int* band_last, uint32_t* band_element) const;

    // hmsw: null, or 20 ints = HmswRange[4] for HP, MP, SP, Weight.
    int eval(bool full, int* hmsw);
    // Simulates the build from the start state into `trace`; the build
    // itself and the evaluation backups are left as they are.
    void record_trace(EvalTrace& trace) const;
    // eval(false, nullptr), with the restart taken from `trace` instead of
    // the evaluation backups: the same results, since the state after a
    // level depends only on the genome up to it.
    int eval_from(const EvalTrace& trace);
    // Evaluates the build as eval(false, nullptr) would if it were not
    // evaluated, resuming at level `restart` from the states `from` of
    // another simulation whose genome equals this one's before `restart`,
    // and writes the states of this build's simulation to `into`.  Both hold
    // the state after level L at [L - m_genom_first + 1] and the start state
    // at [0]; `into` may be `from` when no level is simulated.  `from` is
    // unused when `restart` is the first planned level.
    int eval_resume(const LevelState* from, int restart, LevelState* into);
    void eval_init();
    void eval_backup_load(int& level);
    void eval_status_auto(int& level, int* xien_count);
    void eval_status_manual(int& level, int* stat_count);
    void eval_backup_save(int& level);
    void eval_check_overflow();
    void eval_finish(const LevelState& st);
    // The five score terms in their order; marks the build evaluated.
    void eval_score();
    void eval_score_point();
    void eval_score_status();
    void eval_score_hmsw();
    void eval_score_penarty();
    void eval_score_check_xien();
    // eval_score_penarty and eval_score_check_xien in one.
    void eval_score_switches();
    void calc_hmsw_distribution(int* hmsw, const int* xien_count, const int* stat_count);
    void calc_hmsw_distribution_core(int count, const int* gain_min, const int* gain_max, const int* times,
                                     double percent, int& out_lo, int& out_hi);

    // The mutation step that ends the breeding operators; returns the
    // number of mutations made.
    int mutation_step();
};

// Equal when all 256 genome words are equal; results are not compared.
bool operator==(const CGAunit& a, const CGAunit& b);
