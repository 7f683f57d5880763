// Genome record, random elements and genetic operators.
#include <functional>
#include <string>
#include <vector>

#include "build_fixture.h"

namespace {

// Draws written out by hand from the raw stream, in the documented order.
int hand_index(int n)
{
    // The mask clears the top bit, so the remainder is taken of a 31-bit value: a raw 0x80000005
    // with n = 4 gives 5 % 4 = 1. n must be positive.
    return int((gen_rand32() & 0x7fffffffu) % uint32_t(n));
}

// Draws again until the mask holds the value, so the number of raw values used varies: with mask
// 0b1011 a drawn 2 is thrown away. The mask needs a bit set below n, or the loop never ends.
int hand_allowed(int n, uint32_t mask)
{
    for (;;) {
        const int value = hand_index(n);
        if ((mask >> value) & 1u)
            return value;
    }
}

// The two draws are separate statements because C++ leaves the evaluation order of call arguments
// open, and the skill line has to come first in the stream.
uint32_t hand_element(const ValidParam& p)
{
    const int xien = hand_allowed(XIEN_NUM, p.m_xien_mask);
    const int stat = hand_allowed(STAT_NUM, p.m_stat_mask);
    return make_element(xien, stat);
}

// One coin picks the half to redraw and the other half is carried over. The old value is not
// excluded, so the result can equal `old`.
uint32_t hand_mutate(const ValidParam& p, uint32_t old)
{
    // The new skill line is put in without a shift, so it must lie in the low bits, outside
    // ELEMENT_STAT_MASK.
    if (rand_bool())
        return (old & ELEMENT_STAT_MASK) | uint32_t(hand_allowed(XIEN_NUM, p.m_xien_mask));
    return make_element(element_xien_of(old), hand_allowed(STAT_NUM, p.m_stat_mask));
}

void hand_mutation_step(const ValidParam& p, uint32_t* genom)
{
    // 24 bits give 0..16777215, so a threshold of 1 << 24 lies above every draw.
    const int draw = int(gen_rand32() & 0xffffffu);
    int count = 0;
    // Counts the leading thresholds that do not exceed the draw: with 0, 5, 9 and draw 5 the count
    // is 2. The bound is tested first, so the table is not read past entry 255.
    while (count < 256 && p.m_mutate_table[count] <= draw)
        count++;
    for (int k = 0; k < count; k++) {
        // The level is drawn before its new element. A level can come up more than once, and then
        // the already mutated word is mutated again.
        const int level = p.m_genom_first + hand_index(p.m_genom_last - p.m_genom_first + 1);
        genom[level] = hand_mutate(p, genom[level]);
    }
}

} // namespace

// A copy carries the results and the flag along, but equality looks at the genome words alone:
// differing score, HP or flag leave two units equal.
TEST_F(BuildTest, CopyIsCompleteAndEqualityComparesTheWholeGenomeOnly)
{
    validate();
    CGAunit a;
    a.m_genom[5] = make_element(3, 2);
    a.m_score = 77;
    a.m_evaluated = true;
    CGAunit b = a;
    EXPECT_EQ(b.m_score, 77);
    EXPECT_TRUE(b.m_evaluated);
    b.m_score = -1;
    b.m_hp = 123;
    b.m_evaluated = false;
    EXPECT_TRUE(a == b);
    b.m_genom[0] = 1;  // outside the genome range 2..100
    EXPECT_FALSE(a == b);
    // Word 0 is restored so that the last word of the array is the only difference left for the
    // next check.
    b.m_genom[0] = 0;
    b.m_genom[255] = 1;
    EXPECT_FALSE(a == b);
}

TEST_F(BuildTest, DefaultBuildHasZeroGenomeAndIsNotEvaluated)
{
    const CGAunit unit;
    for (uint32_t word : unit.m_genom)
        ASSERT_EQ(word, 0u);
    EXPECT_FALSE(unit.m_evaluated);
}

TEST_F(BuildTest, RandomElementsStayInsideTheMasks)
{
    param.m_ignored_xien = 1u << 8;     // 共通系
    param.m_ignored_stat = (1u << 0) | (1u << 6);
    validate();
    reseed(7);
    CGAunit unit;
    for (int round = 0; round < 20; round++) {
        unit.genom_init(param);
        for (int level = 2; level <= 100; level++) {
            const uint32_t e = unit.m_genom[level];
            ASSERT_TRUE((param.m_xien_mask >> element_xien_of(e)) & 1u) << level;
            ASSERT_TRUE((param.m_stat_mask >> element_stat_of(e)) & 1u) << level;
            ASSERT_EQ(e & 0x80000000u, 0u);
        }
        // These levels lie just outside 2..100 and at both ends of the array; genom_init has to
        // leave them zero.
        for (int level : {0, 1, 101, 255})
            ASSERT_EQ(unit.m_genom[level], 0u);
    }
}

TEST_F(BuildTest, ElementMutateRedrawsExactlyOneHalf)
{
    validate();
    reseed(11);
    const uint32_t old = make_element(5, 3);
    bool saw_xien = false;
    bool saw_stat = false;
    for (int round = 0; round < 200; round++) {
        const uint32_t e = CGAunit::element_mutate(param, old);
        const bool kept_stat = element_stat_of(e) == 3;
        const bool kept_xien = element_xien_of(e) == 5;
        // Both halves may be kept, since a redraw can return the old value; what must not happen
        // is that both change.
        ASSERT_TRUE(kept_stat || kept_xien);
        saw_xien |= !kept_xien;
        saw_stat |= !kept_stat;
    }
    // Over 200 rounds each half has to change at least once, which catches a mutation that picks
    // the same half every time.
    EXPECT_TRUE(saw_xien);
    EXPECT_TRUE(saw_stat);
}

// Level 4 gives the genome range 2..4. The cuts come from 3..4 and must ascend, so 3 and 4 are the
// one possible pair, and level 3 alone comes from the second parent.
TEST_F(BuildTest, TwoPointCrossoverOnThreeLevelsIsAlwaysABA)
{
    param.m_level = 4;
    param.m_ga_mutate_rate = 0.0;
    validate();
    reseed(3);
    CGAunit a;
    CGAunit b;
    fill_range(a, make_element(1, 1));
    fill_range(b, make_element(9, 0));
    CGAunit child;
    // Marks on both sides of the range 2..4: the crossover may write planned levels only, so they
    // must survive every round.
    child.m_genom[1] = 42;
    child.m_genom[5] = 43;
    for (int round = 0; round < 50; round++) {
        child.genom_twice(param, a, b);
        ASSERT_EQ(child.m_genom[2], make_element(1, 1));
        ASSERT_EQ(child.m_genom[3], make_element(9, 0));
        ASSERT_EQ(child.m_genom[4], make_element(1, 1));
        ASSERT_EQ(child.m_genom[1], 42u);
        ASSERT_EQ(child.m_genom[5], 43u);
    }
}

// Cuts lie in 3..100 and the second parent's run ends before the second cut, so it stays within
// 3..99 and holds at least one level. Mutation is switched off, as it could alter any level.
TEST_F(BuildTest, TwoPointCrossoverKeepsBothEndsFromTheFirstParent)
{
    param.m_ga_mutate_rate = 0.0;
    validate();
    reseed(5);
    CGAunit a;
    CGAunit b;
    fill_range(a, make_element(1, 1));
    fill_range(b, make_element(9, 0));
    CGAunit child;
    for (int round = 0; round < 100; round++) {
        child.genom_twice(param, a, b);
        ASSERT_EQ(child.m_genom[2], a.m_genom[2]);
        ASSERT_EQ(child.m_genom[100], a.m_genom[100]);
        int from_b = 0;
        // The second parent holds one element throughout its range, so its level 2 can stand for
        // all its levels.
        for (int level = 2; level <= 100; level++)
            from_b += child.m_genom[level] == b.m_genom[2];
        ASSERT_GE(from_b, 1);
        ASSERT_FALSE(child.m_evaluated);
    }
}

TEST_F(BuildTest, BandExchangeMovesRunsAndKeepsTheMiddle)
{
    validate();
    CGAunit unit;
    // Each word holds its own level number, so after the exchange it tells where it came from.
    for (int level = 0; level < LEVEL_NUM; level++)
        unit.m_genom[level] = uint32_t(level);
    unit.m_evaluated = true;
    // The runs hold 3 and 6 levels, so the middle has to shift by 3: the words of 13..19 end up at
    // 16..22, and 10..12 at 23..25.
    unit.genom_modify_swap_band(10, 12, 20, 25);
    const std::vector<uint32_t> expected = {20, 21, 22, 23, 24, 25, 13, 14, 15, 16, 17, 18, 19, 10, 11, 12};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(unit.m_genom[10 + i], expected[i]) << "level " << 10 + i;
    EXPECT_EQ(unit.m_genom[9], 9u);
    EXPECT_EQ(unit.m_genom[26], 26u);
    EXPECT_FALSE(unit.m_evaluated);
}

TEST_F(BuildTest, BandExchangeOfSingleLevelRunsChangesNothing)
{
    validate();
    // The first two cases have a run of one level, on either side. The third has two longer runs
    // given in descending order, which must be left alone as well.
    for (const auto& args : std::vector<std::vector<int>>{{10, 10, 20, 25}, {10, 12, 20, 20}, {20, 25, 10, 12}}) {
        CGAunit unit;
        for (int level = 0; level < LEVEL_NUM; level++)
            unit.m_genom[level] = uint32_t(level);
        unit.m_evaluated = true;
        const CGAunit before = unit;
        unit.genom_modify_swap_band(args[0], args[1], args[2], args[3]);
        EXPECT_TRUE(unit == before) << args[0] << " " << args[1] << " " << args[2] << " " << args[3];
        // The genome did not change, so the stored results still hold and the flag must stay set.
        EXPECT_TRUE(unit.m_evaluated);
    }
}

TEST_F(BuildTest, ElementExchangeSwapsTwoLevels)
{
    validate();
    CGAunit unit;
    unit.m_genom[3] = 30;
    unit.m_genom[7] = 70;
    unit.m_evaluated = true;
    unit.genom_modify_swap_element(3, 7);
    EXPECT_EQ(unit.m_genom[3], 70u);
    EXPECT_EQ(unit.m_genom[7], 30u);
    EXPECT_FALSE(unit.m_evaluated);
}

TEST_F(BuildTest, BandExportThenImportReproducesTheGenomeRange)
{
    validate();
    reseed(21);
    CGAunit unit;
    unit.genom_init(param);
    for (int level = 30; level <= 60; level++)  // one long band among short ones
        unit.m_genom[level] = make_element(9, 0);
    // The caller supplies the arrays, each with room for BAND_MAX bands; `count` says how many
    // entries were filled.
    int count = 0;
    int first[BAND_MAX];
    int last[BAND_MAX];
    uint32_t element[BAND_MAX];
    unit.genomband_export(param, count, first, last, element);
    ASSERT_GE(count, 1);
    EXPECT_EQ(first[0], 2);
    EXPECT_EQ(last[count - 1], 100);
    // Bands must follow each other without a gap, and neighbours must differ. Together with the
    // two ends checked above, this means each band is as long as it can be.
    for (int i = 1; i < count; i++) {
        EXPECT_EQ(first[i], last[i - 1] + 1);
        EXPECT_NE(element[i], element[i - 1]);
    }
    CGAunit copy;
    // Set beforehand, so that the check at the end shows the import clearing it.
    copy.m_evaluated = true;
    copy.genomband_import(count, first, last, element);
    EXPECT_TRUE(copy == unit);
    EXPECT_FALSE(copy.m_evaluated);
}

// No element change occurs inside the range, so the single band has to be closed by the end of the
// range itself.
TEST_F(BuildTest, GenomeOfOneElementExportsAsOneBand)
{
    validate();
    CGAunit unit;
    fill_range(unit, make_element(10, 1));
    int count = 0;
    int first[BAND_MAX];
    int last[BAND_MAX];
    uint32_t element[BAND_MAX];
    unit.genomband_export(param, count, first, last, element);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(first[0], 2);
    EXPECT_EQ(last[0], 100);
    EXPECT_EQ(element[0], make_element(10, 1));
}

TEST_F(BuildTest, BandImportWritesOnlyInsideTheGenomeArray)
{
    validate();
    CGAunit unit;
    int count = 3;
    // The first band starts below the array and the second ends beyond it, so they must be cut to
    // 0..3 and 250..255. The third shows that bands need not be in ascending order.
    const int first[] = {-1000, 250, 40};
    const int last[] = {3, 100000, 41};
    const uint32_t element[] = {7, 8, 9};
    unit.genomband_import(count, first, last, element);
    for (int level = 0; level <= 3; level++)
        EXPECT_EQ(unit.m_genom[level], 7u);
    for (int level = 250; level <= 255; level++)
        EXPECT_EQ(unit.m_genom[level], 8u);
    EXPECT_EQ(unit.m_genom[40], 9u);
    EXPECT_EQ(unit.m_genom[4], 0u);
}

TEST_F(BuildTest, MutationAtRateZeroDrawsOneValueAndChangesNothing)
{
    param.m_ga_mutate_rate = 0.0;
    validate();
    // Replays the stream to learn its second value. If the mutation step below uses exactly one
    // value from the same seed, the next draw must be this one.
    reseed(99);
    gen_rand32();
    const uint32_t second = gen_rand32();
    reseed(99);
    CGAunit unit;
    unit.genom_init(param);
    unit.m_evaluated = true;
    const CGAunit before = unit;
    reseed(99);
    unit.genom_mutate(param);
    EXPECT_EQ(gen_rand32(), second);
    EXPECT_TRUE(unit == before);
    // A step that makes no mutation must not throw away a valid evaluation.
    EXPECT_TRUE(unit.m_evaluated);
}

TEST_F(BuildTest, MutationThatChangesLevelsClearsTheFlag)
{
    param.m_ga_mutate_rate = 50.0;
    validate();
    reseed(4);
    CGAunit unit;
    unit.genom_init(param);
    unit.m_evaluated = true;
    unit.genom_mutate(param);
    EXPECT_FALSE(unit.m_evaluated);
}

TEST_F(BuildTest, MutationCountIsTheNumberOfThresholdsNotAboveTheDraw)
{
    validate();
    reseed(6);
    // Reads ahead the value that mutation_step will meet after the same seed, so the thresholds
    // can be placed right at it.
    const int draw = int(gen_rand32() & 0xffffffu);
    const int above = 1 << 24;
    struct Row {
        int table0, table1, table2, mutations;
    };
    // A threshold equal to the draw counts, and one that is higher by 1 does not. The last two
    // rows go on to the second and third entries; entry 3 lies above every draw and ends the
    // count.
    for (const Row& row : {Row{draw, above, above, 1}, Row{draw + 1, above, above, 0}, Row{0, draw, above, 2},
                           Row{0, 0, draw - 1, 3}}) {
        param.m_mutate_table[0] = row.table0;
        param.m_mutate_table[1] = row.table1;
        param.m_mutate_table[2] = row.table2;
        param.m_mutate_table[3] = above;
        CGAunit unit;
        // Seeded directly before the call, so that the step's first draw is the one read ahead
        // above.
        reseed(6);
        EXPECT_EQ(unit.mutation_step(param), row.mutations) << row.table0 << " " << row.table1 << " " << row.table2;
    }
}

// Each operator against the same draws written out by hand: after a common
// seed both must give the same genome and leave the stream at the same place.
struct DrawOrderCase {
    std::string name;
    // Runs the operator on the unit, with the two parents following; operators that need fewer
    // parents ignore the rest.
    std::function<void(const ValidParam&, CGAunit&, const CGAunit&, const CGAunit&)> op;
    // Does the same on a bare genome array, in place, so words that it does not write keep their
    // starting values.
    std::function<void(const ValidParam&, uint32_t*, const uint32_t*, const uint32_t*)> by_hand;
};

TEST_F(BuildTest, OperatorsDrawInTheDocumentedOrder)
{
    param.m_ignored_xien = 1u << 9;    // rejected draws happen too
    param.m_ignored_stat = 1u << 2;
    param.m_ga_mutate_rate = 3.0;      // several mutations per step
    validate();
    const std::vector<DrawOrderCase> cases = {
        {"genom_init",
         [](const ValidParam& p, CGAunit& u, const CGAunit&, const CGAunit&) { u.genom_init(p); },
         [](const ValidParam& p, uint32_t* g, const uint32_t*, const uint32_t*) {
             // The whole array is cleared, not just the planned levels.
             for (int l = 0; l < LEVEL_NUM; l++)
                 g[l] = 0;
             for (int l = p.m_genom_first; l <= p.m_genom_last; l++)
                 g[l] = hand_element(p);
         }},
        {"genom_mutate",
         [](const ValidParam& p, CGAunit& u, const CGAunit&, const CGAunit&) { u.genom_mutate(p); },
         [](const ValidParam& p, uint32_t* g, const uint32_t*, const uint32_t*) { hand_mutation_step(p, g); }},
        {"genom_twice",
         [](const ValidParam& p, CGAunit& u, const CGAunit& a, const CGAunit& b) { u.genom_twice(p, a, b); },
         [](const ValidParam& p, uint32_t* g, const uint32_t* a, const uint32_t* b) {
             const int f = p.m_genom_first;
             // The number of possible cuts, one fewer than the levels: for 2..100 it is 98, and
             // the cuts fall on 3..100. The first level can therefore never be a cut.
             const int n = p.m_genom_last - f;
             int c1 = 0;
             int c2 = 0;
             // When the pair does not ascend, both cuts are drawn anew. Swapping them or redrawing
             // just one would leave the stream at another place.
             do {
                 c1 = f + 1 + hand_index(n);
                 c2 = f + 1 + hand_index(n);
             } while (c1 >= c2);
             for (int l = f; l <= p.m_genom_last; l++)
                 g[l] = (l >= c1 && l < c2) ? b[l] : a[l];
             hand_mutation_step(p, g);
         }},
        {"genom_unif",
         [](const ValidParam& p, CGAunit& u, const CGAunit& a, const CGAunit& b) { u.genom_unif(p, a, b); },
         [](const ValidParam& p, uint32_t* g, const uint32_t* a, const uint32_t* b) {
             // One coin per level, true for the first parent, even where both parents hold the
             // same element.
             for (int l = p.m_genom_first; l <= p.m_genom_last; l++)
                 g[l] = rand_bool() ? a[l] : b[l];
             hand_mutation_step(p, g);
         }},
        {"genom_swap",
         [](const ValidParam& p, CGAunit& u, const CGAunit& a, const CGAunit&) { u.genom_swap(p, a); },
         [](const ValidParam& p, uint32_t* g, const uint32_t* a, const uint32_t*) {
             for (int l = 0; l < LEVEL_NUM; l++)
                 g[l] = a[l];
             const int f = p.m_genom_first;
             const int n = p.m_genom_last - f;
             int i = 0;
             int j = 0;
             // The coin chooses between two neighbours and two free levels. Neighbours use n, not
             // n + 1, so that j = i + 1 stays within the range. If the free levels coincide, the
             // coin is tossed again too.
             for (;;) {
                 if (rand_bool()) {
                     i = f + hand_index(n);
                     j = i + 1;
                     break;
                 }
                 i = f + hand_index(n + 1);
                 j = f + hand_index(n + 1);
                 if (i != j)
                     break;
             }
             std::swap(g[i], g[j]);
             hand_mutation_step(p, g);
         }},
    };
    reseed(2024);
    CGAunit a;
    CGAunit b;
    a.genom_init(param);
    b.genom_init(param);
    for (const DrawOrderCase& c : cases) {
        for (uint32_t seed : {1u, 17u, 123456u}) {
            // Both sides start from b's genome, so a word that the operator should leave alone is
            // compared as well.
            CGAunit unit = b;
            reseed(seed);
            c.op(param, unit, a, b);
            // The value after the operator shows a draw too many or too few even when the genomes
            // agree.
            const uint32_t next = gen_rand32();
            uint32_t expected[LEVEL_NUM];
            for (int l = 0; l < LEVEL_NUM; l++)
                expected[l] = b.m_genom[l];
            reseed(seed);
            c.by_hand(param, expected, a.m_genom, b.m_genom);
            for (int l = 0; l < LEVEL_NUM; l++)
                ASSERT_EQ(unit.m_genom[l], expected[l]) << c.name << " seed " << seed << " level " << l;
            EXPECT_EQ(gen_rand32(), next) << c.name << " seed " << seed;
        }
    }
}

TEST_F(BuildTest, ElementDrawsSkillLineBeforeStat)
{
    validate();
    reseed(8);
    // Calls the element functions directly, so a wrong draw order shows here without a whole
    // operator around it.
    const uint32_t drawn = CGAunit::element(param);
    reseed(8);
    EXPECT_EQ(drawn, hand_element(param));
    reseed(8);
    const uint32_t mutated = CGAunit::element_mutate(param, make_element(5, 3));
    reseed(8);
    EXPECT_EQ(mutated, hand_mutate(param, make_element(5, 3)));
}

// The packing of many levels at once keeps each word's own byte, for every
// range of levels (whole blocks of sixteen, a tail, both) and for words
// with bits beyond those a real element sets.
TEST(PackGenome, EqualsPackingLevelByLevel)
{
    uint32_t genom[LEVEL_NUM];
    uint32_t state = 12345u;
    for (uint32_t& word : genom) {
        // A generator of its own, wrapping at 32 bits, fills the words with arbitrary bits and
        // leaves the shared random stream alone.
        state = state * 1664525u + 1013904223u;
        word = state;
    }
    // Every third word becomes a real element, so both kinds of word occur side by side within a
    // block.
    for (int level = 0; level < LEVEL_NUM; level += 3)
        genom[level] = make_element(level % XIEN_NUM, level % STAT_NUM);
    // With every last level, these starts give lengths from 1 to 256: 0..15 is one block, 0..16 a
    // block and a tail of one, 254..255 a tail alone.
    for (int first : {0, 1, 2, 7, 100, 254}) {
        for (int last = first; last < LEVEL_NUM; last++) {
            uint8_t packed[LEVEL_NUM + 1];
            // A mark right behind the expected output. The buffer has one byte more than there are
            // levels, so the mark fits even for 0..255, where it sits at index 256.
            packed[last - first + 1] = 0xa5;
            pack_genome(genom, first, last, packed);
            for (int level = first; level <= last; level++)
                ASSERT_EQ(packed[level - first], packed_element(genom[level]))
                    << first << ".." << last << " at " << level;
            ASSERT_EQ(packed[last - first + 1], 0xa5) << "written past the last level";
        }
    }
}
