// HTTP by hand on a socket of its own, for what no client library sends
// (malformed requests, bodies in chunks, heads that never end, bytes that
// trickle) and for tests that need no client library.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace varnel_test {

// A connection to 127.0.0.1:port, from the loopback address `from`.  Every
// send and receive gives up after `timeout_seconds`, a guard against a
// hang, not a measure of time.
class RawConnection {
public:
    explicit RawConnection(int port, int timeout_seconds = 30, const char* from = "127.0.0.1")
        : m_socket(socket(AF_INET, SOCK_STREAM, 0))
    {
        const timeval timeout{timeout_seconds, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, from, &address.sin_addr);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { close(m_socket); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }

    // False once the bytes cannot all be sent (the server closed, or the
    // timeout).
    bool send_text(const std::string& bytes)
    {
        size_t sent = 0;
        while (m_connected && sent < bytes.size()) {
            const ssize_t n = send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return m_connected;
    }

    // Whether the server has sent something (or closed), without waiting.
    bool answered() const
    {
        pollfd entry{m_socket, POLLIN, 0};
        return poll(&entry, 1, 0) > 0;
    }

    // What arrives until `until` is in it, the server closes, or the
    // timeout; "" for everything until the server closes.
    std::string receive(const std::string& until = "")
    {
        char buffer[4096];
        ssize_t n;
        while ((until.empty() || m_answer.find(until) == std::string::npos) &&
               (n = recv(m_socket, buffer, sizeof buffer, 0)) > 0)
            m_answer.append(buffer, size_t(n));
        return m_answer;
    }

private:
    int m_socket;
    bool m_connected = false;
    std::string m_answer;
};

// Sends the request to 127.0.0.1:port; returns the first bytes of the
// answer, or with `whole` everything until the server closes.
inline std::string raw_exchange(int port, const std::string& request, bool whole = false)
{
    RawConnection connection(port);
    if (!connection.send_text(request))
        return "";
    return connection.receive(whole ? "" : "\r\n");
}

} // namespace varnel_test
