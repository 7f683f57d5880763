// The names the page's downloads are saved under: the character, the level
// and what the file holds, "ルシアン-Lv120-計画.html", so that the files of
// several plans kept side by side tell which is which.
#pragma once

#include <string>

// character: UTF-8.  kind: what the file holds with its extension, in the
// program's Shift_JIS ("計画.html").  The name is UTF-8.
std::string download_name(const std::string& character, int level, const std::string& kind);

// The Content-Disposition of a download saved under `name` (UTF-8): the
// name encoded for every browser (RFC 6266), with a plain ASCII one beside
// it for any that does not read the encoded one.
std::string attachment_header(const std::string& name);
