// SFMT-19937 (SIMD-oriented Fast Mersenne Twister), parameter set
// "SFMT-19937:122-18-1-11-1:dfffffef-ddfecb7f-bffaffff-bffffff6": the state
// is 128-bit words, in SSE2 registers where the compiler has them, else in
// plain integer arithmetic as four 32-bit parts, least significant first.
#include "random/SFMT.h"

#include <atomic>
#include <cassert>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int N = 156;          // 128-bit words of state
constexpr int N32 = N * 4;      // the same state as 32-bit words
constexpr int POS1 = 122;
constexpr int SL1 = 18;
constexpr int SL2 = 1;          // bytes
constexpr int SR1 = 11;
constexpr int SR2 = 1;          // bytes
constexpr uint32_t MSK[4] = {0xdfffffefu, 0xddfecb7fu, 0xbffaffffu, 0xbffffff6u};
constexpr uint32_t PARITY[4] = {0x00000001u, 0x00000000u, 0x00000000u, 0x13c9e684u};

} // namespace

// A stream's whole state, on cache lines of its own: the search draws on
// one thread while others run, and a line it writes at every draw must not
// hold anything they read.
struct alignas(64) RandomState {
    // The state as 32-bit words; 128-bit word k is psfmt32[4k..4k+3].
    uint32_t psfmt32[N32];
    int idx = N32;
    int initialized = 0;
    int rand_bit_left = 0;  // cached bits not yet used, 0..RAND_BITS_PER_WORD
    int rand_buf = 0;       // the cached word, 0..2^31-1
};

namespace {

// The process's stream, and the one each thread draws from: the process's
// unless a UseStream of the thread says otherwise.  While no UseStream
// lives anywhere every draw takes the process's stream without asking for
// the thread's (which costs a call per draw where thread-local variables
// are emulated, as on Windows); a thread that makes one counts before it
// draws from it, so it never misses its own.
RandomState process_stream;
thread_local RandomState* current_stream = &process_stream;
std::atomic<int> streams_in_use{0};

inline RandomState& state()
{
    if (streams_in_use.load(std::memory_order_relaxed) == 0)
        return process_stream;
    return *current_stream;
}

#if defined(__SSE2__)

// The same recursion with one 128-bit register per word: a few
// instructions per word instead of a few dozen, since the search draws
// from one thread that everything else waits for.
void gen_rand_all()
{
    __m128i* words = reinterpret_cast<__m128i*>(state().psfmt32);
    const __m128i mask = _mm_set_epi32(int(MSK[3]), int(MSK[2]), int(MSK[1]), int(MSK[0]));
    __m128i r1 = _mm_load_si128(words + N - 2);
    __m128i r2 = _mm_load_si128(words + N - 1);
    for (int i = 0; i < N; i++) {
        const int j = i < N - POS1 ? i + POS1 : i + POS1 - N;
        const __m128i a = _mm_load_si128(words + i);
        const __m128i b = _mm_and_si128(_mm_srli_epi32(_mm_load_si128(words + j), SR1), mask);
        const __m128i r = _mm_xor_si128(_mm_xor_si128(_mm_xor_si128(a, _mm_slli_si128(a, SL2)), b),
                                        _mm_xor_si128(_mm_srli_si128(r1, SR2), _mm_slli_epi32(r2, SL1)));
        _mm_store_si128(words + i, r);
        r1 = r2;
        r2 = r;
    }
}

#else

struct W128 {
    uint32_t u[4];
};

uint64_t low64(const W128& w) { return (uint64_t(w.u[1]) << 32) | w.u[0]; }
uint64_t high64(const W128& w) { return (uint64_t(w.u[3]) << 32) | w.u[2]; }

W128 from64(uint64_t hi, uint64_t lo)
{
    return W128{{uint32_t(lo), uint32_t(lo >> 32), uint32_t(hi), uint32_t(hi >> 32)}};
}

W128 rshift128(const W128& in, int bytes)
{
    const uint64_t th = high64(in), tl = low64(in);
    const int s = bytes * 8;
    return from64(th >> s, (tl >> s) | (th << (64 - s)));
}

W128 lshift128(const W128& in, int bytes)
{
    const uint64_t th = high64(in), tl = low64(in);
    const int s = bytes * 8;
    return from64((th << s) | (tl >> (64 - s)), tl << s);
}

void do_recursion(W128& r, const W128& a, const W128& b, const W128& c, const W128& d)
{
    const W128 x = lshift128(a, SL2);
    const W128 y = rshift128(c, SR2);
    for (int k = 0; k < 4; k++)
        r.u[k] = a.u[k] ^ x.u[k] ^ ((b.u[k] >> SR1) & MSK[k]) ^ y.u[k] ^ (d.u[k] << SL1);
}

W128 load(int k)
{
    const uint32_t* words = state().psfmt32;
    return W128{{words[4 * k], words[4 * k + 1], words[4 * k + 2], words[4 * k + 3]}};
}

void store(int k, const W128& w)
{
    for (int i = 0; i < 4; i++)
        state().psfmt32[4 * k + i] = w.u[i];
}

void gen_rand_all()
{
    W128 r1 = load(N - 2);
    W128 r2 = load(N - 1);
    for (int i = 0; i < N; i++) {
        const int j = i < N - POS1 ? i + POS1 : i + POS1 - N;
        W128 r;
        do_recursion(r, load(i), load(j), r1, r2);
        store(i, r);
        r1 = r2;
        r2 = r;
    }
}

#endif

// Makes the state lie on the full period: if the parity check fails, flip the
// lowest bit that is set in the parity words.
void period_certification()
{
    uint32_t inner = 0;
    for (int i = 0; i < 4; i++)
        inner ^= state().psfmt32[i] & PARITY[i];
    for (int i = 16; i > 0; i >>= 1)
        inner ^= inner >> i;
    if (inner & 1)
        return;
    for (int i = 0; i < 4; i++) {
        for (uint32_t work = 1; work != 0; work <<= 1) {
            if (work & PARITY[i]) {
                state().psfmt32[i] ^= work;
                return;
            }
        }
    }
}

} // namespace

void init_gen_rand(uint32_t seed)
{
    RandomState& st = state();
    st.psfmt32[0] = seed;
    for (int i = 1; i < N32; i++)
        st.psfmt32[i] = 1812433253u * (st.psfmt32[i - 1] ^ (st.psfmt32[i - 1] >> 30)) + uint32_t(i);
    st.idx = N32;
    period_certification();
    st.initialized = 1;
}

uint32_t gen_rand32()
{
    RandomState& st = state();
    assert(st.initialized);
    if (st.idx >= N32) {
        gen_rand_all();
        st.idx = 0;
    }
    return st.psfmt32[st.idx++];
}

bool rand_bool(bool reset)
{
    RandomState& st = state();
    if (reset) {
        st.rand_bit_left = 0;
        st.rand_buf = 0;
        return false;
    }
    if (st.rand_bit_left == 0) {
        st.rand_bit_left = RAND_BITS_PER_WORD;
        st.rand_buf = int(gen_rand32() & 0x7fffffffu);
    }
    st.rand_bit_left--;
    return ((st.rand_buf >> st.rand_bit_left) & 1) != 0;
}

// The bits left in the cache, then (when they are too few) the first ones
// of a new word, drawn only when a bit is needed, as rand_bool draws it.
uint32_t rand_bits(int count)
{
    RandomState& st = state();
    uint32_t bits = 0;
    if (st.rand_bit_left < count) {
        bits = uint32_t(st.rand_buf) & ((1u << st.rand_bit_left) - 1u);
        count -= st.rand_bit_left;
        st.rand_bit_left = RAND_BITS_PER_WORD;
        st.rand_buf = int(gen_rand32() & 0x7fffffffu);
    }
    st.rand_bit_left -= count;
    return (bits << count) | ((uint32_t(st.rand_buf) >> st.rand_bit_left) & ((1u << count) - 1u));
}

RandomStream::RandomStream() : m_state(new RandomState) {}

RandomStream::~RandomStream() = default;

UseStream::UseStream(RandomStream& stream) : m_previous(current_stream)
{
    current_stream = stream.m_state.get();
    streams_in_use.fetch_add(1, std::memory_order_relaxed);
}

UseStream::~UseStream()
{
    streams_in_use.fetch_sub(1, std::memory_order_relaxed);
    current_stream = m_previous;
}
