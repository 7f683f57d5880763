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

} // namespace

int64_t search_memory_need(const ValidParam& param)
{
    return SEARCH_BASE_BYTES + param.m_ga_unit_total * bytes_per_build(param);
}

int64_t search_address_need(const ValidParam& param)
{
    return search_memory_need(param) + int64_t(search_threads(param) - 1) * int64_t(thread_stack_bytes());
}

int64_t population_within(const ValidParam& param, int64_t bytes)
{
    return std::max<int64_t>(0, (bytes - SEARCH_BASE_BYTES) / bytes_per_build(param));
}
