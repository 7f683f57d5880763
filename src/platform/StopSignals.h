// Requests from outside to stop the search: Ctrl-C, SIGTERM (what `kill`
// and `timeout` send) and SIGHUP (a closed terminal); on Windows, through
// the console's control handler, Ctrl-C, Ctrl-Break, closing the console
// window and the end of the session.  A request is known by a signal
// number, and a stopped run's exit status is 128 plus that number: SIGINT
// 2 for Ctrl-C, SIGTERM 15, SIGHUP 1; on Windows SIGBREAK 21 for
// Ctrl-Break (the C runtime's number), 1 for a closed console as for a
// closed terminal, 15 for the end of the session.
#pragma once

// While caught, the first request is noted and a second one ends the
// program at once.
void catch_stop_signals();
void release_stop_signals();

// The signal number of the request noted; 0 when none was.
int caught_signal();

// How a message names a request: "Ctrl-C", "SIGTERM", ...
const char* signal_name(int signo);
