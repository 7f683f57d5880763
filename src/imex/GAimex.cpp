#include "imex/GAimex.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileOpen.h"
#include "text/Console.h"
#include "text/Encoding.h"

LogImport GAimex::import_log(CGAparam& param, CGAunit& unit, char* text)
{
    int band_count = 0;
    int band_first[BAND_MAX];
    int band_last[BAND_MAX];
    uint32_t band_element[BAND_MAX];
    m_named_style = false;
    imex_log2vec(param, band_count, band_first, band_last, band_element, text);
    _fix_stat(param);
    unit.genomband_import(band_count, band_first, band_last, band_element);
    LogImport found;
    found.opened = true;
    found.bands = band_count;
    found.named_style = m_named_style;
    for (int i = 0; i < band_count; i++) {
        found.first_level = i == 0 ? band_first[i] : std::min(found.first_level, band_first[i]);
        found.last_level = std::max(found.last_level, band_last[i]);
        for (int level = std::max(band_first[i], 0); level <= std::min(band_last[i], LEVEL_NUM - 1); level++)
            found.named.set(size_t(level));
    }
    return found;
}

void GAimex::_read_style(CGAparam& param, const char* composite)
{
    param.m_style = param.str2idx(composite);
    param.m_chara = param.m_style / 3;
    m_named_style = m_named_style || param.idx2str_style(param.m_style, false) == composite ||
                    param.idx2str_style(param.m_style, true) == composite;
}

void GAimex::export_log(const LogSource& source, char* text)
{
    int band_count = 0;
    int band_first[BAND_MAX];
    int band_last[BAND_MAX];
    uint32_t band_element[BAND_MAX];
    source.plan.unit.genomband_export(source.param, band_count, band_first, band_last, band_element);
    text[0] = '\0';
    imex_vec2log(source, band_count, band_first, band_last, band_element, text);
}

// A stat a log reports above 5 becomes a target; anything lower would only
// pull the search towards a stat the plan never cared about.
void GAimex::_fix_stat(CGAparam& param)
{
    for (int s = 0; s < STAT_NUM; ++s) {
        if (param.m_stat_min[s] > 5) {
            param.m_stat_max[s] = 255;
            param.m_stat_wei[s] = 1;
        } else {
            param.m_stat_min[s] = 0;
            param.m_stat_max[s] = 0;
            param.m_stat_wei[s] = 0;
        }
    }
}

// Appends one formatted line and its line feed.  The line is cut at
// LINE_SIZE - 1 bytes and the whole text never grows past LOG_SIZE bytes
// with its zero byte: whatever does not fit is dropped.
void GAimex::_strcat(char* text, const char* format, ...)
{
    char line[LINE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);

    const void* end = std::memchr(text, '\0', LOG_SIZE);
    if (end == nullptr) {
        return;
    }
    size_t used = size_t(static_cast<const char*>(end) - text);
    size_t room = size_t(LOG_SIZE) - 1 - used;
    size_t length = std::strlen(line);
    size_t copied = length < room ? length : room;
    std::memcpy(text + used, line, copied);
    used += copied;
    if (copied < room) {
        text[used++] = '\n';
    }
    text[used] = '\0';
}

std::string GAimex::_final_stats(const CGAunit& unit, bool lettered)
{
    std::string joined;
    char group[32];
    for (int s = 0; s < STAT_NUM; ++s) {
        const TWlvupManual& stat = g_tw_lvup_manual[s];
        const int whole = unit.m_stat[s] / 100;
        if (lettered)
            std::snprintf(group, sizeof group, ",%s%d", stat.abbr, whole);
        else
            std::snprintf(group, sizeof group, " %s %d", stat.name, whole);
        joined += group;
    }
    return joined;
}

static bool is_line_end(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

// Reads the next non-empty line.  A line longer than LINE_SIZE - 1 bytes
// keeps its first LINE_SIZE - 1 bytes; the rest of it is skipped.
int GAimex::_sgets(char*& cursor, char* line)
{
    while (*cursor == '\r' || *cursor == '\n') {
        ++cursor;
    }
    if (*cursor == '\0') {
        return 0;
    }
    int length = 0;
    while (!is_line_end(*cursor)) {
        if (length < LINE_SIZE - 1) {
            line[length++] = *cursor;
        }
        ++cursor;
    }
    line[length] = '\0';
    return 1;
}

// The line is at most LINE_SIZE - 1 bytes, so no word can overrun its
// buffer.  A blank-only line scans as EOF, which counts as no word.
bool GAimex::_read_line(char*& cursor, LogLine& line)
{
    if (_sgets(cursor, line.line) == 0) {
        return false;
    }
    for (char* p = line.line; *p != '\0'; ++p) {
        if (*p == ',') {
            *p = ' ';
        }
    }
    int n = std::sscanf(line.line, "%s %s %s %s", line.w[0], line.w[1], line.w[2], line.w[3]);
    line.n = n == EOF ? 0 : n;
    return true;
}

// Every reader appends its bands here, so that only bands the genome can
// hold get through: a skill line and a stat the game knows, levels inside
// the genome, and no more bands than the list has room for.
void GAimex::_append_band(int& band_count, int* band_first, int* band_last, uint32_t* band_element, int first,
                          int last, int xien, int stat)
{
    if (band_count >= BAND_MAX) {
        return;
    }
    if (xien < 0 || xien >= XIEN_NUM || stat < 0 || stat >= STAT_NUM) {
        return;
    }
    if (first < 0 || first >= LEVEL_NUM || last < 0 || last >= LEVEL_NUM) {
        return;
    }
    band_first[band_count] = first;
    band_last[band_count] = last;
    band_element[band_count] = make_element(xien, stat);
    ++band_count;
}

void GAimex::_append_next_band(int& band_count, int* band_first, int* band_last, uint32_t* band_element,
                               int last, int xien, int stat)
{
    if (band_count == 0) {
        _append_band(band_count, band_first, band_last, band_element, 2, last, xien, stat);
    } else if (band_last[band_count - 1] < last) {
        _append_band(band_count, band_first, band_last, band_element, band_last[band_count - 1] + 1, last, xien,
                     stat);
    }
}

// A directory opens like a file but cannot be read: the first read fails.
// Such a path is a log file that cannot be opened.  The byte read to find
// out goes back to the stream.
static std::FILE* open_log_file(const char* path)
{
    std::FILE* file = open_file(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    const int first = std::fgetc(file);
    if (first == EOF && std::ferror(file)) {
        std::fclose(file);
        return nullptr;
    }
    if (first != EOF) {
        std::ungetc(first, file);
    }
    return file;
}

namespace {

const char SAVED_REPORT_BANNER[] = "Varnel for TalesWeaver\n";
// What the driver prints between the progress and the report.
const char REPORT_SEPARATOR[] = "\n---------------------------------------------\n\n";

// The report at the end of the standard output of a run saved to a file:
// the text after the last separator within the file's last two LOG_SIZE
// bytes (a report is at most LOG_SIZE bytes), so that however long the
// progress before it, no more than that is read.  Empty when the file is
// no such output.
std::string saved_report_text(std::FILE* file, const std::string& head)
{
    if (head.size() < size_t(LOG_SIZE) || head.compare(0, sizeof SAVED_REPORT_BANNER - 1, SAVED_REPORT_BANNER) != 0)
        return "";
    if (std::fseek(file, -2L * LOG_SIZE, SEEK_END) != 0 && std::fseek(file, 0, SEEK_SET) != 0)
        return "";
    std::string tail(2 * size_t(LOG_SIZE), '\0');
    tail.resize(std::fread(&tail[0], 1, tail.size(), file));
    const size_t at = tail.rfind(REPORT_SEPARATOR);
    if (at == std::string::npos)
        return "";
    return tail.substr(at + sizeof REPORT_SEPARATOR - 1);
}

} // namespace

LogImport import_log(CGAparam& param, CGAunit& unit, const char* path, const LogFormat& format,
                     FileIdentity* identity)
{
    std::FILE* file = open_log_file(path);
    if (file == nullptr) {
        console_notice("warning : ログファイルが開けません : %s\n", display_name(path).c_str());
        return LogImport{};
    }
    if (identity)
        identity_of(file, *identity);
    std::string text(LOG_SIZE, '\0');
    text.resize(std::fread(&text[0], 1, LOG_SIZE, file));
    const CGAparam before = param;
    const std::string head = text;
    warn_replaced_characters(decode_log(text), path);
    LogImport found = format.make()->import_log(param, unit, &text[0]);
    std::string report = found.bands == 0 && &format == &native_log_format() ? saved_report_text(file, head) : "";
    std::fclose(file);
    if (report.empty())
        return found;
    param = before;
    warn_replaced_characters(decode_log(report), path);
    found = format.make()->import_log(param, unit, &report[0]);
    found.from_saved_report = true;
    return found;
}

// A log saved in UTF-8 or UTF-16 is read as its Shift_JIS form; one cut at
// the size limit may end in the middle of a character.  A log ends at its
// first zero byte, but UTF-16 holds zero bytes in its characters.
InputConversion decode_log(std::string& bytes)
{
    const bool cut = bytes.size() >= size_t(LOG_SIZE);
    if (cut)
        bytes.resize(LOG_SIZE);
    if (!has_utf16_mark(bytes))
        bytes.resize(std::strlen(bytes.c_str()));
    return utf8_input_to_sjis(bytes, cut);
}
