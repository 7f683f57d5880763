// What the four formats share: the line reader, the stat adjustment, the
// band limits, the text writer and the import from a file.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "text/Console.h"
#include "imex_fixture.h"

namespace {

std::string temp_path(const char* name)
{
    // TempDir ends in a separator, so the name is simply appended. The directory is shared and the
    // names are fixed, so each test file needs a name of its own.
    return testing::TempDir() + name;
}

void write_file(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps CR and zero bytes as given. The temporary stream is closed at the end of
    // the statement, so the file is complete before a test imports it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every reader walks its text with the same loop; a minimal format shows it.
class LineProbe : public GAimex {
public:
    // What the reader saw comes back here, not through the bands: the probe leaves the count at
    // the 0 that read_bands starts with, so that call returns an empty list.
    std::vector<std::vector<std::string>> lines;
    void imex_vec2log(const LogSource&, int, const int*, const int*, const uint32_t*, char*) override {}
    void imex_log2vec(CGAparam&, int&, int*, int*, uint32_t*, char* text) override
    {
        // One record serves for every line, and _read_line moves the cursor on. The words are
        // copied out before the next call overwrites them; n says how many of them belong to this
        // line, and 0 gives an empty entry.
        LogLine line{};
        char* cursor = text;
        while (_read_line(cursor, line)) {
            lines.emplace_back(line.w, line.w + line.n);
        }
    }
};

std::vector<std::vector<std::string>> split_lines(const std::string& text)
{
    LineProbe probe;
    read_bands(probe, *default_param(), text);
    return probe.lines;
}

using Words = std::vector<std::vector<std::string>>;

TEST(LineLoop, SplitsAtBlanksAndCommasUpToFourWords)
{
    EXPECT_EQ(split_lines("50,STAB\n"), (Words{{"50", "STAB"}}));
    EXPECT_EQ(split_lines("a\tb c d e f\n"), (Words{{"a", "b", "c", "d"}}));
    // A CR or an LF ends a line, and lines with no characters at all are skipped. The line of two
    // blanks and the one with a lone comma do count, which gives the two empty entries before x.
    EXPECT_EQ(split_lines("\r\n\r\r\n  \n,\nx\r"), (Words{{}, {}, {"x"}})) << "blank-only lines have no words";
}

TEST(LineLoop, CutsLongLinesAndSkipsTheirRest)
{
    std::string word(1500, 'a');
    Words words = split_lines(word + " b\nnext\n");
    ASSERT_EQ(words.size(), 2u);
    // The first word alone fills the line, leaving one place for the terminator. The rest of it,
    // with the b behind it, is dropped up to the line feed, so reading resumes at next and not
    // within the long line.
    EXPECT_EQ(words[0], (std::vector<std::string>{std::string(LINE_SIZE - 1, 'a')}));
    EXPECT_EQ(words[1], (std::vector<std::string>{"next"}));
}

// The same log with CR LF line ends and blank lines between them reads the
// same, in every format.
class LineEnds : public testing::TestWithParam<int> {};

const char* const SAMPLE_LOG[] = {
    "ルシアン/突き型\nLv     = 30\nRandom = 40%\nLv  2 - Lv 10 | 火炎系 STAB | 1\nLv 11 - Lv 30 | 剣系   HACK | 1\n"
    "STAB   =  40.00\n",
    "Bonus        : 40%\nXien         : 火炎系 STAB/HACK\nLV   2 -  10 : STAB 極振り\nLV  11       : HACK 極振り\n"
    "ルシアン/突き Bonus: 1 / 29 Point: 0\nLV:30 STAB 40 HACK 3 INT 1 DEF 10 MR 5 DEX 20 AGI 30\n",
    "[ ルシアン / 突き型 ]\n[ 系統: 火炎系 /ランダム: 40 % ](Lv1->2)\n\x94\x97\xCD S を値 40 (Lv10)まで上げ\n"
    "\x94\x97\xCD H を値 3 (Lv30)まで上げ\nL30,S40,H3,I1,F10,M5,X20,A30,P0,R11/29\n",
    "ルシアン／突き型\nLv2からランダム40%\n火炎系先行 STAB40(Lv10)になるまでSTAB上げ\n"
    "火炎系先行 HACK3(Lv30)になるまでHACK上げ\nLV 30 STAB 40 HACK 3 INT 1 DEF 10 MR 5 DEX 20 AGI 30\n",
};

std::string with_crlf_and_blank_lines(const std::string& text)
{
    std::string out = "\r\n";
    for (char c : text) {
        // Each line feed becomes a CR LF line end, an empty CR LF line and an empty LF line:
        // "a\nb" turns into "\r\na\r\n\r\n\nb". Going byte by byte is fine for Shift_JIS, whose
        // second bytes are never a line feed.
        out += c == '\n' ? std::string("\r\n\r\n\n") : std::string(1, c);
    }
    return out;
}

struct ReadResult {
    std::vector<Band> bands;
    // Style, character, level and random rate come first, then the stat minimums, so fields[4] is
    // STAB.
    std::vector<int> fields;
};

ReadResult read_all(int format, const std::string& text)
{
    const auto record = default_param();
    CGAparam& param = *record;
    // Fields a log does not carry keep the preset value in both readings, so they compare equal
    // instead of depending on the defaults.
    preset_read_fields(param);
    auto imex = format_at(format).make();
    ReadResult result{read_bands(*imex, param, text), {param.m_style, param.m_chara, param.m_level,
                                                       param.m_opt_random_rate}};
    result.fields.insert(result.fields.end(), param.m_stat_min, param.m_stat_min + STAT_NUM);
    return result;
}

TEST_P(LineEnds, CrLfAndBlankLinesReadTheSame)
{
    ReadResult lf = read_all(GetParam(), SAMPLE_LOG[GetParam()]);
    ReadResult crlf = read_all(GetParam(), with_crlf_and_blank_lines(SAMPLE_LOG[GetParam()]));
    EXPECT_EQ(crlf.bands, lf.bands);
    EXPECT_EQ(crlf.fields, lf.fields);
    // Two readings that both found nothing would also be equal, so the checks from here on pin
    // down what was read. This one has to stop the test, since the next line takes the first band.
    ASSERT_GE(lf.bands.size(), 2u);
    EXPECT_EQ(lf.bands[0], (Band{2, 10, 1, 0}));
    EXPECT_EQ(lf.fields[0], 2) << "style";
    EXPECT_EQ(lf.fields[4], 40) << "STAB";
}

// The numbers index both the table of formats and SAMPLE_LOG, so another format needs a sample as
// well as a number here.
INSTANTIATE_TEST_SUITE_P(AllFormats, LineEnds, testing::Values(0, 1, 2, 3));

// A stat above 5 becomes a target; 5, lower and negative values drop the
// stat out of the score.
TEST(FixStat, StatsAboveFiveBecomeTargets)
{
    const auto record = default_param();
    CGAparam& param = *record;
    const int read[STAT_NUM] = {3, 5, 6, -1, 40, 0, 255};
    const int min[STAT_NUM] = {0, 0, 6, 0, 40, 0, 255};
    const int max[STAT_NUM] = {0, 0, 255, 0, 255, 0, 255};
    const int wei[STAT_NUM] = {0, 0, 1, 0, 1, 0, 1};
    for (int s = 0; s < STAT_NUM; ++s) {
        param.m_stat_min[s] = read[s];
        // 100 and 7 appear in none of the expected rows, so a maximum or weight left untouched is
        // noticed. Traced for two stats: 6 gives minimum 6, maximum 255, weight 1, while 5 gives 0
        // for all three.
        param.m_stat_max[s] = 100;
        param.m_stat_wei[s] = 7;
    }
    GAimex::_fix_stat(param);
    for (int s = 0; s < STAT_NUM; ++s) {
        EXPECT_EQ(param.m_stat_min[s], min[s]) << s;
        EXPECT_EQ(param.m_stat_max[s], max[s]) << s;
        EXPECT_EQ(param.m_stat_wei[s], wei[s]) << s;
    }
}

TEST(FixStat, ImportAppliesItAfterReading)
{
    const auto record = default_param();
    CGAparam& param = *record;
    CGAunit unit;
    char text[] = "LV:99 STAB 40 HACK 3 INT 1 DEF 10 MR 5 DEX 20 AGI 30\n";
    GAimex_oresim imex;
    // read_bands runs the reader alone; import_log also adjusts the stats afterwards. STAB 40
    // therefore becomes a target, and HACK 3, though read, ends with minimum, maximum and weight
    // 0.
    imex.import_log(param, unit, text);
    EXPECT_EQ(param.m_level, 99);
    EXPECT_EQ(param.m_stat_min[0], 40);
    EXPECT_EQ(param.m_stat_wei[0], 1);
    EXPECT_EQ(param.m_stat_min[1], 0);
    EXPECT_EQ(param.m_stat_max[1], 0);
    EXPECT_EQ(param.m_stat_wei[1], 0);
}

std::string native_rows(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "Lv " + std::to_string(i % LEVEL_NUM) + " - Lv " + std::to_string(i % LEVEL_NUM) + " | 火炎系 / HACK\n";
    }
    return text;
}

TEST(BandLimits, BandsPastTheListAreIgnored)
{
    GAimex_varnel imex;
    // Row i covers the single level i, so the last band kept, at level 255, is row 255; the 44
    // rows after it are ignored without disturbing those already in the list.
    std::vector<Band> bands = read_bands(imex, *default_param(), native_rows(300));
    ASSERT_EQ(bands.size(), size_t(BAND_MAX));
    EXPECT_EQ(bands.front(), (Band{0, 0, 1, 1}));
    EXPECT_EQ(bands.back(), (Band{255, 255, 1, 1}));
}

TEST(BandLimits, BandsTheGenomeCannotHoldAreDropped)
{
    GAimex_varnel imex;
    const char* text = "Lv 2 - Lv 3 | クロエ/雷術型 / STAB\n"  // skill line 35
                       "Lv 2 - Lv 3 | 火炎系 / 剣系\n"         // stat 9
                       "Lv 2 - Lv 256 | 火炎系 / STAB\n"
                       "Lv -1 - Lv 3 | 火炎系 / STAB\n"
                       "Lv 0 - Lv 255 | 反撃系 / AGI\n";
    // The first four rows each break one limit: skill line, stat, last level, first level. A
    // dropped row does not end the reading, and the fifth shows that levels 0 and 255 themselves
    // are allowed.
    EXPECT_EQ(read_bands(imex, *default_param(), text), (std::vector<Band>{{0, 255, 25, 6}}));
}

TEST(Strcat, AppendsLinesWithLineFeeds)
{
    // _strcat gets no buffer size and bounds the text by LOG_SIZE, so a buffer this small serves
    // only because the lines are short. The text has to be terminated before the first call.
    char text[64] = "";
    GAimex::_strcat(text, "Lv     = %d", 99);
    GAimex::_strcat(text, "%s", "x");
    EXPECT_STREQ(text, "Lv     = 99\nx\n");
}

TEST(Strcat, BoundsTheLineAndTheText)
{
    std::vector<char> text(LOG_SIZE + 8, '#');
    text[0] = '\0';
    GAimex::_strcat(text.data(), "%s", std::string(2000, 'a').c_str());
    EXPECT_EQ(std::string(text.data()), std::string(LINE_SIZE - 1, 'a') + "\n");

    // Leaves room for two characters and the terminator. Of "cdef" and its line feed, c and d
    // still fit, so the text ends in "bcd" without a line feed; a further append to the full text
    // changes nothing.
    std::memset(text.data(), 'b', LOG_SIZE - 3);
    text[LOG_SIZE - 3] = '\0';
    GAimex::_strcat(text.data(), "%s", "cdef");
    EXPECT_EQ(std::strlen(text.data()), size_t(LOG_SIZE - 1));
    EXPECT_EQ(std::string(text.data() + LOG_SIZE - 4), "bcd");
    EXPECT_EQ(text[LOG_SIZE], '#') << "nothing written past the text";
    GAimex::_strcat(text.data(), "%s", "more");
    EXPECT_EQ(std::strlen(text.data()), size_t(LOG_SIZE - 1));
}

// A writer prints the plan it is given and nothing else: the same plan
// gives the same text however many other plans were evaluated and written
// in between.
class WriterSource : public testing::TestWithParam<int> {};

TEST_P(WriterSource, SamePlanGivesTheSameTextWithAnotherPlanInBetween)
{
    const auto param = planned_param(30, 50);
    CGAunit planned;
    CGAunit other;
    fill_levels(planned, 2, 30, 1, 0);  // 火炎系 STAB
    fill_levels(other, 2, 30, 9, 4);    // 剣系 MR
    const auto imex = format_at(GetParam()).make();
    const auto plan = evaluated_plan(*param, planned);
    const SearchSummary search;
    const std::string first = export_text(*imex, {*param, *plan, search});
    // The same writer and settings are used for both plans, so anything a writer kept from the
    // other plan would show in the third text. The last check makes sure that the two plans do
    // print differently.
    const std::string between = export_text(*imex, *param, other);
    EXPECT_EQ(export_text(*imex, {*param, *plan, search}), first);
    EXPECT_NE(between, first);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, WriterSource, testing::Values(0, 1, 2, 3));

class ImportFile : public testing::Test {
protected:
    // The reference below is bound to this record, so the record has to be declared first.
    std::unique_ptr<AdjustableRecord> record = std::make_unique<AdjustableRecord>();
    AdjustableRecord& param = *record;
    CGAunit unit;
};

TEST_F(ImportFile, MissingFileWarnsAndReportsNoImport)
{
    std::string path = temp_path("imex_missing_dir/none.log");
    testing::internal::CaptureStdout();
    const bool imported = import_log(param, unit, path.c_str(), native_log_format()).opened;
    // Flushed before the captured text is taken, so that nothing the console still holds is
    // missing from it.
    console_flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "warning : ログファイルが開けません : " + path + "\n");
    EXPECT_FALSE(imported);
}

// A directory opens like a file on this system, but cannot be read.
TEST_F(ImportFile, DirectoryIsAFileThatCannotBeOpened)
{
    std::string path = testing::TempDir();
    // Set beforehand to show that a failed import leaves both the settings and the build as they
    // were.
    param.m_level = 77;
    unit.m_genom[2] = make_element(3, 4);
    testing::internal::CaptureStdout();
    const bool imported = import_log(param, unit, path.c_str(), native_log_format()).opened;
    console_flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "warning : ログファイルが開けません : " + path + "\n");
    EXPECT_FALSE(imported);
    EXPECT_EQ(param.m_level, 77);
    EXPECT_EQ(param.m_stat_wei[0], 1) << "no stat adjustment without an import";
    EXPECT_EQ(unit.m_genom[2], make_element(3, 4));
}

// The byte read to tell a file from a directory is not lost.
TEST_F(ImportFile, FirstByteOfTheFileIsRead)
{
    std::string path = temp_path("imex_first_byte.log");
    write_file(path, "Lv     = 9\n");
    EXPECT_TRUE(import_log(param, unit, path.c_str(), native_log_format()));
    EXPECT_EQ(param.m_level, 9);
    // An empty file gives no first byte either, yet it counts as opened, unlike a directory.
    std::string empty = temp_path("imex_empty.log");
    write_file(empty, "");
    EXPECT_TRUE(import_log(param, unit, empty.c_str(), native_log_format())) << "an empty file is a log without lines";
}

TEST_F(ImportFile, ReadFileReportsTheImportAndWritesTheBuild)
{
    std::string path = temp_path("imex_native.log");
    write_file(path, "Lv     = 40\nLv  2 - Lv 40 | 火炎系 STAB | 1\n");
    EXPECT_TRUE(import_log(param, unit, path.c_str(), native_log_format()));
    EXPECT_EQ(param.m_level, 40);
    EXPECT_EQ(unit.m_genom[2], make_element(1, 0));
    EXPECT_EQ(unit.m_genom[40], make_element(1, 0));
    EXPECT_EQ(unit.m_genom[41], 0u);
    EXPECT_FALSE(unit.m_evaluated);
}

TEST_F(ImportFile, ReadsTheFirst65536BytesUpToAZeroByte)
{
    std::string cut = temp_path("imex_cut.log");
    std::string line = "Lv     = 12";
    // The line feeds push the line to the very end of the first LOG_SIZE bytes. The 3 that would
    // make it 123 is the first byte past the limit, and the Random line lies beyond it too, so the
    // rate stays 77.
    write_file(cut, std::string(LOG_SIZE - line.size(), '\n') + line + "3\nRandom = 30%\n");
    param.m_opt_random_rate = 77;
    import_log(param, unit, cut.c_str(), native_log_format());
    EXPECT_EQ(param.m_level, 12) << "the line cut at the limit is read in its cut form";
    EXPECT_EQ(param.m_opt_random_rate, 77);

    std::string zero = temp_path("imex_zero.log");
    // The length is given because a plain literal would end at the zero byte: 12 bytes of the
    // level line, the zero and 13 bytes of the Random line make 26.
    write_file(zero, std::string("Lv     = 21\n\0Random = 30%\n", 26));
    import_log(param, unit, zero.c_str(), native_log_format());
    EXPECT_EQ(param.m_level, 21);
    EXPECT_EQ(param.m_opt_random_rate, 77);
}

TEST_F(ImportFile, LaterImportOverwritesWhereBandsOverlap)
{
    std::string first = temp_path("imex_first.log");
    std::string second = temp_path("imex_second.log");
    write_file(first, "Lv  2 - Lv 20 | 火炎系 STAB | 1\n");
    write_file(second, "Xien         : 剣系 STAB/HACK\nLV  10 -  15 : HACK 極振り\n");
    import_log(param, unit, first.c_str(), native_log_format());
    import_log(param, unit, second.c_str(), *find_log_format("oresim"));
    unit.m_genom[0] = unit.m_genom[1] = 0;
    // This record is not validated, so the range of levels is set by hand before the bands are
    // listed. The second log replaces levels 10 to 15 only, which splits the first log's band in
    // two.
    param.m_genom_first = 2;
    param.m_genom_last = 20;
    EXPECT_EQ(genome_bands(param, unit), (std::vector<Band>{{2, 9, 1, 0}, {10, 15, 9, 1}, {16, 20, 1, 0}}));
}

} // namespace
