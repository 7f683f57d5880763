/*
 * Carries the server's connections over Winsock, whose calls count bytes in an int, so lengths are
 * capped and a long send runs in a loop. Winsock must have been started beforehand, as none of
 * these functions calls WSAStartup. Each call works on the handle it is given and keeps nothing
 * for the next, and closing the socket is left to the caller.
 */
#include "platform/Socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

SOCKET handle_of(SocketHandle socket)
{
    return static_cast<SOCKET>(socket);
}

// A plain cast could turn a large size negative. A size of 3221225472 gives 2147483647 first, and
// socket_send then passes the remaining 1073741825.
int chunk(std::size_t size)
{
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

using NameOf = int(WSAAPI*)(SOCKET, sockaddr*, int*);

std::string numeric_address(SocketHandle socket, NameOf name_of, int& port)
{
    sockaddr_storage address{};
    int length = sizeof address;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    port = 0;
    if (name_of(handle_of(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "";
    port = std::atoi(service);
    return host;
}

} // namespace

SocketWait socket_wait(SocketHandle socket, int milliseconds)
{
    WSAPOLLFD entry{handle_of(socket), POLLRDNORM, 0};
    const int ready = WSAPoll(&entry, 1, milliseconds);
    if (ready < 0)
        return SocketWait::failed;
    // Ready also covers a hang-up or an error on the socket; the receive that follows tells which.
    return ready == 0 ? SocketWait::timeout : SocketWait::ready;
}

long socket_receive(SocketHandle socket, char* buffer, std::size_t size)
{
    const int n = recv(handle_of(socket), buffer, chunk(size), 0);
    return n == SOCKET_ERROR ? -1 : n;
}

bool socket_send(SocketHandle socket, const char* data, std::size_t size)
{
    while (size > 0) {
        const int n = send(handle_of(socket), data, chunk(size), 0);
        if (n == SOCKET_ERROR || n == 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool socket_peer_gone(SocketHandle socket)
{
    WSAPOLLFD entry{handle_of(socket), POLLRDNORM, 0};
    if (WSAPoll(&entry, 1, 0) <= 0)
        return false;
    // These flags are reported without having been asked for in the entry.
    if (entry.revents & (POLLERR | POLLHUP | POLLNVAL))
        return true;
    char byte;
    // Winsock has no MSG_DONTWAIT, so this relies on the poll above having found something to
    // read; otherwise the call could block. The peek leaves any data in place for socket_receive.
    return recv(handle_of(socket), &byte, 1, MSG_PEEK) == 0;
}

void socket_end_sending(SocketHandle socket)
{
    // Only the sending half is shut down, so what the peer still sends can be received.
    shutdown(handle_of(socket), SD_SEND);
}

std::string socket_peer_address(SocketHandle socket, int& port)
{
    return numeric_address(socket, getpeername, port);
}

std::string socket_local_address(SocketHandle socket, int& port)
{
    return numeric_address(socket, getsockname, port);
}

// SO_EXCLUSIVEADDRUSE alone: with SO_REUSEADDR, which the HTTP library
// sets by default, Windows would let a second socket bind the port and
// take over its connections.
void socket_bind_exclusively(SocketHandle socket)
{
    const BOOL yes = TRUE;
    setsockopt(handle_of(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
}
