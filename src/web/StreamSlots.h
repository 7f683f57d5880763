// The event streams open at once.  A stream holds a thread of the server
// for as long as its page follows a search, so streams are few, in all and
// per client, and the server's other threads stay free to answer the page
// (and its Stop).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

class StreamSlots {
public:
    static constexpr int IN_ALL = 8;
    static constexpr int PER_CLIENT = 4;

    // A slot for a stream to `client` (its address), given back when the
    // last copy of it goes; null when the streams open already reach a
    // limit.  The slots must not outlive this.
    std::shared_ptr<void> take(const std::string& client);

private:
    struct Slot;
    std::mutex m_mutex;
    int m_open = 0;
    std::map<std::string, int> m_by_client;

    void give_back(const std::string& client);
};
