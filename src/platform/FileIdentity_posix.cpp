/*
 * Tells files apart by the device and inode that stat or fstat reports, so links lead to the file
 * itself. A write target that cannot be found is described by its directory's identity and its
 * last name instead.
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

bool regular_file_identity(std::FILE* stream, FileIdentity& identity)
{
    struct stat st;
    if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    identity = identity_of_stat(st);
    return true;
}

WriteTarget write_target_of(const char* path)
{
    WriteTarget target;
    struct stat st;
    if (stat(path, &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            target.kind = WriteTarget::Kind::regular;
            target.file = identity_of_stat(st);
        }
        // A directory, pipe or device leaves here with Kind::none, which equals no target, not
        // even itself.
        return target;
    }
    const std::string whole = path;
    const size_t slash = whole.find_last_of('/');
    // "log.txt" gives ".", "/log.txt" gives "/" and "out/log.txt" gives "out". The root needs its
    // own case because cutting at slash 0 would leave an empty path.
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
    if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return target;
    target.kind = WriteTarget::Kind::new_file;
    target.file = identity_of_stat(st);
    target.name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    return target;
}
