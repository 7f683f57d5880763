// The six exports of a run: each written whatever became of the others and
// whatever the order of their keys, the logs in Shift_JIS, the page and the
// document in UTF-8, and export_varnel the very report the run printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"
#include "text/Encoding.h"

namespace fs = std::filesystem;
using varnel_test::ProcessOptions;
using varnel_test::ProcessResult;

namespace {

const fs::path RUNS = fs::path(VARNEL_SOURCE_DIR) / "tests" / "fixtures" / "runs";
const std::string SEPARATOR = std::string(45, '-') + "\n\n";
const std::vector<std::string> KINDS = {"oresim", "saibunpai", "talessimu", "varnel", "html", "json"};

class Exports : public ::testing::Test {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-exports"};
    const fs::path& dir = scratch.path();

    void SetUp() override
    {
        varnel_test::write_file(dir / "empty.cfg", "");
        fs::copy_file(RUNS / "ispin_report.log", dir / "ispin_report.log");
        fs::create_directories(dir / "a");
        fs::create_directories(dir / "b");
    }

    // An evaluation of the sample report, which takes no time: two runs
    // print and write the same bytes.
    ProcessResult run(const std::vector<std::pair<std::string, std::string>>& exports)
    {
        ProcessOptions options;
        options.directory = dir.string();
        options.args = {"-c", "empty.cfg", "import_varnel", "ispin_report.log", "opt_evaluate_only", "1"};
        for (const auto& [kind, path] : exports)
            options.args.insert(options.args.end(), {"export_" + kind, path});
        return varnel_test::run_process(varnel_test::program_under_test(), options);
    }

    std::string read(const std::string& name) { return varnel_test::read_file(dir / name); }
};

} // namespace

TEST_F(Exports, EachIsWrittenWhateverTheOthersAndTheKeyOrder)
{
    std::vector<std::pair<std::string, std::string>> all;
    for (const std::string& kind : KINDS)
        all.push_back({kind, "a/plan." + kind});
    const ProcessResult first = run(all);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(varnel_test::warnings_in(first.err), "");
    const std::string report = first.out.substr(first.out.find(SEPARATOR) + SEPARATOR.size());
    EXPECT_EQ(read("a/plan.varnel") + "\n", report);

    EXPECT_EQ(read("a/plan.html").rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(read("a/plan.json").rfind("{\n  \"format\": \"varnel-plan\"", 0), 0u);
    const std::string name = sjis_to_utf8("イスピン");
    for (const char* utf8 : {"a/plan.html", "a/plan.json"}) {
        std::string text = read(utf8);
        EXPECT_NE(text.find(name), std::string::npos) << utf8;
        EXPECT_TRUE(utf8_input_to_sjis(text).converted) << utf8 << " is UTF-8";
    }
    for (const char* sjis : {"a/plan.varnel", "a/plan.oresim", "a/plan.saibunpai", "a/plan.talessimu"}) {
        std::string text = read(sjis);
        EXPECT_FALSE(utf8_input_to_sjis(text).converted) << sjis << " is Shift_JIS";
    }

    // The other order, the page into a missing folder and the document
    // over the imported log: the four logs as before, the two others not
    // written, the log untouched.
    const std::string log = read("ispin_report.log");
    std::vector<std::pair<std::string, std::string>> reversed;
    for (auto it = KINDS.rbegin(); it != KINDS.rend(); ++it)
        reversed.push_back({*it, "b/plan." + *it});
    reversed[0].second = "ispin_report.log";
    reversed[1].second = "missing/plan.html";
    const ProcessResult second = run(reversed);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, first.out + "warning : ログファイルが書き込めません : missing/plan.html\n"
                                      "warning : ログファイルが書き込めません : ispin_report.log\n");
    EXPECT_NE(second.err.find("error : 読み込んだファイルには書き出しません : ispin_report.log"), std::string::npos);
    EXPECT_NE(second.err.find("error : 書き出し先のディレクトリがありません : missing/plan.html"), std::string::npos);
    EXPECT_EQ(read("ispin_report.log"), log);
    for (const std::string kind : {"oresim", "saibunpai", "talessimu", "varnel"})
        EXPECT_EQ(read("b/plan." + kind), read("a/plan." + kind)) << kind;
    EXPECT_FALSE(fs::exists(dir / "b/plan.html"));
    EXPECT_FALSE(fs::exists(dir / "b/plan.json"));

    // The page and the document alone, each without the other.
    EXPECT_EQ(run({{"html", "b/plan.html"}}).status, 0);
    EXPECT_EQ(run({{"json", "b/plan.json"}}).status, 0);
    EXPECT_EQ(read("b/plan.html"), read("a/plan.html"));
    EXPECT_EQ(read("b/plan.json"), read("a/plan.json"));
}
