// A file the player names opens whatever the characters of its name: the
// command line gives names in UTF-8, a Shift_JIS settings file in
// Shift_JIS.  On Windows both spellings are one name (the file system
// spells names in UTF-16); elsewhere a name is its bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileIdentity.h"
#include "platform/FileName.h"
#include "platform/FileOpen.h"
#include "support/scratch_name.h"

namespace fs = std::filesystem;

namespace {

class FileNames : public ::testing::Test {
protected:
    const fs::path dir = varnel_test::scratch_path("varnel-names");
    // "結果 ①.log" as UTF-8 and as Shift_JIS
    const std::string utf8_name = u8"結果 ①.log";
    const std::string sjis_name = "結果 ①.log";

    void SetUp() override
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / fs::u8path(utf8_name), std::ios::binary) << "level 50\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string in_dir(const std::string& name) const { return dir.u8string() + "/" + name; }
};

std::string read_all(std::FILE* file)
{
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return text;
}

} // namespace

TEST_F(FileNames, ANameInUtf8Opens)
{
    std::FILE* file = open_file(in_dir(utf8_name).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_all(file), "level 50\n");
    FileIdentity by_stream;
    FileIdentity by_path;
    EXPECT_TRUE(identity_of(file, by_stream));
    std::fclose(file);
    ASSERT_TRUE(identity_of_path(in_dir(utf8_name).c_str(), by_path));
    EXPECT_TRUE(by_stream == by_path);
    std::ofstream(dir / "other.log") << "x";
    FileIdentity other;
    ASSERT_TRUE(identity_of_path(in_dir("other.log").c_str(), other));
    EXPECT_FALSE(other == by_path);
}

TEST_F(FileNames, ANameInShiftJisIsTheSameNameOnlyOnWindows)
{
#ifdef _WIN32
    const bool one_name = true;
#else
    const bool one_name = false;
#endif
    std::FILE* file = open_file(in_dir(sjis_name).c_str(), "rb");
    EXPECT_EQ(file != nullptr, one_name);
    if (file) {
        EXPECT_EQ(read_all(file), "level 50\n");
        std::fclose(file);
    }
}

// Names Windows gives no file, refused before anything is written; every
// one of them is a name elsewhere.  (The literals are Shift_JIS: the
// second bytes of 表 and ポ are those of \\ and |, which the characters
// do not hold.)
TEST(FileNameCheck, WindowsRefusesDeviceNamesReservedCharactersAndBytesOfNoCharacter)
{
    const struct {
        const char* name;
        NameProblem problem;
        const char* part;
    } cases[] = {
        {"plan.json", NameProblem::none, ""},
        {u8"結果 ①/my plan.json", NameProblem::none, ""},
        {"表ポ.json", NameProblem::none, ""},
        {"C:\\plans\\out.json", NameProblem::none, ""},
        {"\\\\server\\share\\out.json", NameProblem::none, ""},
        {"console.json", NameProblem::none, ""},
        {"COM10.json", NameProblem::none, ""},
        {"NUL", NameProblem::device_name, "NUL"},
        {"con", NameProblem::device_name, "con"},
        {"out/Aux.json", NameProblem::device_name, "Aux.json"},
        {"LPT1 .txt", NameProblem::device_name, "LPT1 .txt"},
        {"COM3", NameProblem::device_name, "COM3"},
        {"\"my plan.json\"", NameProblem::reserved_character, "\""},
        {"what?.json", NameProblem::reserved_character, "?"},
        {"a|b.json", NameProblem::reserved_character, "|"},
        {"dir\\c:d.json", NameProblem::reserved_character, ":"},
        {"tab\there.json", NameProblem::reserved_character, "\t"},
        {"caf\xe9 .json", NameProblem::no_characters, ""},
    };
#ifdef _WIN32
    const bool windows = true;
#else
    const bool windows = false;
#endif
    for (const auto& c : cases) {
        const NameCheck check = check_file_name(c.name);
        EXPECT_EQ(check.problem, windows ? c.problem : NameProblem::none) << c.name;
        EXPECT_EQ(check.part, windows ? c.part : "") << c.name;
    }
}
