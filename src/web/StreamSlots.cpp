#include "web/StreamSlots.h"

struct StreamSlots::Slot {
    StreamSlots& slots;
    const std::string client;
    bool counted = false;
    ~Slot()
    {
        if (counted)
            slots.give_back(client);
    }
};

// The slot is made before the count is taken, so that nothing is counted
// that no slot gives back.
std::shared_ptr<void> StreamSlots::take(const std::string& client)
{
    const std::shared_ptr<Slot> slot(new Slot{*this, client});
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_by_client.find(client);
    if (m_open >= IN_ALL || (found != m_by_client.end() && found->second >= PER_CLIENT))
        return nullptr;
    m_by_client[client]++;
    m_open++;
    slot->counted = true;
    return slot;
}

void StreamSlots::give_back(const std::string& client)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open--;
    if (--m_by_client[client] == 0)
        m_by_client.erase(client);
}
