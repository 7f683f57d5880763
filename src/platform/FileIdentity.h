// Which file a path or an open stream is, independent of its name: two
// names (a symbolic or hard link, a relative and an absolute path) of one
// file have the same identity.  An export compares its target with the
// files the run read, so that it never replaces one of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

// The identity of the regular file a stream writes to (a standard stream
// redirected to a file); false for a terminal, a pipe or a device.
bool regular_file_identity(std::FILE* stream, FileIdentity& identity);

// The file a path would write: the regular file it names (links
// followed), or, when it names nothing yet, the place a new file takes:
// its directory's identity and its last name (as the system compares
// names: on Windows without case).  Two names of one target (a link, ./a
// and a, a link to the directory) give equal targets.  A path that names
// something else (a device, a pipe, a directory) is written in place and
// collides with nothing.
struct WriteTarget {
    enum class Kind { none, regular, new_file } kind = Kind::none;
    FileIdentity file;       // regular: the file; new_file: its directory
    std::string name;        // new_file: its last name
};

WriteTarget write_target_of(const char* path);

inline bool operator==(const WriteTarget& a, const WriteTarget& b)
{
    return a.kind != WriteTarget::Kind::none && a.kind == b.kind && a.file == b.file && a.name == b.name;
}
