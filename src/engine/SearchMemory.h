// The memory a search needs, known before it starts, so that settings
// whose population the machine cannot hold are refused rather than left to
// exhaust it.  From the figures measured (docs/reliability.md, where a
// test holds them to the program's peak): per build of the population,
// three copies of a build (the two generations and the population of the
// trials) and SEARCH_RECORD_BYTES beside them (the lineage's records and
// results of the generations it keeps in turn, the genome indexes, the
// ranks), and per planned level SEARCH_BYTES_PER_LEVEL (the traces of the
// two generations, a state every CHECKPOINT_LEVELS levels, and the
// genomes of the lineage's records), for each of the populations held at
// once (the islands of ga_islands searching on the threads, and a quarter
// of one more); the builds each evaluating thread holds for the group it
// evaluates (on one thread, and on each island, up to a whole generation
// of them); and what any run holds (the program, its tables, the threads'
// own).  What a search maps counts the stacks of its threads too, which
// matter only against an address-space limit.
#pragma once

#include <cstdint>

#include "settings/ValidParam.h"

constexpr int SEARCH_BUILD_COPIES = 3;
constexpr int64_t SEARCH_RECORD_BYTES = 1500;
constexpr int64_t SEARCH_BYTES_PER_LEVEL = 33;
constexpr int64_t SEARCH_BASE_BYTES = int64_t(8) << 20;

// The peak memory of a search of these settings, in bytes.
int64_t search_memory_need(const ValidParam& param);
// What it maps at its peak: that and a stack for each of its threads
// beside the caller's (as many as the search really runs on).
int64_t search_address_need(const ValidParam& param);

// The largest population whose search needs at most `bytes`, for these
// settings' planned levels (0 when not even one build fits).
int64_t population_within(const ValidParam& param, int64_t bytes);
