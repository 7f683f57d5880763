// Everything the program prints goes through here, so that progress shows
// while a search runs.
#pragma once

void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void console_flush();
