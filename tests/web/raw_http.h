// HTTP by hand on a socket of its own, for what no client library sends
// (malformed requests) and for tests that need no client library.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace varnel_test {

// Sends the request to 127.0.0.1:port; returns the first bytes of the
// answer, or with `whole` everything until the server closes.
inline std::string raw_exchange(int port, const std::string& request, bool whole = false)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(s, request.data(), request.size(), 0) == ssize_t(request.size())) {
        char buffer[4096];
        ssize_t n;
        while ((n = recv(s, buffer, sizeof buffer, 0)) > 0) {
            answer.append(buffer, size_t(n));
            if (!whole)
                break;
        }
    }
    close(s);
    return answer;
}

} // namespace varnel_test
