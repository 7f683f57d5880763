// The pseudo-random stream of the planner: SFMT-19937 with a cache of random
// bits on top and the fixed draw conventions every caller uses.
#pragma once

#include <cstdint>
#include <memory>

struct RandomState;

// A stream of its own, for a search that runs beside others: while a
// UseStream of it lives on a thread, every draw of that thread (and
// init_gen_rand) goes to it.  Every other draw goes to the process's one
// stream.
class RandomStream {
public:
    RandomStream();
    ~RandomStream();
    RandomStream(const RandomStream&) = delete;
    RandomStream& operator=(const RandomStream&) = delete;

private:
    friend class UseStream;
    std::unique_ptr<RandomState> m_state;
};

class UseStream {
public:
    explicit UseStream(RandomStream& stream);
    ~UseStream();
    UseStream(const UseStream&) = delete;
    UseStream& operator=(const UseStream&) = delete;

private:
    RandomState* m_previous;
};

void init_gen_rand(uint32_t seed);
uint32_t gen_rand32();

// reset false: the next cached bit; reset true: empty the bit cache (the
// result is then meaningless and always false).
bool rand_bool(bool reset = false);

// Bits a word of the bit cache holds.
constexpr int RAND_BITS_PER_WORD = 30;

// The next `count` (1..RAND_BITS_PER_WORD) cached bits at once, the first
// one in the highest place: the stream is consumed exactly as by `count`
// calls of rand_bool.
uint32_t rand_bits(int count);

// Index in [0, n), n > 0.
inline int rand_index(int n)
{
    return static_cast<int>((gen_rand32() & 0x7fffffffu) % static_cast<uint32_t>(n));
}

// rand_index(n) for one n drawn many times: the remainder by a
// multiplication with a constant made once (exact for every 32-bit
// dividend) instead of a division per draw.
class IndexDraw {
public:
    explicit IndexDraw(int n = 1) : m_n(uint32_t(n)), m_magic(~uint64_t(0) / uint32_t(n) + 1) {}
    int operator()() const { return int(remainder(gen_rand32() & 0x7fffffffu)); }
    uint32_t remainder(uint32_t x) const
    {
        return uint32_t((static_cast<unsigned __int128>(m_magic * x) * m_n) >> 64);
    }

private:
    uint32_t m_n;
    uint64_t m_magic;
};

// Integer in [lo, hi], lo <= hi.
inline int rand_between(int lo, int hi)
{
    return lo + rand_index(hi - lo + 1);
}

// 24-bit fraction 0..16777215, against thresholds in units of 2^-24.
inline uint32_t rand_fraction24()
{
    return gen_rand32() & 0xffffffu;
}

// One random bit from the cache.
inline bool rand_bit()
{
    return rand_bool(false);
}
