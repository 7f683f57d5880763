#include "platform/FileName.h"

#include <cwchar>
#include <cwctype>
#include <initializer_list>

#include "platform/WideName.h"

namespace {

const wchar_t RESERVED_CHARACTERS[] = L"<>:\"|?*";

bool is_separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// A device's name: the part before the first dot, without the blanks
// that end it, in any case.
bool is_device_name(const std::wstring& component)
{
    std::wstring stem = component.substr(0, component.find(L'.'));
    stem.erase(stem.find_last_not_of(L' ') + 1);
    for (wchar_t& c : stem)
        c = wchar_t(std::towupper(c));
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (stem == device)
            return true;
    }
    const bool numbered = stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0);
    return numbered && stem[3] >= L'0' && stem[3] <= L'9';
}

NameCheck check_component(const std::wstring& component)
{
    for (const wchar_t c : component) {
        if (c < 0x20 || std::wcschr(RESERVED_CHARACTERS, c))
            return NameCheck{NameProblem::reserved_character, utf8_of_wide(&c, 1)};
    }
    if (is_device_name(component))
        return NameCheck{NameProblem::device_name, utf8_of_wide(component.data(), component.size())};
    return NameCheck{};
}

// Where the names begin: after a drive (C:) or the \\server\share of a
// network path.
size_t first_component(const std::wstring& path)
{
    if (path.size() >= 2 && path[1] == L':' && std::iswalpha(path[0]))
        return 2;
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        size_t at = 2;
        for (int part = 0; part < 2 && at < path.size(); part++) {
            while (at < path.size() && !is_separator(path[at]))
                at++;
            at += at < path.size();
        }
        return at;
    }
    return 0;
}

} // namespace

NameCheck check_file_name(const char* path)
{
    if (!spells_characters(path))
        return NameCheck{NameProblem::no_characters, std::string()};
    const std::wstring wide = wide_name(path);
    // \\?\ hands the rest to the file system as it is: no device names,
    // nothing to check.
    if (wide.compare(0, 4, L"\\\\?\\") == 0)
        return NameCheck{};
    size_t at = first_component(wide);
    while (at < wide.size()) {
        size_t end = at;
        while (end < wide.size() && !is_separator(wide[end]))
            end++;
        const NameCheck check = check_component(wide.substr(at, end - at));
        if (check.problem != NameProblem::none)
            return check;
        at = end + 1;
    }
    return NameCheck{};
}
