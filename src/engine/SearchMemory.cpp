#include "engine/SearchMemory.h"

#include <algorithm>

#include "engine/GAcore.h"
#include "engine/GAcore_lineage.h"
#include "platform/Memory.h"
#include "unit/GAevaluator_lanes.h"
#include "unit/GAunit.h"

namespace {

int64_t bytes_per_build(const ValidParam& param)
{
    const int64_t levels = param.m_genom_last - param.m_genom_first + 1;
    return SEARCH_BUILD_COPIES * int64_t(sizeof(CGAunit)) + SEARCH_RECORD_BYTES + levels * SEARCH_BYTES_PER_LEVEL;
}

// The populations held at once, in quarters: one, or the islands of
// ga_islands that search at once (as many as there are threads), each
// with a population of its own, and a quarter more (measured: what the
// last trial's recombination holds beside what the islands leave).
int64_t quarter_populations(const ValidParam& param)
{
    if (param.m_ga_islands <= 1)
        return 4;
    return 4 * std::min(search_threads(param), param.m_ga_islands) + 1;
}

// The builds the evaluating threads hold at once for their groups: a
// search on one thread, and each island searching, holds up to a whole
// generation; on more threads each holds a group of vector lanes (counted
// at the widest set's).  The islands' groups are gone before the last
// trial's are made.
int64_t group_builds(const ValidParam& param)
{
    const int threads = search_threads(param);
    const int total = param.m_ga_unit_total;
    const int64_t search = int64_t(threads) * Lineage::group_size_of(total, threads, varnel_unit::AVX512_LANES);
    if (param.m_ga_islands <= 1)
        return search;
    const int64_t islands = int64_t(std::min(threads, param.m_ga_islands)) * Lineage::group_size_of(total, 1, 1);
    return std::max(islands, search);
}

int64_t group_bytes(const ValidParam& param)
{
    return group_builds(param) * int64_t(Lineage::GROUP_BYTES_PER_BUILD);
}

} // namespace

int64_t search_memory_need(const ValidParam& param)
{
    return SEARCH_BASE_BYTES + group_bytes(param) +
           quarter_populations(param) * param.m_ga_unit_total * bytes_per_build(param) / 4;
}

int64_t search_address_need(const ValidParam& param)
{
    return search_memory_need(param) + int64_t(search_threads(param) - 1) * int64_t(thread_stack_bytes());
}

// The groups counted at these settings' population, which is at least
// what a smaller one holds.
int64_t population_within(const ValidParam& param, int64_t bytes)
{
    const int64_t populations = bytes - SEARCH_BASE_BYTES - group_bytes(param);
    return std::max<int64_t>(0, 4 * populations / (quarter_populations(param) * bytes_per_build(param)));
}
