// The connections of the page's server on the system's sockets.  The HTTP
// library makes the sockets, binds and accepts; the server reads and
// writes its connections through these, with bounds of its own on what it
// reads and how long it waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A socket as the system numbers it (a descriptor, or a Windows SOCKET).
using SocketHandle = std::uintptr_t;

enum class SocketWait { ready, timeout, failed };

// Waits at most `milliseconds` for something to receive (or for the
// connection's end, which receiving then tells).
SocketWait socket_wait(SocketHandle socket, int milliseconds);
// Receives what has arrived, at most `size` bytes: the count, 0 once the
// peer has ended the connection, -1 on an error.
long socket_receive(SocketHandle socket, char* buffer, std::size_t size);
// Sends all the bytes; false when they could not all be sent (the
// connection failed, or the send timed out).
bool socket_send(SocketHandle socket, const char* data, std::size_t size);
// True once the peer has closed the connection or it has failed; does not
// wait.
bool socket_peer_gone(SocketHandle socket);
// Sends nothing more: the peer reads the end of what was sent.
void socket_end_sending(SocketHandle socket);
// The numeric address and the port of the connection's peer, or of its own
// end; "" and 0 when the system does not tell them.
std::string socket_peer_address(SocketHandle socket, int& port);
std::string socket_local_address(SocketHandle socket, int& port);
// For a socket about to be bound: while it is bound, no other socket can
// bind its address (and so no second server can take its connections).
void socket_bind_exclusively(SocketHandle socket);
