// The level loop over groups of plans on AVX2: eight lanes, the skill
// lines' tables gathered and the stats' permuted.  Built with -mavx2 alone
// (CMakeLists.txt), called only where the processor has AVX2.
#include <immintrin.h>

#include "unit/GAevaluator_lanes_loop.h"

namespace {

struct Avx2 {
    static constexpr int WIDTH = varnel_unit::AVX2_LANES;
    using I = int32_t __attribute__((vector_size(32)));
    using U = uint32_t __attribute__((vector_size(32)));
    using F = float __attribute__((vector_size(32)));
    using B = uint8_t __attribute__((vector_size(8)));

    static I look32(const int32_t* table, I index) { return I(_mm256_i32gather_epi32(table, __m256i(index), 4)); }
    static I look8(const int32_t* table, I index)
    {
        return I(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table)),
                                             __m256i(index)));
    }
    static bool any(I mask) { return !_mm256_testz_si256(__m256i(mask), __m256i(mask)); }
};

} // namespace

void varnel_unit::simulate_lanes_avx2(const LaneTables& tables, const LanePlan* plans, int count, int first, int last,
                                      int rows)
{
    simulate_lanes<Avx2>(tables, plans, count, first, last, rows);
}
