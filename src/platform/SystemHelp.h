// What --help says that differs from system to system: the requests that
// stop a search and the exit statuses they give (as the system's shell
// shows them: cmd shows 255 as -1), and where the keys are described (the
// package for Windows holds README.txt, the sources README.md).
#pragma once

// The end of --help, from the stop requests on.
const char* system_help();
