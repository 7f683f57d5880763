// The genetic algorithm engine: populations of unique builds, ranking
// selection, the generation loop, the polish of a trial's best build and the
// trials of a run.
#pragma once

#include "build/GAunit.h"

// Sorts the scores descending, moving the population indices along; equal
// scores keep their order, so among equal scores the lower index ranks first.
void rank_by_score(int* scores, int* order, int total);

class CGAcore {
public:
    CGAparam* m_param = nullptr;
    int m_try_index = 0;
    int m_generation = 0;
    int m_best_score = 0;
    int m_elapsed_ms = 0;
    int m_best_stat[STAT_NUM] = {};
    int m_request_stat_min[STAT_NUM] = {};
    int m_request_stat_max[STAT_NUM] = {};
    bool m_finished = false;
    bool m_restart_request = false;
    bool m_stop_request = false;

    void initialize(CGAparam& param);
    void initialize();
    bool validate(char* message);
    int rand_rank();
    bool genetic_add_unique(int& count, CGAunit* list, const CGAunit& unit);
    void genetic_init_list(int& count, CGAunit* list, const CGAunit& unit, bool add_first);
    void rand_init();
    void genetic_sort(const CGAunit& input, CGAunit& output);
    void genetic_main(CGAunit* population);
    void genetic_entrypoint(CGAunit& input, CGAunit& result, bool imported);

private:
    void breed_next_generation(const CGAunit* population, const int* order, CGAunit* next);
    bool sort_level_exchange(CGAunit& current);
    bool sort_band_exchange(CGAunit& current);
};
