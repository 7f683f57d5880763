// POST /api/compare: the page's server compares two plans exactly as
// varnel --compare does, and answers the comparison document or its page.
#include <gtest/gtest.h>

#include <string>

#include "support/program.h"
#include "web_fixture.h"

using varnel_test::json;
using varnel_test::RUNS;

namespace {

// Posts two simulator logs and a settings text as one multipart form and holds the answer against
// what the command line makes of the same logs. The fixture builds the basic form; a test alters
// or extends its parts, posts it and reads the JSON answer. Where the two ways are compared, the
// binary runs in a directory holding the logs under the names the form gives, exports its document
// to a file, and that file is parsed as the expected value. Refusals are told apart by status and
// by the plan they name.
class CompareRoute : public varnel_test::WebServerTest {
protected:
    // The order of the parts matters to callers: index 0 is log A, 1 is log B and 2 the settings,
    // and tests edit or erase parts by position. The settings part has no file name, so it goes
    // out as a plain field.
    httplib::MultipartFormDataItems plans(const std::string& settings) const
    {
        return {{"log_a", varnel_test::read_file(RUNS / "mira.talessimu.log"), "mira.talessimu.log", ""},
                {"log_b", varnel_test::read_file(RUNS / "ispin_report.log"), "ispin_report.log", ""},
                {"settings", settings, "", ""}};
    }
};

} // namespace

TEST_F(CompareRoute, AnswersTheCommandLinesComparison)
{
    varnel_test::ScratchDirectory scratch{"varnel-compare-route"};
    const std::string file = (scratch.path() / "c.json").string();
    // The export path is absolute because the command first changes into RUNS, where the bare log
    // names resolve. With /dev/null as configuration, level 60 is the one setting given, as in the
    // form.
    varnel_test::output_of("cd '" + RUNS.string() + "' && '" VARNEL_BINARY
                           "' --compare mira.talessimu.log ispin_report.log -c /dev/null level 60 export_json '" +
                           file + "'");
    const json expected = json::parse(varnel_test::read_file(file));
    const auto r = post_form("/api/compare", plans("level 60\n"));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const json answered = body_of(r);
    // The document sits under its own key, with the diagnostics beside it, so the whole exported
    // file can be compared for equality.
    EXPECT_EQ(answered["comparison"], expected);
    EXPECT_TRUE(answered["diagnostics"]["a"].is_array());

    const auto page = post_form("/api/compare?view=page", plans("level 60\n"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
    EXPECT_NE(page->body.find("<svg class=\"comparison wide\""), std::string::npos);
}

// Plan B may be read under settings of its own, as a run kept by the page
// was made.
TEST_F(CompareRoute, PlanBMayHaveItsOwnSettings)
{
    httplib::MultipartFormDataItems items = plans("level 60\n");
    // Only B's level changes: A still reads the shared settings, so the answer must show 60 and
    // 80.
    items.push_back({"settings_b", "level 80\n", "", ""});
    const auto r = post_form("/api/compare", items);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const json comparison = body_of(r)["comparison"];
    EXPECT_EQ(comparison["plans"][0]["plan"]["level"], 60);
    EXPECT_EQ(comparison["plans"][1]["plan"]["level"], 80);
}

TEST_F(CompareRoute, RefusesWhatCannotBeCompared)
{
    // Both plans get the refused level, and the answer names A.
    const auto refused = post_form("/api/compare", plans("level 300\n"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 422);
    EXPECT_EQ(body_of(refused)["plan"], "A");
    EXPECT_EQ(body_of(refused)["refusal"]["key"], "level");

    httplib::MultipartFormDataItems one = plans("");
    // Erases log_b. An absent part is a 400, while a part that is present but unusable is a 422.
    one.erase(one.begin() + 1);
    const auto missing = post_form("/api/compare", one);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 400);

    httplib::MultipartFormDataItems no_plan = plans("");
    no_plan[1].content = "no plan here\n";
    const auto unreadable = post_form("/api/compare", no_plan);
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->status, 422);

    const auto file_key = post_form("/api/compare", plans("import_oresim x.log\n"));
    ASSERT_TRUE(file_key);
    EXPECT_EQ(file_key->status, 422) << "the page names no file";
}

// A continued plan goes on from the log the page sends as its history
// ("history", or B's own "history_b"), as --history gives it: the same
// comparison as the command line's, which names the other plan instead
// when that plan is the history itself.
TEST_F(CompareRoute, ContinuesAsTheCommandLineContinues)
{
    const std::filesystem::path source(VARNEL_SOURCE_DIR);
    const std::filesystem::path compare = source / "tests" / "fixtures" / "compare";
    varnel_test::ScratchDirectory scratch{"varnel-compare-continued"};
    // Puts the log in the scratch directory for the command line and returns the same bytes for
    // the form, so both sides see equal content under equal names.
    const auto copy = [&](const std::filesystem::path& from, const char* name) {
        std::filesystem::copy_file(from, scratch.path() / name);
        return varnel_test::read_file(from);
    };
    const std::string history = copy(source / "examples" / "lucian_level60.log", "lucian60.log");
    const std::string stab = copy(compare / "lucian60_to120_stab.log", "stab.log");
    const std::string dex = copy(compare / "lucian60_to120_dex.log", "dex.log");
    const std::string oresim = copy(RUNS / "lucian.oresim.log", "lucian.oresim.log");
    // Each call overwrites c.json, so the result is parsed before the next run.
    const auto command_line = [&](const std::string& args) {
        varnel_test::output_of("cd '" + scratch.path().string() + "' && '" VARNEL_BINARY "' --compare " + args +
                               " -c /dev/null export_json c.json 2>/dev/null");
        return json::parse(varnel_test::read_file(scratch.path() / "c.json"));
    };
    // A lambda that returns a value cannot use ASSERT macros; an answer other than 200 yields a
    // null json, which equals no comparison document.
    const auto page = [&](const httplib::MultipartFormDataItems& items) {
        const auto r = post_form("/api/compare", items);
        EXPECT_TRUE(r);
        EXPECT_EQ(r->status, 200) << r->body;
        return r && r->status == 200 ? body_of(r)["comparison"] : json();
    };
    const httplib::MultipartFormDataItems two_continuations = {
        {"log_a", stab, "stab.log", ""}, {"log_b", dex, "dex.log", ""}, {"history", history, "lucian60.log", ""}};
    EXPECT_EQ(page(two_continuations), command_line("--history lucian60.log stab.log dex.log"));
    // Plan A is itself the history here, so the command line needs no --history, and B's origin is
    // told as "A" instead of a file name.
    const json with_log = page({{"log_a", history, "lucian60.log", ""},
                                {"log_b", stab, "stab.log", ""},
                                {"history", history, "lucian60.log", ""}});
    EXPECT_EQ(with_log, command_line("lucian60.log stab.log"));
    EXPECT_EQ(with_log["plans"][1]["continues"]["from"], "A");

    httplib::MultipartFormDataItems own = two_continuations;
    // history_b replaces the shared history for B alone; A still continues from lucian60.log.
    own.push_back({"history_b", oresim, "lucian.oresim.log", ""});
    const json each = page(own);
    EXPECT_EQ(each["plans"][0]["continues"]["file"], "lucian60.log");
    EXPECT_EQ(each["plans"][1]["continues"]["file"], "lucian.oresim.log");
    EXPECT_EQ(each["plans"][1]["continues"]["log_format"], "oresim");

    httplib::MultipartFormDataItems no_plan = two_continuations;
    // Index 2 is the history part. Both plan logs stay readable, so the refusal must name the
    // history, not A or B.
    no_plan[2].content = "no plan here\n";
    no_plan.push_back({"format_history", "varnel", "", ""});
    const auto refused = post_form("/api/compare", no_plan);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 422);
    EXPECT_EQ(body_of(refused)["plan"], "history");
}
