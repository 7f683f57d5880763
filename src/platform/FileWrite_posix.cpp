#include "platform/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/FdWrite.h"

namespace {

std::string directory_of(const std::string& path)
{
    // "logs/a.txt" gives "logs", "a.txt" gives "." and "/a.txt" gives "/".
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string last_name_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path ends at once its links are followed; the path itself
// when it names nothing yet.
std::string resolved(const char* path)
{
    char real[PATH_MAX];
    return realpath(path, real) ? std::string(real) : std::string(path);
}

bool write_in_place(const char* path, const std::string& bytes)
{
    const int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write_all(fd, bytes);
    return close(fd) == 0 && written;
}

// The mode a new file gets from the process's umask, or the one the file
// being replaced has.
mode_t mode_for(const std::string& target)
{
    struct stat st;
    if (stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    // The umask can be read only by setting it, so it is put back at once. With 022, a new file
    // gets 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A new file varnel-XXXXXX.tmp in the directory: short beside any name the
// directory can hold, however long the target's own is.  The letters only
// make a clash unlikely; O_EXCL makes the file new.
int create_temporary(int directory, std::string& name)
{
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    uint64_t(getpid()) << 32;
    for (int attempt = 0; attempt < 100; attempt++) {
        seed = (seed ^ (seed >> 31)) * 0x9e3779b97f4a7c15ull + uint64_t(attempt);
        name = "varnel-";
        for (uint64_t letters = seed, k = 0; k < 6; k++, letters /= 36)
            name += LETTERS[letters % 36];
        name += ".tmp";
        const int fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool write_into(int directory, const std::string& target, const std::string& bytes)
{
    std::string name;
    const int fd = create_temporary(directory, name);
    if (fd < 0)
        return false;
    const bool written = fchmod(fd, mode_for(target)) == 0 && write_all(fd, bytes) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (written && closed && renameat(directory, name.c_str(), directory, last_name_of(target).c_str()) == 0)
        return true;
    unlinkat(directory, name.c_str(), 0);
    return false;
}

bool write_beside_and_rename(const std::string& target, const std::string& bytes)
{
    const int directory = open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return false;
    const bool written = write_into(directory, target, bytes);
    close(directory);
    return written;
}

} // namespace

WriteProblem check_write_target(const char* path)
{
    struct stat st;
    if (stat(path, &st) == 0)
        return S_ISDIR(st.st_mode) ? WriteProblem::is_directory : WriteProblem::none;
    const std::string directory = directory_of(resolved(path));
    if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return WriteProblem::no_directory;
    return WriteProblem::none;
}

bool write_whole_file(const char* path, const std::string& bytes)
{
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode))
        return !S_ISDIR(st.st_mode) && write_in_place(path, bytes);
    return write_beside_and_rename(resolved(path), bytes);
}
