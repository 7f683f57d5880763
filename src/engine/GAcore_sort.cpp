// The polish of a trial's best build: a first-improvement climb over level
// exchanges and band exchanges.
#include "engine/GAcore.h"
#include "front/Console.h"

void CGAcore::genetic_sort(const CGAunit& input, CGAunit& output)
{
    if (m_stop_request) {
        output = input;
        return;
    }
    CGAunit current = input;
    bool accepted;
    do {
        accepted = false;
        while (sort_level_exchange(current))
            accepted = true;
        while (sort_band_exchange(current))
            accepted = true;
    } while (accepted);
    output = current;
}

// A stop asked for while polishing ends the climb at the build reached so
// far, which is never worse than the one it started from.
bool CGAcore::stop_requested()
{
    poll_time_limit();
    return m_stop_request != STOP_NONE;
}

// Scans the level pairs in order and takes the first exchange that raises the
// score; false when none does.
bool CGAcore::sort_level_exchange(CGAunit& current)
{
    const int first = m_param->m_genom_first;
    const int last = m_param->m_genom_last;
    CGAunit trial;
    for (int i = first; i < last; i++) {
        if (stop_requested())
            return false;
        for (int j = i + 1; j <= last; j++) {
            trial = current;
            trial.genom_modify_swap_element(i, j);
            const int s1 = current.eval(false, nullptr);
            const int s2 = trial.eval(false, nullptr);
            if (s1 < s2) {
                current = trial;
                m_best_score = s2;
                console_printf("[---] sort1 %3d-%3d     update score = %d\n", i, j, s2);
                console_flush();
                return true;
            }
        }
    }
    return false;
}

// The same over pairs of bands of the current build.
bool CGAcore::sort_band_exchange(CGAunit& current)
{
    int count = 0;
    int band_first[BAND_MAX];
    int band_last[BAND_MAX];
    uint32_t band_element[BAND_MAX];
    current.genomband_export(count, band_first, band_last, band_element);
    CGAunit trial;
    for (int a = 0; a < count - 1; a++) {
        if (stop_requested())
            return false;
        for (int b = a + 1; b < count; b++) {
            trial = current;
            trial.genom_modify_swap_band(band_first[a], band_last[a], band_first[b], band_last[b]);
            const int s1 = current.eval(false, nullptr);
            const int s2 = trial.eval(false, nullptr);
            if (s1 < s2) {
                current = trial;
                m_best_score = s2;
                console_printf("[---] sort2 %3d-%3d/%3d update score = %d\n", a, b, count, s2);
                console_flush();
                return true;
            }
        }
    }
    return false;
}
