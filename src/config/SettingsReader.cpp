// The settings file reader.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/ExportKind.h"
#include "config/FailedImport.h"
#include "config/KeyTable.h"
#include "config/SettingsAdvice.h"
#include "config/SettingsReader.h"
#include "imex/GAimex.h"
#include "platform/FileIdentity.h"
#include "platform/FileOpen.h"
#include "text/Console.h"
#include "text/Number.h"

namespace {

// A settings file holds a few dozen lines; anything beyond this is no
// settings file.
constexpr size_t SETTINGS_FILE_LIMIT = 1 << 20;

int parse_int(const char* value)
{
    return clamped_atoi(value);
}

// strtod, which is what atof is, since the atof of the Windows C runtime
// reads no nan or inf.
double parse_double(const char* value)
{
    // The null end pointer means that text after the number is ignored: 1.5x gives 1.5, and a
    // value that holds no number gives 0. Unlike the integer readers, this one takes exponents
    // such as 2e3.
    return std::strtod(value, nullptr);
}

// There is no list of accepted words. The value is read as an integer, and any result but 0 turns
// the flag on, so 2 and -1 do as well as 1.
bool parse_flag(const char* value)
{
    return parse_int(value) != 0;
}

// Like parse_int in 64 bits: the nearest 64-bit integer beyond their range.
int64_t parse_int64(const char* value)
{
    // strtoll sets errno when it clamps a value. The old errno is put back so that callers see no
    // trace of the conversion.
    const int saved_errno = errno;
    const long long parsed = std::strtoll(value, nullptr, 10);
    errno = saved_errno;
    return parsed;
}

// The stat selected by one suffix byte of keys such as stat_min_X.
int stat_of_suffix(const CGAparam& param, char suffix)
{
    // str2idx takes a string, so the single byte is wrapped with a terminator.
    const char name[2] = {suffix, '\0'};
    return param.str2idx(name);
}

// stat_min_X and friends: exactly 10 bytes, the 9th byte not examined.
bool match_stat_key(const char* key, const char* prefix8)
{
    // The exact length guarantees that key[9], which the callers read, exists and is the last
    // byte. It also keeps stat_wei_hp out: that key has 11 bytes and belongs to DOUBLE_KEYS.
    return std::strlen(key) == 10 && std::strncmp(key, prefix8, 8) == 0;
}

// init_stat_X: exactly 11 bytes, the 10th byte not examined.
bool match_init_stat_key(const char* key)
{
    return std::strlen(key) == 11 && std::strncmp(key, "init_stat", 9) == 0;
}

// Calls apply on the first row whose key matches exactly and tells whether there was one. That
// result lets callers chain several tables with ||.
template <class Table, class Apply>
bool set_from_table(const Table& table, const char* key, Apply apply)
{
    for (const auto& k : table) {
        if (std::strcmp(key, k.key) == 0) {
            apply(k);
            return true;
        }
    }
    return false;
}

bool set_number_key(CGAparam& p, const char* key, const char* value)
{
    return set_from_table(integer_keys(), key, [&](const RecordKey<int>& k) { p.*k.member = parse_int(value); }) ||
           set_from_table(decimal_keys(), key,
                          [&](const RecordKey<double>& k) { p.*k.member = parse_double(value); }) ||
           set_from_table(flag_keys(), key, [&](const RecordKey<bool>& k) { p.*k.member = parse_flag(value); });
}

// The suffix byte chooses the array element, so one branch serves all stats of a kind. stat_member
// repeats these tests and offsets for reading back; the two must be changed together.
bool set_stat_key(CGAparam& p, const char* key, const char* value)
{
    if (match_stat_key(key, "stat_min")) {
        p.m_stat_min[stat_of_suffix(p, key[9])] = parse_int(value);
        return true;
    }
    if (match_stat_key(key, "stat_max")) {
        p.m_stat_max[stat_of_suffix(p, key[9])] = parse_int(value);
        return true;
    }
    if (match_stat_key(key, "stat_wei")) {
        p.m_stat_wei[stat_of_suffix(p, key[9])] = parse_int(value);
        return true;
    }
    // This prefix is one byte longer than the three above, so the stat letter is at key[10] and
    // not at key[9].
    if (match_init_stat_key(key)) {
        p.m_init_stat[stat_of_suffix(p, key[10])] = parse_int(value);
        return true;
    }
    return false;
}

// These keys add up where others replace: each line sets one more bit. Values with the indexes 2
// and 5 leave 4 | 32 = 36 in the mask, and no key clears a bit again.
bool set_ignore_key(CGAparam& p, const char* key, const char* value)
{
    if (std::strcmp(key, "ignored_xien") == 0) {
        p.m_ignored_xien |= 1u << (p.str2idx(value) % 32);
        return true;
    }
    if (std::strcmp(key, "ignored_stat") == 0) {
        p.m_ignored_stat |= 1u << (p.str2idx(value) % 32);
        return true;
    }
    return false;
}

bool set_init_key(RunSettings& run, const char* key, const char* value)
{
    CGAparam& p = run.param;
    if (std::strcmp(key, INIT_FROM_IMPORT_KEY) == 0) {
        run.init_from_import = parse_flag(value);
        run.init_given_after.clear();
        return true;
    }
    if (std::strcmp(key, INIT_XIEN_KEY) == 0) {
        // Any other word than a skill line's name is refused once the settings are read.
        const int xien = xien_name_index(value);
        p.m_init_xien = xien >= 0 ? xien : XIEN_NUM;
        return true;
    }
    for (int q = 0; q < QUANTITY_NUM; q++) {
        if (std::strcmp(key, INIT_QUANTITY_KEYS[q]) == 0) {
            p.m_init_hmsw[q] = parse_int(value);
            p.m_init_hmsw_given[q] = true;
            return true;
        }
    }
    return false;
}

// Which init_ key a pair sets, the stat keys by the stat they really set;
// empty for every other key.
std::string init_key_set(const CGAparam& p, const char* key)
{
    if (match_init_stat_key(key))
        return std::string("init_stat_") + g_tw_lvup_manual[stat_of_suffix(p, key[10])].abbr;
    if (std::strncmp(key, "init_", 5) != 0 || std::strcmp(key, INIT_FROM_IMPORT_KEY) == 0 || !find_setting_key(key))
        return "";
    return key;
}

// What a run keeps of an import for init_from_import: the plan as the
// import left the input build, unless a later import reads settings.
void keep_imported_plan(RunSettings& run, const LogFormat& format, const char* name, const LogImport& found)
{
    run.imported_levels |= found.named;
    ImportedPlan& plan = run.imported_plan;
    if (plan.read_settings && !run.import_settings)
        return;
    plan.present = true;
    plan.read_settings = run.import_settings;
    plan.key = format.import_key;
    plan.name = display_name(name);
    std::copy(run.input.m_genom, run.input.m_genom + LEVEL_NUM, plan.genom);
    plan.named = run.imported_levels;
    plan.last_level = found.last_level;
}

// An import reads the settings its log carries into the record, or, with
// import_settings 0, into a copy that is then dropped: only its plan is
// kept.
template <class Import>
LogImport import_into(RunSettings& run, Import import)
{
    if (run.import_settings)
        return import(run.param);
    CGAparam kept = run.param;
    return import(kept);
}

bool set_import_key(RunSettings& run, const char* key, const char* value)
{
    const LogFormat* format = log_format_of_import_key(key);
    if (!format)
        return false;
    import_log_file(run, *format, value);
    return true;
}

// A line with characters that have no Shift_JIS form, once however many
// it holds (and however many pieces an overlong line is read in).
void tell_replaced(RunSettings& run, const std::string& key, const SettingSource& source)
{
    const char text[] = "Shift_JISにない文字を?に置き換えます";
    const std::vector<Diagnostic>& told = run.diagnostics;
    // Only the last diagnostic is compared, by text, file and line. Two different lines of one
    // file therefore give two diagnostics.
    const bool again = !told.empty() && told.back().text == text && told.back().source.file == source.file &&
                       told.back().source.line == source.line;
    if (!again)
        run.diagnostics.push_back({key, source, text});
}

// A page names no file: the pair is refused, by its key.
void refuse_file_key(RunSettings& run, const char* key)
{
    run.refused.push_back({key, run.current,
                           std::string("ファイルを指定する設定(") + key +
                               ")は画面からは使えません: 育成計画のログは画面に読み込み、結果は画面から保存してください"});
}

void skip_import_key(RunSettings& run, const char* key)
{
    run.advise(key, std::string(key) + " は比較では読み込みません: 比べるのは --compare のあとの2つの育成計画です");
}

bool set_run_key(RunSettings& run, const char* key, const char* value)
{
    if (std::strcmp(key, EVALUATE_ONLY_KEY) == 0) {
        run.evaluate_only = parse_flag(value);
        return true;
    }
    if (std::strcmp(key, RANDOM_SEED_KEY) == 0) {
        run.param.m_opt_random_seed = parse_int64(value);
        run.param.m_opt_random_seed_given = true;
        return true;
    }
    if (std::strcmp(key, IMPORT_SETTINGS_KEY) == 0) {
        run.import_settings = parse_flag(value);
        return true;
    }
    return false;
}

bool set_export_key(RunOutputs& outputs, const char* key, const char* value)
{
    for (const ExportKind& kind : export_kinds()) {
        if (kind.key == key) {
            outputs.export_path[kind.key] = value;
            return true;
        }
    }
    return false;
}

bool set_output_key(RunOutputs& outputs, const char* key, const char* value)
{
    if (std::strcmp(key, "output_encoding") != 0)
        return false;
    // A readable name clears the complaint left by an earlier bad one. A bad name is kept as
    // written in bad_encoding and does not reset encoding_given, and the key counts as handled in
    // both cases.
    if (parse_encoding_name(value, outputs.encoding)) {
        outputs.encoding_given = true;
        outputs.bad_encoding.clear();
    } else {
        outputs.bad_encoding = value;
    }
    return true;
}

bool is_replaced_line(const InputConversion& conversion, int line)
{
    const std::vector<int>& lines = conversion.replaced_lines;
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Only the first byte is looked at, so a # after a blank does not start a comment. A line of
// blanks alone passes this test, but sscanf then finds no word in it and nothing is applied.
bool is_skipped_line(const char* line)
{
    return line[0] == '#' || line[0] == '\r' || line[0] == '\n';
}

// too_large is kept apart from unreadable so that read_config can add a message naming the limit.
enum class FileRead { read, unreadable, too_large };

// Reads at most one byte more than a settings file may hold, so that an
// endless stream (/dev/zero) is refused after a megabyte instead of filling
// the memory.  A path that opens but cannot be read (a directory) is no
// settings file.
FileRead read_settings_file(const char* file, std::string& text, FileIdentity& identity)
{
    // Binary mode delivers the bytes unchanged on every platform, carriage returns included;
    // is_skipped_line therefore has to know '\r' as the start of an empty line.
    FILE* f = open_file(file, "rb");
    if (!f)
        return FileRead::unreadable;
    // Taken from the open file and not from the path, so it describes the very file whose bytes
    // are read.
    identity_of(f, identity);
    // The one byte extra tells a full file from one too large: 1048576 bytes are accepted, while a
    // read that yields 1048577 is refused.
    text.resize(SETTINGS_FILE_LIMIT + 1);
    const size_t n = std::fread(&text[0], 1, text.size(), f);
    text.resize(n);
    // Must be asked before fclose, after which f may no longer be used.
    const bool unreadable = std::ferror(f) != 0;
    std::fclose(f);
    if (unreadable)
        return FileRead::unreadable;
    return n > SETTINGS_FILE_LIMIT ? FileRead::too_large : FileRead::read;
}

// The next piece of a line as fgets with a 1024-byte buffer gives it: up to
// and including the line feed, at most 1023 bytes.
bool next_piece(const std::string& text, size_t& at, char (&piece)[1024])
{
    if (at >= text.size())
        return false;
    // One byte of the piece is kept for the terminator. sizeof gives 1024 here only because the
    // array is passed by reference; with a plain pointer it would be the size of the pointer.
    const size_t limit = std::min(text.size() - at, sizeof piece - 1);
    const void* feed = std::memchr(text.data() + at, '\n', limit);
    // The line feed counts as part of the piece, which is how read_config_text knows that a line
    // has ended. A line of 1500 bytes with its feed comes as 1023 bytes without one, then 477
    // bytes with it.
    const size_t length = feed ? size_t(static_cast<const char*>(feed) - (text.data() + at)) + 1 : limit;
    std::memcpy(piece, text.data() + at, length);
    piece[length] = '\0';
    at += length;
    return true;
}

// The shortest decimal that reads back as the same double.
std::string decimal_text(double value)
{
    char text[32];
    // Seventeen significant digits are enough for any finite double, so the loop ends with a
    // faithful text. 0.1 is done at one digit. The count is of digits, not characters: 100 also
    // stops at one digit, as 1e+02.
    for (int digits = 1; digits <= 17; digits++) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

// The member a stat key writes; null for any other key.
const int* stat_member(const CGAparam& p, const std::string& key)
{
    // The same tests and offsets as in set_stat_key, so a key reads back the element it wrote.
    if (match_stat_key(key.c_str(), "stat_min"))
        return &p.m_stat_min[stat_of_suffix(p, key[9])];
    if (match_stat_key(key.c_str(), "stat_max"))
        return &p.m_stat_max[stat_of_suffix(p, key[9])];
    if (match_stat_key(key.c_str(), "stat_wei"))
        return &p.m_stat_wei[stat_of_suffix(p, key[9])];
    if (match_init_stat_key(key.c_str()))
        return &p.m_init_stat[stat_of_suffix(p, key[10])];
    return nullptr;
}

// The names of the skill lines (or the letters of the stats) whose bits are set.
std::vector<std::string> ignored_names(uint32_t bits, bool stats)
{
    std::vector<std::string> names;
    // The reverse of set_ignore_key: bit k stands for entry k of the table. The names come in
    // table order, whatever the order of the lines that set them, and bits beyond the table are
    // not reported.
    for (int k = 0; k < (stats ? STAT_NUM : XIEN_NUM); k++) {
        if (bits & (1u << k))
            names.push_back(stats ? g_tw_lvup_manual[k].abbr : g_tw_lvup_auto[k].name);
    }
    return names;
}

std::vector<std::string> record_values(const RunSettings& run, const char* key)
{
    const CGAparam& p = run.param;
    for (const RecordKey<int>& k : integer_keys())
        if (std::strcmp(key, k.key) == 0)
            return {std::to_string(p.*k.member)};
    for (const RecordKey<double>& k : decimal_keys())
        if (std::strcmp(key, k.key) == 0)
            return {decimal_text(p.*k.member)};
    for (const RecordKey<bool>& k : flag_keys())
        if (std::strcmp(key, k.key) == 0)
            return {p.*k.member ? "1" : "0"};
    if (const int* member = stat_member(p, key))
        return {std::to_string(*member)};
    return {};
}

std::vector<std::string> run_values(const RunSettings& run, const char* key)
{
    const CGAparam& p = run.param;
    if (std::strcmp(key, EVALUATE_ONLY_KEY) == 0)
        return {run.evaluate_only ? "1" : "0"};
    if (std::strcmp(key, RANDOM_SEED_KEY) == 0)
        return p.m_opt_random_seed_given ? std::vector<std::string>{std::to_string(p.m_opt_random_seed)}
                                         : std::vector<std::string>{};
    if (std::strcmp(key, INIT_FROM_IMPORT_KEY) == 0)
        return {run.init_from_import ? "1" : "0"};
    if (std::strcmp(key, IMPORT_SETTINGS_KEY) == 0)
        return {run.import_settings ? "1" : "0"};
    if (std::strcmp(key, INIT_XIEN_KEY) == 0)
        return p.m_init_xien >= 0 && p.m_init_xien < XIEN_NUM ? std::vector<std::string>{g_tw_lvup_auto[p.m_init_xien].name}
                                                                : std::vector<std::string>{};
    for (int q = 0; q < QUANTITY_NUM; q++) {
        if (std::strcmp(key, INIT_QUANTITY_KEYS[q]) == 0)
            return p.m_init_hmsw_given[q] ? std::vector<std::string>{std::to_string(p.m_init_hmsw[q])}
                                          : std::vector<std::string>{};
    }
    if (std::strcmp(key, "ignored_xien") == 0)
        return ignored_names(p.m_ignored_xien, false);
    if (std::strcmp(key, "ignored_stat") == 0)
        return ignored_names(p.m_ignored_stat, true);
    const auto path = run.outputs.export_path.find(key);
    if (path != run.outputs.export_path.end() && !path->second.empty())
        return {path->second};
    if (std::strcmp(key, "output_encoding") == 0 && run.outputs.encoding_given)
        return {run.outputs.encoding == OutputEncoding::utf8 ? "utf8" : "sjis"};
    return {};
}

const char BLANKS[] = " \t\r\n\v\f";

// The text after a line's first word and the blanks that follow it.
const char* after_first_word(const char* line)
{
    const char* word = line + std::strspn(line, BLANKS);
    const char* end = word + std::strcspn(word, BLANKS);
    return end + std::strspn(end, BLANKS);
}

// The file name a line gives its key: a name in double quotes, which may
// hold blanks, or else the first word after the key.  False for a quote
// that the line does not close.
bool file_name_of_line(const char* line, std::string& name)
{
    const char* value = after_first_word(line);
    if (*value != '"') {
        name.assign(value, std::strcspn(value, BLANKS));
        return true;
    }
    const size_t length = std::strcspn(value + 1, "\"\r\n");
    if (value[1 + length] != '"')
        return false;
    name.assign(value + 1, length);
    return true;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t feed; (feed = text.find('\n', at)) != std::string::npos; at = feed + 1)
        lines.push_back(text.substr(at, feed - at));
    lines.push_back(text.substr(at));
    return lines;
}

// The lines (1-based) whose key names a file.
std::vector<int> file_name_lines(const std::vector<std::string>& lines)
{
    std::vector<int> numbers;
    char key[1024];
    for (size_t k = 0; k < lines.size(); k++) {
        if (!is_skipped_line(lines[k].c_str()) && std::sscanf(lines[k].c_str(), "%1023s", key) == 1 &&
            is_file_key(key))
            numbers.push_back(int(k) + 1);
    }
    return numbers;
}

// Applies the file name of a line.  A file converted to Shift_JIS gives
// the name as the line was written (`written`, in UTF-8), so that it keeps
// every character: also one with no Shift_JIS form, and one whose
// Shift_JIS form reads back as another.  Only a piece of an overlong line
// that is not its first has no line as written: its name is read back
// from Shift_JIS.
void apply_file_line(RunSettings& run, const char* key, const char* piece, const std::string* written,
                     bool converted)
{
    std::string name;
    if (!file_name_of_line(written ? written->c_str() : piece, name)) {
        run.advise(key, "ファイル名を囲む \" が閉じていないため、この行は無視されます");
        return;
    }
    set_param(run, key, (converted && !written ? sjis_to_utf8(name) : name).c_str());
}

} // namespace

std::vector<std::string> setting_values(const RunSettings& run, const std::string& key)
{
    std::vector<std::string> values = record_values(run, key.c_str());
    return values.empty() ? run_values(run, key.c_str()) : values;
}

void set_param(RunSettings& run, const char* key, const char* value)
{
    if (run.from_page && is_file_key(key)) {
        refuse_file_key(run, key);
        return;
    }
    if (run.comparing && log_format_of_import_key(key)) {
        skip_import_key(run, key);
        return;
    }
    advise_pair(run, key, value);
    note_origin(run, key);
    CGAparam& param = run.param;
    const std::string init_key = init_key_set(param, key);
    if (!init_key.empty())
        run.init_given_after.insert(init_key);
    if (set_number_key(param, key, value) || set_run_key(run, key, value) || set_init_key(run, key, value))
        return;
    if (set_stat_key(param, key, value) || set_ignore_key(param, key, value))
        return;
    if (set_import_key(run, key, value) || set_export_key(run.outputs, key, value))
        return;
    set_output_key(run.outputs, key, value);
}

bool read_config(RunSettings& run, const char* file)
{
    std::string text;
    FileIdentity identity;
    const FileRead read = read_settings_file(file, text, identity);
    if (read != FileRead::read) {
        console_notice("error : 設定ファイルが開けません : %s\n", display_name(file).c_str());
        if (read == FileRead::too_large)
            console_error("error : 設定ファイルが大きすぎます(%zuバイトまで) : %s\n", SETTINGS_FILE_LIMIT,
                          display_name(file).c_str());
        return false;
    }
    run.inputs.push_back(identity);
    const std::string outer = run.current_path;
    run.current_path = file;
    read_config_text(run, text, file);
    run.current_path = outer;
    return true;
}

void read_config_text(RunSettings& run, std::string text, const char* file)
{
    const std::vector<std::string> written = lines_of(input_as_utf8(text));
    const InputConversion conversion = utf8_input_to_sjis(text);
    if (!run.from_page)
        warn_replaced_characters(conversion, file, conversion.converted ? file_name_lines(written) : std::vector<int>{});
    const SettingSource outer = run.current;
    run.current = SettingSource{display_name(file), 1};
    char line[1024];
    char key[1024];
    char value[1024];
    size_t at = 0;
    for (size_t start = 0; next_piece(text, at, line); start = at, run.current.line += text[at - 1] == '\n') {
        const int words = is_skipped_line(line) ? 0 : std::sscanf(line, "%1023s %1023s", key, value);
        // A key without a value has nothing to apply; the line is skipped.
        if (words == 1)
            advise_lone_word(run, key);
        const bool begins_line = start == 0 || text[start - 1] == '\n';
        const size_t index = size_t(run.current.line - 1);
        if (words == 2 && is_file_key(key) && !run.from_page)
            apply_file_line(run, key, line,
                            conversion.converted && begins_line && index < written.size() ? &written[index] : nullptr,
                            conversion.converted);
        else if (words == 2)
            set_param(run, key, value);
        if (run.from_page && is_replaced_line(conversion, run.current.line))
            tell_replaced(run, words >= 1 ? key : "", run.current);
    }
    run.current = outer;
}

LogImport import_log_file(RunSettings& run, const LogFormat& format, const char* path)
{
    FileIdentity identity;
    const LogImport found = import_into(
        run, [&](CGAparam& param) { return import_log(param, run.input, path, format, &identity); });
    if (found) {
        run.imported = true;
        run.inputs.push_back(identity);
    }
    if (found.bands > 0)
        keep_imported_plan(run, format, path, found);
    else
        run.failed_imports.push_back(failed_import(run, format, path, found));
    advise_import(run, format, path, found);
    return found;
}

LogImport import_log_text(RunSettings& run, const LogFormat& format, std::string bytes, const char* name)
{
    const InputConversion conversion = decode_log(bytes);
    for (int line : conversion.replaced_lines)
        tell_replaced(run, format.import_key, SettingSource{display_name(name), line});
    const SettingSource outer = run.current;
    run.current = SettingSource{display_name(name), 0};
    note_origin(run, format.import_key.c_str());
    const std::string text = bytes;
    const LogImport found =
        import_into(run, [&](CGAparam& param) { return format.make()->import_log(param, run.input, &bytes[0]); });
    run.imported = true;
    if (found.bands > 0)
        keep_imported_plan(run, format, name, found);
    else
        run.failed_imports.push_back(failed_upload(format, text, name));
    advise_import(run, format, name, found);
    run.current = outer;
    return found;
}
