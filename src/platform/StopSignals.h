// Requests from outside to stop the search: Ctrl-C, SIGTERM (what `kill`
// and `timeout` send) and SIGHUP (a closed terminal); on Windows, through
// the console's control handler, Ctrl-C, Ctrl-Break, closing the console
// window and the end of the session.  A request is known by a signal
// number, and a stopped run's exit status is 128 plus that number: SIGINT
// 2 for Ctrl-C, SIGTERM 15, SIGHUP 1; on Windows SIGBREAK 21 for
// Ctrl-Break (the C runtime's number), 1 for a closed console as for a
// closed terminal, 15 for the end of the session.
#pragma once

#include <string>

// While caught, the first request is noted; more requests within
// STOP_REPEAT_MS of it are the same request (a key pressed twice, a
// script that signals twice) and change nothing, so that the run still
// prints its report and writes its exports.  A request after that ends
// the program at once, after `abort_message` (bytes as standard error
// takes them) is written on standard error.
constexpr int STOP_REPEAT_MS = 2000;
void catch_stop_signals(const std::string& abort_message = "");
void release_stop_signals();

// The signal number of the request noted; 0 when none was.
int caught_signal();

// How a message names a request: "Ctrl-C", "SIGTERM", ...
const char* signal_name(int signo);
