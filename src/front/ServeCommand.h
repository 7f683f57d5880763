// varnel --serve [PORT] [--open]: the page in the browser, served until
// Ctrl-C or SIGTERM.
#pragma once

// Serves the page at 127.0.0.1:PORT (0: a free port), prints the address
// to open (and with open_page has the player's browser open it) and runs
// until a stop signal; returns the exit status (128 plus the signal, or 1
// when the port cannot be had).
int serve_pages(int port, bool open_page);

// The port an argument names: 0..65535 in decimal digits; -1 for anything
// else.
int parse_port(const char* text);
