#include "run/StopPlace.h"

#include <vector>

#include "text/Formatted.h"

namespace {

// The islands of ga_islands where a stop found them: each searching one
// with its trial and the generations it had completed, the others by
// runs of those done or not yet begun.
std::string islands_at_stop(const std::vector<IslandAtStop>& islands, int trials)
{
    std::string text = formatted("島 %d つの探索中:", int(islands.size()));
    const char* separator = " ";
    for (size_t k = 0; k < islands.size();) {
        const IslandAtStop& at = islands[k];
        size_t end = k + 1;
        if (at.state == IslandAtStop::State::searching) {
            text += formatted("%s島%d 試行 %d/%d, %d世代", separator, int(k + 1), at.trial + 1, trials, at.generation);
        } else {
            while (end < islands.size() && islands[end].state == at.state)
                end++;
            const std::string names = end - k == 1 ? formatted("島%d", int(k + 1))
                                                   : formatted("島%d～%d", int(k + 1), int(end));
            text += separator + names + (at.state == IslandAtStop::State::finished ? " 終了" : " 開始前");
        }
        separator = "; ";
        k = end;
    }
    return text;
}

} // namespace

std::string stop_place(const SearchSummary& search, const ValidParam& param)
{
    if (!search.islands_at_stop.empty())
        return islands_at_stop(search.islands_at_stop, param.m_ga_try_time);
    if (param.m_ga_islands > 1)
        return formatted("島 %d つの後の最後の試行, %d世代を終えたところ", param.m_ga_islands, search.stop_generation);
    return formatted("試行 %d/%d, %d世代を終えたところ", search.stop_trial + 1, param.m_ga_try_time,
                     search.stop_generation);
}

