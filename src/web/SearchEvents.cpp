/*
 * Keeps a search's frames in order under one mutex and wakes waiting readers when one is added or
 * the stream ends. Each reader brings its own count of frames seen.
 */
#include "web/SearchEvents.h"

void SearchEvents::append(const char* event, const std::string& data)
{
    // The id counts the frames up to this one, so a reader passing 5 as seen resumes with the
    // sixth.
    m_frames.push_back("id: " + std::to_string(m_frames.size() + 1) + "\nevent: " + event + "\ndata: " + data +
                       "\n\n");
}

void SearchEvents::add(const char* event, const std::string& data)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // One place stays free for finish(): at 99999 frames add() drops, and the last frame can
        // still be number 100000.
        if (m_ended || m_frames.size() >= MAX_FRAMES - 1)
            return;
        append(event, data);
    }
    m_added.notify_all();
}

void SearchEvents::finish(const char* event, const std::string& data)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_ended)
            return;
        append(event, data);
        m_ended = true;
    }
    m_added.notify_all();
}

void SearchEvents::shut()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    m_added.notify_all();
}

bool SearchEvents::next(size_t& seen, std::string& out, std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_added.wait_for(lock, wait, [&] { return m_ended || m_frames.size() > seen; });
    if (m_frames.size() <= seen)
        return !m_ended;
    for (; seen < m_frames.size(); seen++)
        out += m_frames[seen];
    return true;
}
