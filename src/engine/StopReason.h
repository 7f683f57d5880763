// Why a search stopped before its end.  Each reason has one name: the one
// the plan document's "stopped_by" gives, the page's tables send and
// docs/json.md lists.  A reason added here without its name does not
// compile; whoever tells a reason (the console, the report page, the
// planner's page) says each one, and their tests go through all of them.
#pragma once

#include <string>

enum class StopReason {
    none,        // the search ran to its end
    interrupt,   // the player asked for it (Ctrl-C, SIGTERM, SIGHUP, the page's Stop)
    time_limit,  // ga_time_limit ran out
    stalled,     // breeding found no new child for a long run of draws
};

// The name of a reason; none, and a number that is no reason, have none.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr const char* stop_reason_name(StopReason reason)
{
    switch (reason) {
    case StopReason::none:
        return nullptr;
    case StopReason::interrupt:
        return "interrupt";
    case StopReason::time_limit:
        return "time_limit";
    case StopReason::stalled:
        return "stalled";
    }
    return nullptr;
}
#pragma GCC diagnostic pop

// The reasons are numbered from none on without a gap: the first number
// after none without a name is one past the last reason.
constexpr int stop_reason_end()
{
    int end = 1;
    while (stop_reason_name(StopReason(end)) != nullptr)
        end++;
    return end;
}

// Every reason to stop, none left out, in order.
template <class Visit>
void for_each_stop_reason(Visit visit)
{
    for (int reason = 1; reason < stop_reason_end(); reason++)
        visit(StopReason(reason));
}

// The reason of a name; none for any other text.
inline StopReason stop_reason_named(const std::string& name)
{
    StopReason found = StopReason::none;
    for_each_stop_reason([&](StopReason reason) {
        if (name == stop_reason_name(reason))
            found = reason;
    });
    return found;
}
