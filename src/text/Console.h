// Everything the program prints goes through here, so that progress shows
// while a search runs and the output can be printed in the encoding the
// player asked for.
#pragma once

#include "text/Encoding.h"

void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console_flush();

// The output encoding is a setting, known only once the settings are read,
// yet the banner comes first: while held, output is kept back; releasing
// prints what was kept in the given encoding, and everything after it too.
void console_hold();
void console_release(OutputEncoding encoding);
