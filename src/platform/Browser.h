// The player's own web browser, asked to open an address: on Windows the
// program the system opens web addresses with; elsewhere xdg-open, which
// asks the desktop for it (and ends at once).  The browser runs on its
// own: the program neither waits for it nor ends it.
#pragma once

// False when no browser could be asked (no desktop, no xdg-open).
bool open_in_browser(const char* address);
