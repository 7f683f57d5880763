// Which file a path or an open stream is, independent of its name: two
// names (a symbolic or hard link, a relative and an absolute path) of one
// file have the same identity.  An export compares its target with the
// files the run read, so that it never replaces one of them.
#pragma once

#include <cstdint>
#include <cstdio>

struct FileIdentity {
    uint64_t device = 0;
    uint64_t file = 0;
};

inline bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.file == b.file;
}

// The identity of the file the stream reads or writes (device and inode;
// on Windows the volume's serial number and the file's index).
bool identity_of(std::FILE* stream, FileIdentity& identity);
// The identity of the file a path names, following links; false when the
// path names nothing.
bool identity_of_path(const char* path, FileIdentity& identity);
