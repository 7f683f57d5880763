/*
 * Hands the address to the Windows shell.
 */
#include "platform/Browser.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/WideName.h"

bool open_in_browser(const char* address)
{
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", wide_name(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Not a real handle: values up to 32 report failure.
    return reinterpret_cast<INT_PTR>(result) > 32;
}
