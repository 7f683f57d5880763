// How many processors this process may run on, and which vector
// instructions they have.
#pragma once

// The processors of the process's affinity mask (what taskset, cpusets and
// containers leave it), at least 1.
int available_cpus();

// The ways the evaluation simulates the offspring of a generation: one at
// a time (`scalar`), or in groups over the vector lanes of an instruction
// set, from the narrowest, which every x86-64 processor has, to the widest.
enum class VectorSet { scalar, sse2, avx2, avx512 };
constexpr int VECTOR_SET_COUNT = 4;

// Whether this processor (and the system, which must save its registers)
// runs the set: AVX-512 with its byte, word, doubleword and quadword
// instructions and 256-bit forms.
bool vector_set_runs(VectorSet set);
// The widest set this processor runs, or one at a time where that is
// SSE2 (whose lanes look their tables up one by one and are slower than
// the loop of one plan), or the one the environment variable VARNEL_VECTOR
// names ("scalar", "sse2", "avx2", "avx512") when the processor runs it:
// every way gives the same results, so the variable only lets each be
// tried.
VectorSet chosen_vector_set();
// "scalar", "sse2", "avx2", "avx512".
const char* vector_set_name(VectorSet set);
