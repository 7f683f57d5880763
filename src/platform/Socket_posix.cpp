/*
 * Turns the server's waits, reads and writes into poll, recv and send calls on the descriptor held
 * in a SocketHandle, and reduces their outcomes to a few plain results. Interrupted reads and
 * writes are started again, while an interrupted wait is reported as a timeout. No state is kept
 * between calls and the socket is not closed here, so its lifetime stays with the caller.
 */
#include "platform/Socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>

namespace {

int descriptor(SocketHandle socket)
{
    return static_cast<int>(socket);
}

using NameOf = int (*)(int, sockaddr*, socklen_t*);

std::string numeric_address(SocketHandle socket, NameOf name_of, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    // Cleared before anything can fail, so an empty address comes with port 0.
    port = 0;
    if (name_of(descriptor(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "";
    port = std::atoi(service);
    return host;
}

} // namespace

SocketWait socket_wait(SocketHandle socket, int milliseconds)
{
    pollfd entry{descriptor(socket), POLLIN, 0};
    const int ready = poll(&entry, 1, milliseconds);
    // A signal can end the wait early, so a timeout may be reported before the milliseconds have
    // passed.
    if (ready < 0)
        return errno == EINTR ? SocketWait::timeout : SocketWait::failed;
    return ready == 0 ? SocketWait::timeout : SocketWait::ready;
}

long socket_receive(SocketHandle socket, char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = recv(descriptor(socket), buffer, size, 0);
        if (n >= 0 || errno != EINTR)
            return n < 0 ? -1 : static_cast<long>(n);
    }
}

bool socket_send(SocketHandle socket, const char* data, std::size_t size)
{
    while (size > 0) {
        // Without MSG_NOSIGNAL, sending on a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t n = send(descriptor(socket), data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // The system may take only a part: if 600 of 1000 bytes went, the next round sends the
        // other 400.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool socket_peer_gone(SocketHandle socket)
{
    pollfd entry{descriptor(socket), POLLIN, 0};
    if (poll(&entry, 1, 0) <= 0)
        return false;
    if (entry.revents & (POLLERR | POLLHUP | POLLNVAL))
        return true;
    char byte;
    // Peeking leaves the byte for socket_receive. Unread data gives 1 and so counts as a peer
    // still there, even if its end follows; only 0 marks the end.
    return recv(descriptor(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void socket_end_sending(SocketHandle socket)
{
    shutdown(descriptor(socket), SHUT_WR);
}

std::string socket_peer_address(SocketHandle socket, int& port)
{
    return numeric_address(socket, getpeername, port);
}

std::string socket_local_address(SocketHandle socket, int& port)
{
    return numeric_address(socket, getsockname, port);
}

// SO_REUSEADDR only: the port can be bound again at once after a server
// ended (its connections waiting out TIME_WAIT), but never while another
// socket listens on it, as SO_REUSEPORT would allow.
void socket_bind_exclusively(SocketHandle socket)
{
    const int yes = 1;
    setsockopt(descriptor(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}
