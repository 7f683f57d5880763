/*
 * Saves a log by first finding out what the path names, then choosing a way to write it: a device
 * is written in place, a directory is refused, and anything else goes through a temporary file
 * that is renamed over the target. Both public functions classify the path through existing_at, so
 * the check before a run and the write after it judge alike. An existing file is resolved through
 * its links first, because the rename would otherwise replace the link itself.
 */
#include "platform/FileWrite.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/WideName.h"

namespace {

// A path that cannot be opened for information counts as nothing, whatever the reason.
enum class Existing { nothing, file, directory, device };

// A narrower share mode would make the open fail on a path that another handle already uses for
// reading, writing or deleting.
const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opened without access, for what the path is: also a directory (backup
// semantics) or a device such as NUL.
HANDLE open_for_information(const std::wstring& path)
{
    return CreateFileW(path.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

Existing existing_at(const std::wstring& path)
{
    const HANDLE handle = open_for_information(path);
    if (handle == INVALID_HANDLE_VALUE)
        return Existing::nothing;
    // Device stands unless the handle proves to be a disk file with readable attributes, so a pipe
    // or a console is written in place as well.
    Existing kind = Existing::device;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info))
        kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? Existing::directory : Existing::file;
    CloseHandle(handle);
    return kind;
}

// The file a path ends at once its links are followed; the path itself
// when it names nothing yet.
std::wstring resolved(const std::wstring& path)
{
    const HANDLE handle = open_for_information(path);
    if (handle == INVALID_HANDLE_VALUE)
        return path;
    std::vector<wchar_t> final(32768);
    // Success gives the length without the final null, but a buffer too small gives the size
    // needed; a length not below the buffer's size therefore falls back to the path as it came.
    const DWORD length = GetFinalPathNameByHandleW(handle, final.data(), DWORD(final.size()), FILE_NAME_NORMALIZED);
    CloseHandle(handle);
    return length > 0 && length < final.size() ? std::wstring(final.data(), length) : path;
}

std::wstring directory_of(const std::wstring& path)
{
    std::vector<wchar_t> full(32768);
    const DWORD length = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return L".";
    const std::wstring absolute(full.data(), length);
    const size_t slash = absolute.find_last_of(L"\\/");
    // the root of a drive keeps its backslash: C:\ .
    return slash == std::wstring::npos ? L"." : absolute.substr(0, slash + (slash == 2 ? 1 : 0));
}

bool write_all(HANDLE handle, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a 32-bit count, so larger data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes pieces of 1, 1 and 0.5.
        const DWORD piece = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        // A successful call that wrote nothing counts as failure, or the loop would never end.
        if (!WriteFile(handle, bytes.data() + done, piece, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool write_in_place(const std::wstring& path, const std::string& bytes)
{
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool written = write_all(handle, bytes);
    // CloseHandle stands first so that the handle is closed even when the write failed.
    return CloseHandle(handle) && written;
}

// A new file varnel-XXXXXX.tmp in the target's directory (the target up
// to its last separator, or to the drive's colon): short beside any name
// the directory can hold, however long the target's own is.  The letters
// only make a clash unlikely; CREATE_NEW makes the file new.
HANDLE create_beside(const std::wstring& target, std::wstring& name)
{
    static const wchar_t LETTERS[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    const size_t end = target.find_last_of(L"\\/:");
    const std::wstring directory = end == std::wstring::npos ? L"" : target.substr(0, end + 1);
    unsigned long long seed = GetTickCount64() * 1000003u + GetCurrentProcessId() * 7919u;
    for (int attempt = 0; attempt < 100; attempt++) {
        // Adding the attempt number keeps a seed of zero from repeating itself after a clash.
        seed = (seed ^ (seed >> 31)) * 0x9e3779b97f4a7c15ull + unsigned(attempt);
        name = directory + L"varnel-";
        for (unsigned long long letters = seed, k = 0; k < 6; k++, letters /= 36)
            name += LETTERS[letters % 36];
        name += L".tmp";
        const HANDLE handle =
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name clash is worth another try; an error such as a missing directory would just
        // come back a hundred times.
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return handle;
    }
    return INVALID_HANDLE_VALUE;
}

bool write_beside_and_rename(const std::wstring& target, const std::string& bytes)
{
    std::wstring name;
    const HANDLE handle = create_beside(target, name);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // The flush comes before the rename, so the target's name never passes to data still waiting
    // in the cache.
    const bool written = write_all(handle, bytes) && FlushFileBuffers(handle);
    // The handle shares nothing, so the rename would fail while it is open.
    const bool closed = CloseHandle(handle) != 0;
    if (written && closed &&
        MoveFileExW(name.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(name.c_str());
    return false;
}

} // namespace

WriteProblem check_write_target(const char* path)
{
    const std::wstring wide = wide_name(path);
    switch (existing_at(wide)) {
    case Existing::directory:
        return WriteProblem::is_directory;
    case Existing::nothing:
        // A new file needs only its directory to exist.
        return existing_at(directory_of(wide)) == Existing::directory ? WriteProblem::none
                                                                      : WriteProblem::no_directory;
    default:
        return WriteProblem::none;
    }
}

bool write_whole_file(const char* path, const std::string& bytes)
{
    const std::wstring wide = wide_name(path);
    switch (existing_at(wide)) {
    case Existing::device:
        return write_in_place(wide, bytes);
    case Existing::directory:
        return false;
    case Existing::file:
        return write_beside_and_rename(resolved(wide), bytes);
    default:
        return write_beside_and_rename(wide, bytes);
    }
}
