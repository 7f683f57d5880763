// The level loop over groups of plans on SSE2, which every x86-64
// processor has: four lanes, lookups lane by lane.
#include <emmintrin.h>

#include "unit/GAevaluator_lanes_loop.h"

namespace {

struct Sse2 {
    static constexpr int WIDTH = varnel_unit::SSE2_LANES;
    using I = int32_t __attribute__((vector_size(16)));
    using U = uint32_t __attribute__((vector_size(16)));
    using F = float __attribute__((vector_size(16)));
    using B = uint8_t __attribute__((vector_size(4)));

    static I look32(const int32_t* table, I index)
    {
        return I{table[index[0]], table[index[1]], table[index[2]], table[index[3]]};
    }
    static I look8(const int32_t* table, I index) { return look32(table, index); }
    static bool any(I mask) { return _mm_movemask_epi8(__m128i(mask)) != 0; }
};

} // namespace

void varnel_unit::simulate_lanes_sse2(const LaneTables& tables, const LanePlan* plans, int count, int first, int last,
                                      int rows)
{
    simulate_lanes<Sse2>(tables, plans, count, first, last, rows);
}
