#include "engine/SearchMemory.h"

#include <algorithm>

#include "engine/GAcore.h"
#include "platform/Memory.h"
#include "unit/GAunit.h"

namespace {

int64_t bytes_per_build(const ValidParam& param)
{
    const int64_t levels = param.m_genom_last - param.m_genom_first + 1;
    return SEARCH_BUILD_COPIES * int64_t(sizeof(CGAunit)) + levels * SEARCH_BYTES_PER_LEVEL;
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

} // namespace

int64_t search_memory_need(const ValidParam& param)
{
    return SEARCH_BASE_BYTES + quarter_populations(param) * param.m_ga_unit_total * bytes_per_build(param) / 4;
}

int64_t search_address_need(const ValidParam& param)
{
    return search_memory_need(param) + int64_t(search_threads(param) - 1) * int64_t(thread_stack_bytes());
}

int64_t population_within(const ValidParam& param, int64_t bytes)
{
    return std::max<int64_t>(0, 4 * (bytes - SEARCH_BASE_BYTES) / (quarter_populations(param) * bytes_per_build(param)));
}
