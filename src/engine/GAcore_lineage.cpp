// Results carried from one generation to the next.
#include "engine/GAcore_lineage.h"

#include <algorithm>
#include <iterator>

namespace {

void copy_results(const CGAunit& from, CGAunit& to)
{
    std::copy(std::begin(from.m_stat), std::end(from.m_stat), to.m_stat);
    to.m_hp = from.m_hp;
    to.m_mp = from.m_mp;
    to.m_point = from.m_point;
    to.m_score = from.m_score;
    to.m_evaluated = from.m_evaluated;
}

} // namespace

void Lineage::start(const CGAunit* population, int total)
{
    m_bred_from.reset(total);
    m_bred_from.index_all(population, total);
    m_same.assign(size_t(total), -1);
    m_next_same.assign(size_t(total), -1);
    m_parents = nullptr;
    m_trusted = true;
}

void Lineage::begin_breeding(const CGAunit* population)
{
    m_breeding = population;
    m_children.reset(int(m_same.size()));
}

bool Lineage::offer(int& count, CGAunit* next, const CGAunit& child)
{
    const uint64_t hash = genome_hash(child);
    if (!m_children.add_unique(count, next, child, hash))
        return false;
    m_next_same[size_t(count - 1)] = m_bred_from.find(m_breeding, child, hash);
    return true;
}

void Lineage::advance()
{
    std::swap(m_bred_from, m_children);
    std::swap(m_same, m_next_same);
    m_parents = m_breeding;
}

// Every build of the generation bred from was evaluated, so its results
// are those of its genome.
int Lineage::evaluate(CGAunit* current, int i, bool full)
{
    CGAunit& unit = current[i];
    const int same = m_same[size_t(i)];
    if (!full && !unit.m_evaluated && same >= 0 && m_trusted)
        copy_results(m_parents[same], unit);
    return unit.eval(full, nullptr);
}
