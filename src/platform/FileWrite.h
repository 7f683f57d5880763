// Files a run writes: whole or not at all.  A log is written into a new
// file beside its target (varnel-XXXXXX.tmp, short whatever the target's
// name) and renamed over it only once every byte is on disk, so a full disk or a killed process never leaves half a log, and a
// symbolic link keeps pointing where it did (the file it names is
// replaced).  A target that is no regular file (a device such as
// /dev/null or NUL, a pipe) is written in place.
#pragma once

#include <string>

// Why a path cannot be written, as far as that can be known before writing.
enum class WriteProblem { none, no_directory, is_directory };

WriteProblem check_write_target(const char* path);

// False when any part of the write failed; the target is then as it was
// (or, for a target written in place, holds what could be written).
bool write_whole_file(const char* path, const std::string& bytes);
