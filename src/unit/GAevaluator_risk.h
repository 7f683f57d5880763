// What chance does to a plan.  The secondary stat of every level-up comes
// with the random rate, independently at every level, and HP and MP gains
// are uniform over their line's range, independently too; the score counts
// their expectations.  Two score terms, each applied only when its setting
// asks for it, look at their distributions instead: a target counts as met
// only at the chance opt_target_confidence asks for, and with opt_cap_hpmp
// HP and MP count only up to the game's limits.  The same distributions
// give the chance of every target and the score points a plan pays for HP
// or MP beyond the limits, which the report tells.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "settings/ValidParam.h"

namespace varnel_unit {

// Planned levels by skill line.
struct LineCounts {
    int line[XIEN_NUM] = {};
};
// The packed planned levels (packed_element, by planned level) of a genome.
LineCounts count_lines(const uint8_t* packed, int levels);
LineCounts count_lines(const uint32_t* genom, int first, int last);

// The number of secondary gains that come with the random rate out of n
// level-ups, a binomial count: the chance of at least k of them, and the
// count reached at a given chance.
class SecondaryGains {
public:
    // rate: per cent; levels: the most level-ups asked about.
    SecondaryGains(int rate, int levels);
    // The chance that at least k of n secondary gains come (k may be out
    // of 0..n).
    double at_least(int n, int k) const;
    // The most gains of n that come at least at the chance `percent`.
    int reached_at(int n, double percent) const;

private:
    int m_levels;
    // Row n, k = 0..n + 1: the chance of at least k gains, and of fewer.
    std::vector<long double> m_tail;
    std::vector<long double> m_below;

    size_t index(int n, int k) const { return size_t(n) * size_t(m_levels + 2) + size_t(k); }
};

// The stat of each secondary gain, and the gains of n level-ups at the
// chance opt_target_confidence asks for, in hundredths, against the
// expected gains the simulation credits (so 0 or below).
class TargetMargins {
public:
    TargetMargins(const ValidParam& param);
    // The final stats of a plan when its secondary gains come only as
    // often as at the chance asked for: stats in hundredths, uncapped, and
    // the plan's planned levels by line.
    void at_confidence(const LineCounts& lines, const int* stats, int* out) const;

private:
    int m_gain_at[LEVEL_NUM];  // by the number of level-ups
};

// How far beyond the game's limit the final HP (or MP) of a plan goes on
// average: E[max(0, total - limit)], from the exact distribution of the
// sum of the per-level gains.  The lines of one width of gain range (max -
// min) add up to one sum of uniform gains, so the distribution is a few
// tables made once and combined per plan.
class LimitExcess {
public:
    LimitExcess(const ValidParam& param, int quantity);
    // lines: the planned levels by line; doubled_mean: twice the expected
    // HP (or MP) gained over the planned levels, as the simulation counts
    // it (m_hp or m_mp).
    double excess(const LineCounts& lines, int64_t doubled_mean) const;

private:
    struct Width {
        int width;
        std::vector<size_t> offset;      // by count: where its entries start
        std::vector<double> probability; // of the sum 0..count * width of `count` gains 0..width
        std::vector<double> beyond;      // E[max(0, sum - u)] for u = 0..count * width
        // By count: the sums whose probabilities matter, kept_first..kept_last
        // (what lies outside on either side has less than TAIL_CHANCE).
        std::vector<int> kept_first;
        std::vector<int> kept_last;
    };
    int m_levels;
    int64_t m_base;              // the style's level-1 value when the plan starts from it
    int m_limit;
    int m_width_of_line[XIEN_NUM];
    int m_group_of_line[XIEN_NUM];  // the index of the line's width in m_widths
    std::vector<Width> m_widths;

    double beyond(const Width& w, int count, int64_t u) const;
};

// The tables of the score terms the settings ask for: the targets at a
// chance (opt_target_confidence), HP and MP within the limits
// (opt_cap_hpmp); null where not asked for.
struct ScoreRisks {
    std::unique_ptr<const TargetMargins> margins;
    std::unique_ptr<const LimitExcess> limits[2];  // HP, MP

    explicit ScoreRisks(const ValidParam& param);
    static bool asked_for(const ValidParam& param);
};

} // namespace varnel_unit
