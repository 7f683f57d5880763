// Whether the console window the program prints into is its own and
// closes when it ends: on Windows, a program started from Explorer (a
// double-click) gets a new console, which no other process holds, and
// everything it printed is gone with it.  A program started from cmd,
// PowerShell or a script shares that one's console, and one whose
// streams are redirected prints into no window.
#pragma once

// True when standard input, output and error are all a console that no
// other process is attached to (never elsewhere: a terminal outlives the
// programs it runs).
bool console_window_closes_at_exit();
