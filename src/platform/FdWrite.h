// POSIX only: every byte of a text written to a file descriptor (a file, a
// terminal), a write interrupted by a signal resumed, a short one
// continued.
#pragma once

#include <string>

// False when a write failed before every byte was written.
bool write_all(int fd, const std::string& bytes);
