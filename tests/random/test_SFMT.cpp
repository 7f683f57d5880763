#include "random/SFMT.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<uint32_t> first_outputs(uint32_t seed, int n)
{
    init_gen_rand(seed);
    std::vector<uint32_t> out;
    for (int i = 0; i < n; i++)
        out.push_back(gen_rand32());
    return out;
}

// A fold over all 1000 published outputs for seed 1234, so the whole
// sequence is checked without keeping a copy of it here.
uint64_t fold(const std::vector<uint32_t>& values)
{
    uint64_t h = 0;
    for (uint32_t v : values)
        h = (h * 1000003u) ^ v;
    return h;
}

} // namespace

TEST(SFMT, MatchesPublishedOutputsForSeed1234)
{
    const std::vector<uint32_t> v = first_outputs(1234, 1000);
    const struct {
        int index;
        uint32_t value;
    } known[] = {
        {0, 3440181298u}, {1, 1564997079u}, {2, 1510669302u},
        // the last word of the first block and the first of the regenerated one
        {622, 1214133513u}, {623, 2570786021u}, {624, 3899704621u}, {625, 1633861986u},
        {998, 461224431u}, {999, 1168395933u},
    };
    for (const auto& k : known)
        EXPECT_EQ(v[k.index], k.value) << "output " << k.index;
    EXPECT_EQ(fold(v), 0x6aed23ed8b42d431ull);
}

TEST(SFMT, MatchesReferenceFileWhenPresent)
{
    FILE* f = std::fopen(VARNEL_SOURCE_DIR "/../shared/data/sfmt19937-init-gen-rand-1234.txt", "r");
    if (!f)
        GTEST_SKIP() << "reference outputs not on this machine";
    const std::vector<uint32_t> v = first_outputs(1234, 1000);
    unsigned long expected;
    int i = 0;
    while (i < 1000 && std::fscanf(f, "%lu", &expected) == 1) {
        EXPECT_EQ(v[i], expected) << "output " << i;
        i++;
    }
    std::fclose(f);
    EXPECT_EQ(i, 1000);
}

TEST(SFMT, SameSeedSameStream)
{
    EXPECT_EQ(first_outputs(0, 700), first_outputs(0, 700));
    EXPECT_NE(first_outputs(0, 10), first_outputs(1, 10));
}

TEST(RandBool, TakesThirtyBitsPerWordFromBit29Down)
{
    init_gen_rand(1234);
    const uint32_t w1 = gen_rand32() & 0x7fffffffu;
    const uint32_t w2 = gen_rand32() & 0x7fffffffu;
    init_gen_rand(1234);
    rand_bool(true);
    for (int bit = 29; bit >= 0; bit--)
        EXPECT_EQ(rand_bool(), ((w1 >> bit) & 1) != 0) << "bit " << bit;
    EXPECT_EQ(rand_bool(), ((w2 >> 29) & 1) != 0);
}

// Runs of every length, from every position in the cache, against the
// same number of single bits; the stream must stand at the same place
// afterwards.
TEST(RandBits, TakeTheSameBitsAsSingleDraws)
{
    for (int offset = 0; offset <= RAND_BITS_PER_WORD; offset++) {
        for (int count = 1; count <= RAND_BITS_PER_WORD; count++) {
            init_gen_rand(77);
            rand_bool(true);
            for (int k = 0; k < offset; k++)
                rand_bool();
            uint32_t expected = 0;
            for (int k = 0; k < count; k++)
                expected = expected << 1 | uint32_t(rand_bool());
            const uint32_t next_bit = rand_bool();
            const uint32_t next_word = gen_rand32();
            init_gen_rand(77);
            rand_bool(true);
            for (int k = 0; k < offset; k++)
                rand_bool();
            EXPECT_EQ(rand_bits(count), expected) << offset << " " << count;
            EXPECT_EQ(uint32_t(rand_bool()), next_bit) << offset << " " << count;
            EXPECT_EQ(gen_rand32(), next_word) << offset << " " << count;
        }
    }
}

// The remainders of the fixed divisor against the division, for divisors
// and dividends at the ends of their ranges and in between, and the draws
// against rand_index on the same stream.
TEST(IndexDraw, EqualsTheDivisionEverywhere)
{
    const uint32_t divisors[] = {1, 2, 3, 7, 26, 99, 301, 1000, 45451, 65536, 0x7ffffffeu, 0x7fffffffu};
    uint32_t x = 12345;
    for (uint32_t d : divisors) {
        const IndexDraw draw{int(d)};
        for (uint32_t value : {0u, 1u, d - 1, d, d + 1, 0x7ffffffeu, 0x7fffffffu, 0xffffffffu})
            EXPECT_EQ(draw.remainder(value), value % d) << d << " " << value;
        for (int k = 0; k < 100000; k++) {
            x = x * 1664525u + 1013904223u;
            ASSERT_EQ(draw.remainder(x), x % d) << d << " " << x;
        }
        init_gen_rand(d);
        std::vector<int> expected;
        for (int k = 0; k < 100; k++)
            expected.push_back(rand_index(int(d)));
        init_gen_rand(d);
        for (int k = 0; k < 100; k++)
            EXPECT_EQ(draw(), expected[size_t(k)]) << d;
    }
}

TEST(RandBool, ResetEmptiesTheCache)
{
    init_gen_rand(7);
    rand_bool(true);
    rand_bool();  // leaves 29 bits cached
    init_gen_rand(7);
    const uint32_t w = gen_rand32() & 0x7fffffffu;
    init_gen_rand(7);
    rand_bool(true);
    EXPECT_EQ(rand_bool(), ((w >> 29) & 1) != 0);
}

TEST(Draws, StayInTheirRanges)
{
    init_gen_rand(99);
    for (int i = 0; i < 5000; i++) {
        const int x = rand_index(26);
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 26);
        const int l = rand_between(2, 100);
        EXPECT_GE(l, 2);
        EXPECT_LE(l, 100);
        EXPECT_LE(rand_fraction24(), 0xffffffu);
    }
}

TEST(Draws, FollowTheirConventions)
{
    init_gen_rand(5);
    std::vector<uint32_t> raw;
    for (int i = 0; i < 3; i++)
        raw.push_back(gen_rand32());
    init_gen_rand(5);
    EXPECT_EQ(rand_index(26), int((raw[0] & 0x7fffffffu) % 26));
    EXPECT_EQ(rand_between(10, 20), 10 + int((raw[1] & 0x7fffffffu) % 11));
    EXPECT_EQ(rand_fraction24(), raw[2] & 0xffffffu);
}
