/*
 * Tells the player what the settings reader makes of doubtful input, and what was probably meant.
 * Each pair is checked on its own as it is read: its key is matched exactly, then by the stat
 * pattern, then by likeness, and its value is checked by kind. Some faults show only once all
 * settings are known, such as a target above its maximum. For these, the origins and banned skill
 * lines are recorded in the run along the way, and a final pass reports them at the line that set
 * them.
 */
#include "config/SettingsAdvice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/KeyTable.h"
#include "text/Encoding.h"

namespace {

const char FULL_WIDTH_SPACE[] = "\x81\x40";

// The characters of a Shift_JIS text: one byte, or two after a lead byte.
std::vector<std::string> characters_of(const std::string& text)
{
    std::vector<std::string> chars;
    for (size_t at = 0; at < text.size();) {
        // The length decides the next start, so a two-byte character is never split and counts as
        // one edit, not two.
        const size_t n = sjis_length(text, at);
        chars.push_back(text.substr(at, n));
        at += n;
    }
    return chars;
}

// Edits (insert, delete, replace, swap of neighbours) between two texts,
// counted in characters.
int edit_distance(const std::string& a_text, const std::string& b_text)
{
    const std::vector<std::string> a = characters_of(a_text);
    const std::vector<std::string> b = characters_of(b_text);
    // d[i][j] is the distance between the first i characters of a and the first j of b; the first
    // row and column stand for building a text from nothing.
    std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = 0; i <= a.size(); i++)
        d[i][0] = int(i);
    for (size_t j = 0; j <= b.size(); j++)
        d[0][j] = int(j);
    for (size_t i = 1; i <= a.size(); i++) {
        for (size_t j = 1; j <= b.size(); j++) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two swapped neighbours count as one edit: "levle" against "level" costs 1 here,
            // where replacing both characters would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The candidate closest to the word, if it is close enough to be a typo:
// one edit in short words, two in longer ones.
std::string nearest(const std::string& word, const std::vector<std::string>& candidates)
{
    const size_t length = characters_of(word).size();
    // "levl" has four characters and may be one edit away, while a word of six or more may be two
    // away. Short words would otherwise match unrelated names.
    const int allowed = length >= 6 ? 2 : 1;
    std::string best;
    // Starting one above the limit lets a candidate exactly at the limit win; if none does, the
    // result stays empty.
    int best_distance = allowed + 1;
    for (const std::string& candidate : candidates) {
        const size_t other = characters_of(candidate).size();
        // Each edit changes the length by at most one, so a larger difference in length rules a
        // candidate out without filling the table. The larger size comes first because the
        // subtraction is unsigned.
        if ((length > other ? length - other : other - length) > size_t(allowed))
            continue;
        const int d = edit_distance(word, candidate);
        // The strict comparison keeps the earlier candidate when two are equally near.
        if (d < best_distance) {
            best = candidate;
            best_distance = d;
        }
    }
    return best;
}

std::string lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Full-width digits, letters and spaces (as an IME types them) as their
// ASCII forms; any other character is kept.
std::string half_width(const std::string& text)
{
    std::string out;
    for (const std::string& ch : characters_of(text)) {
        const unsigned char first = static_cast<unsigned char>(ch[0]);
        const unsigned char second = ch.size() == 2 ? static_cast<unsigned char>(ch[1]) : 0;
        // In Shift_JIS the full-width digits and letters follow lead byte 0x82 in ASCII order, so
        // an offset converts them: 0x82 0x50 is 0x50 - 0x4F = 1 past '0', giving '1'. A
        // single-byte character has second = 0 and falls through.
        if (first == 0x82 && second >= 0x4F && second <= 0x58)
            out += char('0' + (second - 0x4F));
        else if (first == 0x82 && second >= 0x60 && second <= 0x79)
            out += char('A' + (second - 0x60));
        else if (first == 0x82 && second >= 0x81 && second <= 0x9A)
            out += char('a' + (second - 0x81));
        else if (ch == FULL_WIDTH_SPACE)
            out += ' ';
        else
            out += ch;
    }
    return out;
}

std::string shown(const std::string& text)
{
    return printable(text);
}

std::vector<std::string> key_names()
{
    std::vector<std::string> names;
    for (const SettingKey& entry : setting_keys())
        names.push_back(entry.key);
    return names;
}

// A key the reader matches by its pattern: stat_min?X, stat_max?X,
// stat_wei?X (10 bytes) and init_stat?X (11 bytes), whatever byte stands at
// the place of the underscore and of the letter.
const char* stat_key_prefix(const std::string& key)
{
    for (const char* prefix : STAT_KEY_PREFIXES) {
        const size_t n = std::strlen(prefix);
        if (key.size() == n + 2 && key.compare(0, n, prefix) == 0)
            return prefix;
    }
    return nullptr;
}

// The key and value glued into one word: by "=" or ":", or by a
// full-width space.  False when the word holds no such joint.
bool split_glued(const std::string& word, std::string& key, std::string& value, std::string& joint)
{
    const size_t wide = word.find(FULL_WIDTH_SPACE);
    const size_t mark = word.find_first_of("=:");
    if (wide == std::string::npos && mark == std::string::npos)
        return false;
    // The joint that comes first splits the word, so later ones stay in the value: "level=2:5"
    // gives "level" and "2:5".
    const bool by_wide = wide != std::string::npos && (mark == std::string::npos || wide < mark);
    const size_t at = by_wide ? wide : mark;
    key = word.substr(0, at);
    // The full-width space takes two bytes, the other joints one.
    value = word.substr(at + (by_wide ? 2 : 1));
    joint = by_wide ? "全角の空白" : word.substr(at, 1);
    return true;
}

std::string upper(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A stat written out in a key that wants its letter: stat_min_HACK is
// meant as stat_min_H.
bool stat_name_in_key(const std::string& written, std::string& meant)
{
    for (const char* prefix : STAT_KEY_PREFIXES) {
        const std::string start = std::string(prefix) + "_";
        if (written.compare(0, start.size(), start) != 0)
            continue;
        // The name is narrowed and upper-cased before the lookup, so "stat_min_hack" leads to
        // stat_min_H as well.
        const int s = stat_name_index(upper(half_width(written.substr(start.size()))).c_str());
        if (s >= 0) {
            meant = start + g_tw_lvup_manual[s].abbr;
            return true;
        }
    }
    return false;
}

// The known key a written key most likely is, and why it is not that key
// (empty: a typo).  False when no key is near.
bool meant_key(const std::string& written, std::string& meant, std::string& why)
{
    // The checks run from the surest to the vaguest, and the first hit decides the reason shown.
    // "Level" is one edit from "level" and would pass as a plain typo if the case check did not
    // come first.
    const std::string narrowed = half_width(written);
    if (narrowed != written && find_setting_key(narrowed)) {
        meant = narrowed;
        why = "全角文字で書かれています";
        return true;
    }
    for (const SettingKey& entry : setting_keys()) {
        if (lower(entry.key) == lower(narrowed)) {
            meant = entry.key;
            why = "設定項目は大文字と小文字を区別します";
            return true;
        }
    }
    // The typo search cannot replace this check: "stat_min_HACK" is three edits from "stat_min_H",
    // beyond its limit of two.
    if (stat_name_in_key(written, meant)) {
        why = "ステータスは1文字の略号(S H I F M X A)で書きます";
        return true;
    }
    meant = nearest(written, key_names());
    // An empty reason is how the caller learns that the match is a mere typo.
    why.clear();
    return !meant.empty();
}

// value: the pair's value; null for a line of one word.
void advise_unknown_key(RunSettings& run, const std::string& key, const char* value)
{
    if (key[0] == '#') {
        run.advise("", "行の先頭が # でないため、この行はコメントになりません (# の前に空白などがあります)");
        return;
    }
    std::string left, right, joint;
    if (split_glued(key, left, right, joint) && !left.empty()) {
        // For a line such as "level= 250" the word is "level=" and the number arrives as the
        // separate value, so it is put back for the suggested spelling.
        if (right.empty() && value)
            right = value;
        // The left part may be a correct key already; meant_key is then not called and this
        // initial value is the one suggested.
        std::string meant = left;
        std::string why;
        if (find_setting_key(left) || meant_key(left, meant, why)) {
            run.advise(meant, shown(key) + " は " + joint + " で区切られているため読まれません。「" + meant + " " +
                                  shown(half_width(right)) + "」のように半角の空白で区切ってください");
            return;
        }
    }
    // Reached also by a glued word whose left part resembles no key; the whole word is then
    // compared.
    std::string meant;
    std::string why;
    if (meant_key(key, meant, why)) {
        const std::string reason = why.empty() ? "" : " (" + why + ")";
        run.advise(meant, shown(key) + " という設定項目はないため無視されます。" + meant + " のことですか?" + reason);
        return;
    }
    run.advise(key, shown(key) + " という設定項目はないため無視されます" + std::string(value ? "" : " (値もありません)"));
}

// The stat a key's letter selects, as the reader takes it: any byte that
// is no stat letter selects STAB.  True when advice was given.
bool advise_stat_letter(RunSettings& run, const std::string& key, const char* prefix)
{
    // The prefix came from stat_key_prefix, which guarantees exactly two bytes after it, so both
    // reads below stay inside the key.
    const size_t n = std::strlen(prefix);
    const char separator = key[n];
    const char letter = key[n + 1];
    const int s = stat_letter_index(letter);
    if (s >= 0 && separator == '_')
        return false;
    // The letter is right but the separator is not: "stat_min-H" takes effect as stat_min_H, and
    // only the spelling is mentioned.
    if (s >= 0) {
        run.advise(std::string(prefix) + "_" + letter,
                   shown(key) + " は " + prefix + "_" + letter + " として読まれます (区切りは _ です)");
        return true;
    }
    const int upper_index = stat_letter_index(char(std::toupper(static_cast<unsigned char>(letter))));
    std::string hint;
    // A lower-case letter such as the h of "stat_min_h" gets its capital suggested. A capital D
    // gets a hint of its own, since two stat names begin with it and neither uses it as its
    // letter.
    if (upper_index >= 0)
        hint = "。" + std::string(g_tw_lvup_manual[upper_index].name) + " なら大文字の " +
               g_tw_lvup_manual[upper_index].abbr + " です";
    else if (letter == 'D')
        hint = "。DEF は F、DEX は X です";
    else
        hint = "。略号は S(STAB) H(HACK) I(INT) F(DEF) M(MR) X(DEX) A(AGI) です";
    // The advice is filed under the STAB key because that is the setting the pair really changes.
    run.advise(std::string(prefix) + "_S", shown(key) + " の " + shown(std::string(1, letter)) +
                                               " はステータスの略号ではないため、STAB の設定になります" + hint);
    return true;
}

// What a value that does not begin with a number was meant to be.
std::string unread_number_advice(const RunSettings& run, const SettingKey& entry, const std::string& value)
{
    const std::string& key = entry.key;
    const std::string narrowed = half_width(value);
    // A digit must appear after narrowing, so that full-width words without digits go on to the
    // name checks below.
    if (narrowed != value && narrowed.find_first_of("0123456789") != std::string::npos)
        return "全角の数字は読めないため、" + shown(value) + " は 0 として扱われます。半角で " + shown(narrowed) +
               " と書いてください";
    // A character's or style's name is a likely value for these two keys, so the message can give
    // the number that belongs to it.
    const int chara = chara_name_index(value.c_str());
    if (key == "chara" && chara >= 0)
        return "chara には番号を書きます。" + shown(value) + " は 0 (" + run.param.idx2str_chara(0, false) +
               ") として扱われます。" + shown(value) + " は chara " + std::to_string(chara) + " です";
    const int style = style_name_index(value.c_str());
    if (key == "style" && style >= 0)
        return "style には番号を書きます。" + shown(value) + " は 0 として扱われます。" + shown(value) + " は style " +
               std::to_string(style) + " です";
    if (entry.kind == ValueKind::flag)
        return key + " は数値で指定します。" + shown(value) + " は 0 (使わない) として扱われます。使うときは 1 と書いてください";
    return key + " の値 " + shown(value) + " は数値ではないため 0 として扱われます";
}

// A number key's value, read as atoi or atof reads it.
void advise_number(RunSettings& run, const SettingKey& entry, const std::string& value)
{
    // The conversion serves only to find where the number ends; its result is dropped. With "12.5"
    // for an integer key, end points at ".5", so the message says 12 is used and ".5" is not read.
    const char* text = value.c_str();
    char* end = nullptr;
    if (entry.kind == ValueKind::decimal)
        std::strtod(text, &end);
    else
        std::strtoll(text, &end, 10);
    // No number was found at the start, which includes an empty value.
    if (end == text) {
        run.advise(entry.key, unread_number_advice(run, entry, value));
        return;
    }
    if (*end != '\0')
        run.advise(entry.key, entry.key + " の値 " + shown(value) + " は " + shown(std::string(text, size_t(end - text))) +
                                 " として扱われます (後ろの " + shown(end) + " は読まれません)");
}

void advise_xien_name(RunSettings& run, const std::string& value)
{
    if (xien_name_index(value.c_str()) >= 0) {
        // A valid name is kept with its source because the character may still change; whether
        // that character has the line is checked in advise_settings.
        run.banned_xien.push_back({value, run.current});
        return;
    }
    // An unknown word still yields an index, and the remainder by 32 decides which line it
    // excludes. From XIEN_NUM upwards it excludes none, so the advice tells the two outcomes
    // apart.
    const int index = run.param.str2idx(value.c_str()) % 32;
    std::vector<std::string> names;
    for (const TWlvupAuto& line : g_tw_lvup_auto)
        names.push_back(line.name);
    const std::string near = nearest(value, names);
    const std::string hint = near.empty() ? "系統の名前は varnel --list で一覧できます" : near + " のことですか?";
    if (index >= XIEN_NUM) {
        run.advise("ignored_xien", shown(value) + " は系統の名前ではないため、この除外は効果がありません。" + hint);
        return;
    }
    // This changes only the wording: a word known as a character, stat or style is called the
    // wrong kind of name, not an unknown one.
    const bool other_name = chara_name_index(value.c_str()) >= 0 || stat_name_index(value.c_str()) >= 0 ||
                            style_name_index(value.c_str()) >= 0 ||
                            (value.size() == 1 && stat_letter_index(value[0]) >= 0);
    const std::string what = other_name ? " は系統の名前ではないため、" : " という系統はないため、";
    run.advise("ignored_xien", shown(value) + what + g_tw_lvup_auto[index].name + " が除外されます。" + hint);
}

// init_xien takes a skill line's name alone; any other word is refused
// once the settings are read, and told here with the name most likely meant.
void advise_start_xien(RunSettings& run, const std::string& value)
{
    if (xien_name_index(value.c_str()) >= 0)
        return;
    std::vector<std::string> names;
    for (const TWlvupAuto& line : g_tw_lvup_auto)
        names.push_back(line.name);
    const std::string near = nearest(value, names);
    run.advise("init_xien", shown(value) + " は系統の名前ではありません。" +
                                (near.empty() ? "系統の名前は varnel --list で一覧できます" : near + " のことですか?"));
}

void advise_stat_name(RunSettings& run, const std::string& value)
{
    // A single character is checked as a stat letter and anything longer as a stat name, so either
    // spelling passes without advice.
    if (value.size() == 1 ? stat_letter_index(value[0]) >= 0 : stat_name_index(value.c_str()) >= 0)
        return;
    const std::string meant = upper(half_width(value));
    const int index = run.param.str2idx(value.c_str()) % 32;
    // As with skill lines, an unknown word may still exclude something: an index below STAT_NUM
    // names the stat affected, a higher one has no effect.
    const std::string effect =
        index < STAT_NUM ? std::string(g_tw_lvup_manual[index].name) + " が除外されます" : "この除外は効果がありません";
    // The corrected spelling is offered only if it is a stat once narrowed and upper-cased;
    // otherwise the accepted spellings are listed.
    const bool is_stat = meant.size() == 1 ? stat_letter_index(meant[0]) >= 0 : stat_name_index(meant.c_str()) >= 0;
    const std::string hint =
        is_stat ? meant + " と書いてください" : "ステータスは S H I F M X A か STAB HACK INT DEF MR DEX AGI で書きます";
    run.advise("ignored_stat", shown(value) + " はステータスの名前ではないため、" + effect + "。" + hint);
}

// note_origin stores origins under this spelling and advise_targets looks them up by it, so both
// must build the key here.
std::string stat_key(const char* prefix, int s)
{
    return std::string(prefix) + "_" + g_tw_lvup_manual[s].abbr;
}

// Null means that no setting or import touched the key, so its value is the one the run started
// with.
const SettingSource* source_of(const RunSettings& run, const std::string& key)
{
    const auto found = run.set_at.find(key);
    return found == run.set_at.end() ? nullptr : &found->second;
}

// Adds directly to the diagnostics, past the one-per-line rule of run.advise: one import line can
// be the origin of several targets, and each finding must be told.
void advise_at(RunSettings& run, const SettingSource& source, const std::string& key, const std::string& text)
{
    run.diagnostics.push_back({key, source, text});
}

void advise_banned_lines(RunSettings& run)
{
    const CGAparam& p = run.param;
    // The character number comes from the player and may be out of range; the lookups below need a
    // valid one.
    if (p.m_chara < 0 || p.m_chara >= CHARA_NUM)
        return;
    for (const RunSettings::Banned& banned : run.banned_xien) {
        if (p.skill_level_find(p.m_chara, xien_name_index(banned.name.c_str()), 0) == 0)
            advise_at(run, banned.source, "ignored_xien",
                      std::string(p.idx2str_chara(p.m_chara, false)) + " には " + banned.name +
                          " の系統がないため、この除外は効果がありません");
    }
}

void advise_targets(RunSettings& run)
{
    const CGAparam& p = run.param;
    for (int s = 0; s < STAT_NUM; s++) {
        const std::string name = g_tw_lvup_manual[s].name;
        const int target = p.m_stat_min[s];
        const int maximum = p.m_stat_max[s];
        const SettingSource* target_at = source_of(run, stat_key("stat_min", s));
        const SettingSource* maximum_at = source_of(run, stat_key("stat_max", s));
        const SettingSource* weight_at = source_of(run, stat_key("stat_wei", s));
        // Both values may be untouched by the player, so at least one origin is required before
        // anything is said. A target of 200 with a maximum of 150 is reported at the target's
        // line, or at the maximum's if only that was set.
        if (target > maximum && target <= 255 && maximum >= 0 && (target_at || maximum_at))
            advise_at(run, target_at ? *target_at : *maximum_at, stat_key("stat_min", s),
                      name + " の目標値 " + std::to_string(target) + " が最大値 " + std::to_string(maximum) +
                          " を超えているため、目標に届くと評価が下がります");
        // The weight's line is preferred as the place to report, since the weight is what cancels
        // the target; a target of 0 has nothing to lose and is passed over.
        if (p.m_stat_wei[s] == 0 && target > 0 && (weight_at || target_at))
            advise_at(run, weight_at ? *weight_at : *target_at, stat_key("stat_wei", s),
                      name + " の重要度が 0 のため、目標値 " + std::to_string(target) + " は評価に使われません");
    }
}

} // namespace

// The stages exclude one another, so a pair gets advice on its key or on its value, not both. A
// key matched only by its stat pattern has its number checked only if its letter needed no advice.
void advise_pair(RunSettings& run, const char* key_text, const char* value_text)
{
    const std::string key = key_text;
    const std::string value = value_text;
    const SettingKey* entry = find_setting_key(key);
    if (!entry) {
        if (const char* prefix = stat_key_prefix(key)) {
            if (!advise_stat_letter(run, key, prefix))
                advise_number(run, SettingKey{key, ValueKind::integer}, value);
            return;
        }
        advise_unknown_key(run, key, value_text);
        return;
    }
    switch (entry->kind) {
    case ValueKind::integer:
    case ValueKind::decimal:
    case ValueKind::flag:
        advise_number(run, *entry, value);
        break;
    case ValueKind::xien:
        // Two keys share this kind but differ in effect: an unknown ignored_xien may still exclude
        // some line, while an unknown init_xien is refused later.
        if (key == "init_xien")
            advise_start_xien(run, value);
        else
            advise_xien_name(run, value);
        break;
    case ValueKind::stat:
        advise_stat_name(run, value);
        break;
    case ValueKind::file:
    case ValueKind::encoding:
        break;
    }
}

void advise_lone_word(RunSettings& run, const char* word)
{
    // Keys the reader would accept by pattern count as known here too, so the player hears of the
    // missing value, not of an unknown key.
    if (find_setting_key(word) || stat_key_prefix(word)) {
        run.advise(word, std::string(word) + " に値がないため、この行は無視されます");
        return;
    }
    advise_unknown_key(run, word, nullptr);
}

void advise_import(RunSettings& run, const LogFormat& format, const char* path, const LogImport& found)
{
    if (!found.opened)
        return;
    const std::string log = display_name(path);
    // An import without bands gets no advice here; its causes are told through FailedImport. This
    // covers a plan that was read without naming whose it is.
    if (found.bands > 0 && !found.named_style)
        run.advise(format.import_key, log + " には " + format.name + " 形式のキャラクターとスタイルの行がありません");
}

// Relies on run.current being the source of this very pair. A later pair overwrites an earlier
// origin, so the last one to set a value is the one reported.
void note_origin(RunSettings& run, const char* key_text)
{
    const std::string key = key_text;
    if (key == "chara" || key == "style" || key == "level") {
        run.set_at[key] = run.current;
        return;
    }
    const char* prefix = stat_key_prefix(key);
    if (prefix && std::strcmp(prefix, "init_stat") != 0) {
        // A letter that is no stat gives a negative index, which is raised to 0 for STAB:
        // "stat_min_Z" is recorded under "stat_min_S", the setting it changes.
        run.set_at[stat_key(prefix, std::max(0, stat_letter_index(key.back())))] = run.current;
        return;
    }
    // A log can carry the character, style, level and targets, so this line becomes the origin of
    // all of them, replacing earlier ones.
    if (key.compare(0, 7, "import_") == 0) {
        for (const char* k : {"chara", "style", "level"})
            run.set_at[k] = run.current;
        for (int s = 0; s < STAT_NUM; s++)
            for (const char* p : {"stat_min", "stat_max", "stat_wei"})
                run.set_at[stat_key(p, s)] = run.current;
    }
}

// Call this once the settings are all read: a later pair can still change the character, a target
// or a weight, and findings made earlier could be wrong.
void advise_settings(RunSettings& run)
{
    advise_banned_lines(run);
    advise_targets(run);
}
