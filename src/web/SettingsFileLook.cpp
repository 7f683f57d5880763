#include "web/SettingsFileLook.h"

#include <algorithm>

#include "config/KeyTable.h"
#include "config/LogDetection.h"
#include "text/Encoding.h"

namespace {

// The first bytes of the files a player most likely chooses by mistake.
struct Signature {
    size_t at;
    const char* bytes;
    size_t size;
    const char* what;
};

const Signature SIGNATURES[] = {
    {0, "\x89PNG\r\n\x1a\n", 8, "PNG の画像"},
    {0, "\xff\xd8\xff", 3, "JPEG の画像"},
    {0, "GIF87a", 6, "GIF の画像"},
    {0, "GIF89a", 6, "GIF の画像"},
    {8, "WEBP", 4, "WebP の画像"},
    {0, "II*\0", 4, "TIFF の画像"},
    {0, "MM\0*", 4, "TIFF の画像"},
    {4, "ftypheic", 8, "HEIC の画像"},
    {4, "ftypavif", 8, "AVIF の画像"},
    {0, "%PDF-", 5, "PDF の文書"},
    {0, "PK\x03\x04", 4, "ZIP の圧縮ファイル (Office の文書も ZIP です)"},
    {0, "\x1f\x8b", 2, "gzip の圧縮ファイル"},
    {0, "7z\xbc\xaf\x27\x1c", 6, "7z の圧縮ファイル"},
    {0, "Rar!\x1a\x07", 6, "RAR の圧縮ファイル"},
};

// A BMP begins with "BM", its size and four reserved zero bytes.
bool is_bmp(const std::string& bytes)
{
    return bytes.size() >= 14 && bytes.compare(0, 2, "BM") == 0 && bytes.compare(6, 4, std::string(4, '\0')) == 0;
}

const char* signature_of(const std::string& bytes)
{
    if (is_bmp(bytes))
        return "BMP の画像";
    for (const Signature& s : SIGNATURES) {
        if (bytes.size() >= s.at + s.size && bytes.compare(s.at, s.size, s.bytes, s.size) == 0)
            return s.what;
    }
    return nullptr;
}

struct Lines {
    int read = 0;     // lines that are neither blank nor comments
    int setting = 0;  // lines whose first word is a key of the key table
};

// The lines as the settings reader takes them apart: a comment begins
// with '#', the key is the first word.
Lines lines_of(const std::string& text)
{
    Lines lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t first = line.find_first_not_of(" \t\r\f\v");
        if (first == std::string::npos || line[0] == '#')
            continue;
        lines.read++;
        const size_t last = line.find_first_of(" \t\r\f\v", first);
        if (find_setting_key(line.substr(first, last - first)))
            lines.setting++;
    }
    return lines;
}

SettingsFileLook not_settings(std::string what, const LogFormat* log = nullptr)
{
    return SettingsFileLook{false, std::move(what), log};
}

} // namespace

SettingsFileLook look_of_settings_file(const std::string& bytes)
{
    if (const char* what = signature_of(bytes))
        return not_settings(what);
    std::string text = bytes;
    utf8_input_to_sjis(text);
    if (text.find('\0') != std::string::npos)
        return not_settings("文字のファイルではないもの");
    const Lines lines = lines_of(text);
    if (lines.setting > 0 || lines.read == 0)
        return SettingsFileLook{};
    if (const LogFormat* format = detect_log_format(bytes))
        return not_settings(format->title + " 形式の育成ログ", format);
    return not_settings("設定のキーがひとつもない文字のファイル");
}
