/*
 * Reads device and inode with fstat for a stream and stat for a path, through one helper so the
 * results can be compared. On failure the caller's identity is left unchanged.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

namespace {

FileIdentity identity_of_stat(const struct stat& st)
{
    FileIdentity identity;
    identity.device = uint64_t(st.st_dev);
    identity.file = uint64_t(st.st_ino);
    return identity;
}

} // namespace

bool identity_of(std::FILE* stream, FileIdentity& identity)
{
    struct stat st;
    if (fstat(fileno(stream), &st) != 0)
        return false;
    identity = identity_of_stat(st);
    return true;
}

bool identity_of_path(const char* path, FileIdentity& identity)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return false;
    identity = identity_of_stat(st);
    return true;
}
