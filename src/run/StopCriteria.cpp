#include "run/StopCriteria.h"

#include "run/TimeLimit.h"

// One line per criterion; the ones made later are asked first.
StopCriteria::StopCriteria(SearchMonitor& front, const ValidParam& settings) : m_front(front)
{
    add<TimeLimit>(settings);
}
