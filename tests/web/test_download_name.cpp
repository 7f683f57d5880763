// Downloads are saved under the character, the level and what they hold,
// a name every browser reads back.  The literals of this file are
// Shift_JIS, as the program's texts are.
#include <gtest/gtest.h>

#include "text/Encoding.h"
#include "web/DownloadName.h"

TEST(DownloadName, NamesCharacterLevelAndKind)
{
    const std::string name = download_name(sjis_to_utf8("ルシアン"), 120, "計画.html");
    EXPECT_EQ(name, sjis_to_utf8("ルシアン-Lv120-計画.html"));
    EXPECT_EQ(attachment_header(name),
              "attachment; filename=\"_-Lv120-_.html\"; "
              "filename*=UTF-8''%E3%83%AB%E3%82%B7%E3%82%A2%E3%83%B3-Lv120-%E8%A8%88%E7%94%BB.html");
    // What would end the header or the quoted name is encoded too.
    EXPECT_EQ(attachment_header("a\"b\r\nc d.cfg"), "attachment; filename=\"a_b_c_d.cfg\"; filename*=UTF-8''a%22b%0D%0Ac%20d.cfg");
}
