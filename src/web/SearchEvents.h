// The event stream of one search, as server-sent events: every frame is
// kept, so that a page that connects late, or again after a dropped
// connection (its Last-Event-ID), gets the whole story of the search.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class SearchEvents {
public:
    // Frames beyond this are dropped (the final one is always kept), so
    // that a search of millions of generations cannot fill the memory.
    static constexpr size_t MAX_FRAMES = 100000;

    // Adds the frame "id: N / event: EVENT / data: DATA"; data is one line
    // of JSON.
    void add(const char* event, const std::string& data);
    // Adds the last frame: the stream ends after it.
    void finish(const char* event, const std::string& data);
    // Ends every wait at once and every stream after its frames so far:
    // the server is closing.
    void shut();

    // Waits at most `wait` for frames after the first `seen`, appends them
    // to `out` and counts them into `seen`.  False once the stream has
    // ended and every frame was read.
    bool next(size_t& seen, std::string& out, std::chrono::milliseconds wait);

private:
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::vector<std::string> m_frames;
    bool m_ended = false;

    void append(const char* event, const std::string& data);
};
