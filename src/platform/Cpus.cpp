/*
 * Tests the processor for each vector set and picks one for the evaluation. A name from the
 * environment wins only if that set runs here; otherwise the choice falls to the widest that does.
 */
#include "platform/Cpus.h"

#include <cstdlib>
#include <cstring>

bool vector_set_runs(VectorSet set)
{
    switch (set) {
    case VectorSet::avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    case VectorSet::avx2:
        return __builtin_cpu_supports("avx2");
    case VectorSet::sse2:
    case VectorSet::scalar:
        return true;
    }
    return false;
}

const char* vector_set_name(VectorSet set)
{
    switch (set) {
    case VectorSet::avx512:
        return "avx512";
    case VectorSet::avx2:
        return "avx2";
    case VectorSet::sse2:
        return "sse2";
    case VectorSet::scalar:
        return "scalar";
    }
    return "";
}

VectorSet chosen_vector_set()
{
    const char* named = std::getenv("VARNEL_VECTOR");
    VectorSet widest = VectorSet::scalar;
    for (int k = 0; k < VECTOR_SET_COUNT; k++) {
        // The enum's values must run from 0, narrowest first, for the last match to be the widest.
        const VectorSet set = VectorSet(k);
        if (!vector_set_runs(set))
            continue;
        if (named && std::strcmp(named, vector_set_name(set)) == 0)
            return set;
        widest = set;
    }
    // A named "sse2" has already returned from the loop, so only the automatic choice becomes
    // scalar.
    return widest == VectorSet::sse2 ? VectorSet::scalar : widest;
}
