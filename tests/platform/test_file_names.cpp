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
