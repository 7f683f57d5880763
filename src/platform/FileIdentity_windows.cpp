#include "platform/FileIdentity.h"

#include <io.h>
#include <windows.h>

#include "platform/WideName.h"

namespace {

// The volume's serial number and the file's index on it.
bool identity_of_handle(HANDLE handle, FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return false;
    identity.device = info.dwVolumeSerialNumber;
    identity.file = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return true;
}

} // namespace

bool identity_of(std::FILE* stream, FileIdentity& identity)
{
    return identity_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), identity);
}

bool identity_of_path(const char* path, FileIdentity& identity)
{
    // No access asked: the file's information only, also of a directory.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE handle =
        CreateFileW(wide_name(path).c_str(), 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool known = identity_of_handle(handle, identity);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return known;
}
