// The evaluation's shortcuts against the rules they stand for
// (support/reference_rules.h): the cost arithmetic against the cost table,
// the HP and MP term in integers against extended precision, and the switch
// masks against the walk over the levels on plans of every length and
// start.  The closed-form raises and the resumed simulations are held
// against the rules level by level in test_reference.cpp.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "build_fixture.h"
#include "support/reference_rules.h"
#include "unit/GAevaluator_cost.h"
#include "unit/GAevaluator_walk.h"

namespace ref = varnel_reference;

TEST(CostArithmetic, KnownBaseCosts)
{
    struct Case {
        int level;
        int points;
        int need;
    };
    const Case cases[] = {
        {2, 0, 0}, {2, 24, 0}, {2, 25, 1}, {124, 0, 0}, {125, 0, 1}, {100, 100, 4}, {255, 255, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ref::need_point_base(c.level, c.points), c.need) << c.level << "/" << c.points;
        EXPECT_EQ(varnel_unit::base_cost(c.level, c.points * 100), c.need) << c.level << "/" << c.points;
    }
}

TEST(CostArithmetic, EqualsTheCostTable)
{
    const std::vector<int>& table = ref::cost_table();
    int mismatches = 0;
    for (int level = 2; level < LEVEL_NUM; level++) {
        for (int v = 0; v < ref::COST_COLUMNS; v++)
            mismatches += varnel_unit::base_cost(level, v) != table[size_t(level) * ref::COST_COLUMNS + size_t(v)];
        for (int v : {65536, 1 << 20, INT_MAX, -1, INT_MIN})
            mismatches += varnel_unit::base_cost(level, v) != ref::need_point_base(level, 255);
    }
    EXPECT_EQ(mismatches, 0);
}

namespace {

// The HP term as the rules state it: 50 x m_hp (wrapping) times the weight
// in extended precision, cut toward zero, saturating at the int limits.
int extended_precision_term(int hp, double weight)
{
    const long double product = (long double)int(uint32_t(hp) * 50u) * (long double)weight;
    if (product >= 2147483648.0L)
        return INT_MAX;
    if (product <= -2147483649.0L)
        return INT_MIN;
    return int(product);
}

// A product a hair below an integer c: for odd hp, the weight m / 2^54 with
// 25 hp m = -1 modulo 2^53 makes 50 hp m / 2^54 = c - 2^-53 exactly, which
// only the rounding of the product to 64 bits lifts to c (c of 14 bits or
// more).
struct NearInteger {
    int hp;
    double weight;
    int c;
};

NearInteger near_integer(int hp)
{
    const uint64_t odd = 25u * uint64_t(hp);
    uint64_t inverse = odd;  // Newton's iteration for the inverse modulo 2^64
    for (int k = 0; k < 6; k++)
        inverse *= 2 - odd * inverse;
    const uint64_t m = (0 - inverse) & ((uint64_t(1) << 53) - 1);
    const int c = int(((unsigned __int128)odd * m + 1) >> 53);
    return NearInteger{hp, std::ldexp(double(m), -54), c};
}

} // namespace

// Weights near the usual ones, random doubles of every magnitude, products
// at the ends of the int range, and products a hair below an integer that
// the 64-bit rounding decides.
TEST_F(BuildTest, HpMpTermEqualsTheExtendedPrecisionProduct)
{
    validate();
    std::mt19937_64 gen(17);
    std::vector<double> weights = {0.01, 0.05, 0.3, 1.7, -0.01, 0.0, -0.0, 1e12, -1e12, DBL_MIN, DBL_TRUE_MIN, 1e-300,
                                   0.1 + 1e-17, 1.0 / 3.0, 2.5, 4294967296.0, std::ldexp(1.0, -40)};
    const double edge = 2147483648.0 / 50;  // 50 x 1 x edge is the first value beyond the int range
    for (double w : {std::nextafter(edge, 0.0), edge, std::nextafter(edge, 1e300)}) {
        weights.push_back(w);
        weights.push_back(-w);
    }
    for (int k = 0; k < 300; k++) {
        double w;
        const uint64_t bits = gen();
        std::memcpy(&w, &bits, sizeof w);
        if (std::isfinite(w))
            weights.push_back(w);
        weights.push_back(std::ldexp(double(gen() % 1000000) / 1000.0, int(gen() % 60) - 50));
    }
    std::vector<int> values = {0, 1, -1, 50, 117, 23400, INT_MAX, INT_MIN, INT_MAX - 1, 1 << 30};
    for (int k = 0; k < 200; k++)
        values.push_back(int(uint32_t(gen())));
    int mismatches = 0;
    // Validation refuses most of these weights; set after it, they show the
    // term's own arithmetic.
    param.m_stat_wei_mp = 0.0;
    auto check = [&](int hp, double weight, int expected) {
        param.m_stat_wei_hp = weight;
        const CGAevaluator evaluator(param);
        CGAunit unit;
        unit.m_hp = hp;
        const int term = evaluator.eval_score_terms(unit).hmsw;
        if (term != expected && mismatches++ < 5)
            ADD_FAILURE() << "weight " << weight << " hp " << hp << ": " << term << " vs " << expected;
    };
    for (double w : weights)
        for (int v : values)
            check(v, w, extended_precision_term(v, w));
    for (int k = 0; k < 200; k++) {
        const NearInteger n = near_integer(int(gen() % (1u << 24)) | (1 << 24) | 1);
        if (n.c < (1 << 13))
            continue;
        ASSERT_EQ(extended_precision_term(n.hp, n.weight), n.c) << "hp " << n.hp;
        check(n.hp, n.weight, n.c);
    }
    EXPECT_EQ(mismatches, 0);
}

namespace {

// A build of few distinct elements, so that its lines switch back and
// forth and the walk meets its tenth return on long plans.
void draw_switching_build(CGAunit& unit, int first, int last)
{
    const uint32_t elements[] = {make_element(1, 0), make_element(9, 2), make_element(5, 2), make_element(3, 6)};
    uint32_t element = elements[0];
    for (int level = first; level <= last; level++) {
        if (gen_rand32() % 3 == 0)
            element = elements[gen_rand32() % 4];
        unit.m_genom[level] = element;
    }
}

// The masks as they are defined, one level at a time: bit L - first where
// the line differs from the one before (the style's line before the first
// planned level), and the switches of line and of stat after the first.
bool masks_follow_the_levels(const ValidParam& p, const uint32_t* genom, const varnel_unit::SwitchMasks& masks)
{
    uint64_t want[varnel_unit::MASK_WORDS] = {};
    int xien_changes = 0;
    int stat_changes = 0;
    for (int level = p.m_genom_first; level <= p.m_genom_last; level++) {
        const int k = level - p.m_genom_first;
        const int before = level == p.m_genom_first ? p.m_start_xien : element_xien_of(genom[level - 1]);
        want[k / varnel_unit::MASK_BITS] |= uint64_t(element_xien_of(genom[level]) != before)
                                            << (k % varnel_unit::MASK_BITS);
        if (level == p.m_genom_first) {
            xien_changes += p.m_first_switch_counts && element_xien_of(genom[level]) != before;
        } else {
            xien_changes += element_xien_of(genom[level]) != element_xien_of(genom[level - 1]);
            stat_changes += element_stat_of(genom[level]) != element_stat_of(genom[level - 1]);
        }
    }
    return std::equal(want, want + varnel_unit::MASK_WORDS, masks.xien) && masks.xien_changes == xien_changes &&
           masks.stat_changes == stat_changes;
}

} // namespace

// The switch masks are built eight levels at a time in 64-level words;
// plans of every length and start (initial states) meet every tail and
// every word boundary.  The masks must follow their definition level by
// level and give the switch terms of the rules' walk.
TEST_F(BuildTest, SwitchMasksGiveTheTermsOfTheLevelWalk)
{
    reseed(77);
    auto rules = std::make_unique<ref::Trace>();
    int mismatches = 0;
    for (int round = 0; round < 600; round++) {
        param.initialize();
        param.m_level = 4 + int(gen_rand32() % 252);
        if (round % 3 == 0) {
            param.m_init_use = true;
            param.m_init_level = 1 + int(gen_rand32() % uint32_t(param.m_level - 3));
            // The start state's own line, and returns made before it, on every other such plan.
            if (round % 2 == 0) {
                param.m_init_xien = 9;
                param.m_init_returns = int(gen_rand32() % (SKILL_COLUMNS + 1));
            }
        }
        param.m_opt_penalty_xien = 0.37;
        param.m_opt_penalty_stat = 0.11;
        validate();
        const CGAevaluator evaluator(param);
        CGAunit unit;
        if (round % 2 == 0)
            unit.genom_init(param);
        else
            draw_switching_build(unit, param.m_genom_first, param.m_genom_last);
        unit.m_genom[param.m_genom_first - 1] = make_element(20, 4);  // never compared
        const varnel_unit::SwitchMasks masks(param, unit.m_genom);
        const ref::Result walked = ref::evaluate(param, unit.m_genom, *rules);
        const ScoreTerms terms = evaluator.eval_score_terms(unit);
        const bool same = masks_follow_the_levels(param, unit.m_genom, masks) && terms.penarty == walked.terms[3] &&
                          terms.check_xien == walked.terms[4];
        if (!same && mismatches++ < 5)
            ADD_FAILURE() << "levels " << param.m_genom_first << ".." << param.m_genom_last << ": switches "
                          << terms.penarty << " vs " << walked.terms[3] << ", early entries " << terms.check_xien
                          << " vs " << walked.terms[4];
    }
    EXPECT_EQ(mismatches, 0);
}
