// The level loop over groups of plans on AVX-512: sixteen lanes, every
// table a permutation of registers.  Built with the AVX-512 flags alone
// (CMakeLists.txt), called only where the processor has them.
#include <immintrin.h>

#include "unit/GAevaluator_lanes_loop.h"

namespace {

struct Avx512 {
    static constexpr int WIDTH = varnel_unit::AVX512_LANES;
    using I = int32_t __attribute__((vector_size(64)));
    using U = uint32_t __attribute__((vector_size(64)));
    using F = float __attribute__((vector_size(64)));
    using B = uint8_t __attribute__((vector_size(16)));

    static I look32(const int32_t* table, I index)
    {
        return I(_mm512_permutex2var_epi32(_mm512_loadu_si512(table), __m512i(index), _mm512_loadu_si512(table + 16)));
    }
    static I look8(const int32_t* table, I index)
    {
        return I(_mm512_maskz_permutexvar_epi32(__mmask16(0xffff), __m512i(index), _mm512_loadu_si512(table)));
    }
    static bool any(I mask) { return _mm512_test_epi32_mask(__m512i(mask), __m512i(mask)) != 0; }
};

} // namespace

void varnel_unit::simulate_lanes_avx512(const LaneTables& tables, const LanePlan* plans, int count, int first,
                                        int last, int rows)
{
    simulate_lanes<Avx512>(tables, plans, count, first, last, rows);
}
