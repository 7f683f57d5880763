/*
 * Identifies files through open handles: a stream's own handle is borrowed, while a path is opened
 * just to be asked and closed again. A write target is first tried as an existing file, then as a
 * new name in an existing directory.
 */
#include "platform/FileIdentity.h"

#include <io.h>
#include <windows.h>

#include <vector>

#include "platform/WideName.h"

namespace {

// The volume's serial number and the file's index on it.
bool identity_of_handle(HANDLE handle, FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return false;
    identity.device = info.dwVolumeSerialNumber;
    // The index comes in two 32-bit halves; the high one is widened before the shift so that its
    // bits are kept.
    identity.file = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return true;
}

// A file on a disk that is no directory.
bool is_regular(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// No access asked: the file's information only, also of a directory.
HANDLE open_for_information(const std::wstring& path)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory, which the new-file
    // case needs.
    return CreateFileW(path.c_str(), 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool identity_at(const std::wstring& path, FileIdentity& identity)
{
    const HANDLE handle = open_for_information(path);
    const bool known = identity_of_handle(handle, identity);
    // A failed open reaches this point too, and there is then no handle to close.
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return known;
}

} // namespace

bool identity_of(std::FILE* stream, FileIdentity& identity)
{
    return identity_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), identity);
}

bool identity_of_path(const char* path, FileIdentity& identity)
{
    return identity_at(wide_name(path), identity);
}

bool regular_file_identity(std::FILE* stream, FileIdentity& identity)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    // The handle belongs to the stream, so it is not closed here.
    return handle != INVALID_HANDLE_VALUE && is_regular(handle) && identity_of_handle(handle, identity);
}

// Windows compares names without case: the name is kept in upper case.
WriteTarget write_target_of(const char* path)
{
    WriteTarget target;
    const std::wstring wide = wide_name(path);
    const HANDLE handle = open_for_information(wide);
    if (handle != INVALID_HANDLE_VALUE) {
        if (is_regular(handle) && identity_of_handle(handle, target.file))
            target.kind = WriteTarget::Kind::regular;
        // Closed on both outcomes; something that exists but is no regular file keeps Kind::none.
        CloseHandle(handle);
        return target;
    }
    std::vector<wchar_t> full(32768);
    wchar_t* name = nullptr;
    const DWORD length = GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), &name);
    if (length == 0 || length >= full.size() || !name || !identity_at(std::wstring(full.data(), name), target.file))
        return target;
    std::wstring last(name);
    // This mapping keeps the length, so last can take the result at its own size.
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name, int(last.size()), &last[0], int(last.size()), nullptr,
                  nullptr, 0);
    target.kind = WriteTarget::Kind::new_file;
    target.name = utf8_of_wide(last.data(), last.size());
    return target;
}
