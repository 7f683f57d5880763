// Build logs: plans as text.  GAimex holds what the formats share (the
// import and export procedures, the line reader, the stat adjustment after an
// import); each format class writes and reads its own lines, and the table
// of formats (imex/LogFormat.h) names them.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/PlanSource.h"
#include "imex/LogFormat.h"
#include "platform/FileIdentity.h"
#include "text/Encoding.h"
#include "unit/GAevaluator.h"

constexpr int LOG_SIZE = 65536;   // a whole log, read or written
constexpr int LINE_SIZE = 1024;   // one line or one word, with its zero byte

// One line of a log as the readers take it apart: commas turned into blanks,
// then split into up to four words.  The word buffers are shared by the split
// and by the format-specific scans of the same line.
struct LogLine {
    char line[LINE_SIZE];
    char w[4][LINE_SIZE];
    int n;
};

// What an import found in a log: whether its file could be read, how many
// bands it gave, the levels they name (the lowest first and the highest
// last level, 0 without a band; and each level they write), whether it
// named a style, and whether the plan came from the end of a report saved
// from the standard output (the report after the progress lines).
struct LogImport {
    bool opened = false;
    int bands = 0;
    int first_level = 0;
    int last_level = 0;
    std::bitset<LEVEL_NUM> named;
    bool named_style = false;
    bool from_saved_report = false;
    explicit operator bool() const { return opened; }
};

class GAimex {
public:
    virtual ~GAimex() = default;
    virtual void imex_vec2log(const LogSource& source, int band_count, const int* band_first,
                              const int* band_last, const uint32_t* band_element, char* text) = 0;
    virtual void imex_log2vec(CGAparam& param, int& band_count, int* band_first, int* band_last,
                              uint32_t* band_element, char* text) = 0;
    // text: the zero-terminated log; sets the settings it names and writes
    // its plan into the build.
    LogImport import_log(CGAparam& param, CGAunit& unit, char* text);
    // text: a buffer of LOG_SIZE bytes that receives the log.
    void export_log(const LogSource& source, char* text);

    static void _fix_stat(CGAparam& param);
    // Sets the style and the character a log names by the composite name
    // "character/style" and notes whether the name is one of the game's.
    void _read_style(CGAparam& param, const char* composite);
    static void _strcat(char* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static int _sgets(char*& cursor, char* line);
    // The build's final stats in whole points as the writers end their logs:
    // " STAB 40 HACK 3 ..." or, lettered, ",S40,H3,...".
    static std::string _final_stats(const CGAunit& unit, bool lettered);

    // Reads the next non-empty line into line.line, turns its commas into
    // blanks and splits it into line.w / line.n; false at the end of the text.
    static bool _read_line(char*& cursor, LogLine& line);
    // Appends the band (first, last, xien, stat) unless the list is full or
    // a value lies outside what a genome element and a level can hold.
    static void _append_band(int& band_count, int* band_first, int* band_last, uint32_t* band_element, int first,
                             int last, int xien, int stat);
    // Appends the band that carries the plan on up to level last: from
    // level 2 for the first band, else from the level after the previous
    // band.  A level not above the previous band's end adds nothing.
    static void _append_next_band(int& band_count, int* band_first, int* band_last, uint32_t* band_element,
                                  int last, int xien, int stat);

private:
    bool m_named_style = false;
};

class GAimex_varnel : public GAimex {
public:
    void imex_vec2log(const LogSource& source, int band_count, const int* band_first, const int* band_last,
                      const uint32_t* band_element, char* text) override;
    void imex_log2vec(CGAparam& param, int& band_count, int* band_first, int* band_last, uint32_t* band_element,
                      char* text) override;
};

class GAimex_oresim : public GAimex {
public:
    void imex_vec2log(const LogSource& source, int band_count, const int* band_first, const int* band_last,
                      const uint32_t* band_element, char* text) override;
    void imex_log2vec(CGAparam& param, int& band_count, int* band_first, int* band_last, uint32_t* band_element,
                      char* text) override;
};

class GAimex_saibunpai : public GAimex {
public:
    void imex_vec2log(const LogSource& source, int band_count, const int* band_first, const int* band_last,
                      const uint32_t* band_element, char* text) override;
    void imex_log2vec(CGAparam& param, int& band_count, int* band_first, int* band_last, uint32_t* band_element,
                      char* text) override;
};

class GAimex_talessimu : public GAimex {
public:
    void imex_vec2log(const LogSource& source, int band_count, const int* band_first, const int* band_last,
                      const uint32_t* band_element, char* text) override;
    void imex_log2vec(CGAparam& param, int& band_count, int* band_first, int* band_last, uint32_t* band_element,
                      char* text) override;
};

// sscanf for the patterns of the log formats, with %d read by clamped_atoi:
// blanks in the pattern match any run of blanks, %s stores the next word
// (into a buffer of LINE_SIZE bytes), %d the next number, %% and every
// other byte match themselves.  Returns the number of fields stored before
// the first mismatch; the fields after it keep their values.
int scan_log(const char* text, const char* pattern, ...);

// Reads the log file at path (at most LOG_SIZE bytes) and imports it with the
// format's reader.  Not opened, after a warning, when the file cannot be
// opened (nothing is imported then); identity, when given, receives which
// file was read.  A native report saved from the standard output of a
// long search, whose first LOG_SIZE bytes are the banner and progress
// lines, is read from its end instead: the report after its 45 dashes.
LogImport import_log(CGAparam& param, CGAunit& unit, const char* path, const LogFormat& format,
                     FileIdentity* identity = nullptr);

// The bytes of a log as the readers take them: the first LOG_SIZE bytes, up
// to the first zero byte unless the log is UTF-16, converted to Shift_JIS
// when they are UTF-8 or UTF-16.  What the conversion replaced is returned
// for the caller to tell.
InputConversion decode_log(std::string& bytes);

