// The table of log formats: every place finds a format by its row, so no
// two rows may share a name, a key or a download, and a name or key of no
// row finds none.
#include <gtest/gtest.h>

#include <set>

#include "imex/GAimex.h"

TEST(LogFormats, EachRowIsFoundByItsNameAndKeyAndSharesNoneOfThem)
{
    std::set<std::string> keys;
    std::set<std::string> downloads;
    for (const LogFormat& format : log_formats()) {
        EXPECT_EQ(find_log_format(format.name), &format) << format.name;
        EXPECT_EQ(log_format_of_import_key(format.import_key), &format) << format.name;
        for (const std::string& key : {format.import_key, format.export_key})
            EXPECT_TRUE(keys.insert(key).second) << key << " twice";
        EXPECT_TRUE(downloads.insert(format.download).second) << format.download << " twice";
        EXPECT_TRUE(format.make()) << format.name;
    }
    EXPECT_EQ(native_log_format().import_key, "import_varnel");
    EXPECT_EQ(native_log_format().download, "report");
}

TEST(LogFormats, UnknownNamesAndKeysFindNone)
{
    for (const char* text : {"", "auto", "Varnel", "import_", "export_oresim", "oresim "}) {
        EXPECT_EQ(find_log_format(text), nullptr) << text;
        EXPECT_EQ(log_format_of_import_key(text), nullptr) << text;
    }
}
