#include "platform/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/FdWrite.h"

namespace {

std::string directory_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool write_beside_and_rename(const std::string& target, const std::string& bytes)
{
    std::string pattern = target + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    const bool written = fchmod(fd, mode_for(target)) == 0 && write_all(fd, bytes) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (written && closed && rename(name.data(), target.c_str()) == 0)
        return true;
    unlink(name.data());
    return false;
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
