// The report page: every text escaped, nothing to load, and, rendered by
// a real browser (headless Chromium), the stats, the bands, the targets
// missed and the distributions in its DOM and a real picture on screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/StopReason.h"
#include "png.h"
#include "report/ComparisonDocument.h"
#include "report/ComparisonPage.h"
#include "report/PlanPage.h"
#include "report_run.h"
#include "text/Encoding.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using varnel_test::ProcessResult;

namespace {

// A fixture whose plan misses one of its targets (INT by 4 points).
const char FIXTURE[] = "tichel_no_elite";
const int WIDTH = 1100;
const int HEIGHT = 3000;
const uint32_t STAT_COLOURS[7] = {0xd62728, 0xff7f0e, 0x1f77b4, 0x8c564b, 0x9467bd, 0x2ca02c, 0x17becf};

std::vector<std::vector<std::string>> all_matches(const std::string& text, const std::string& pattern)
{
    std::vector<std::vector<std::string>> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
        std::vector<std::string> groups;
        for (size_t g = 1; g < it->size(); g++)
            groups.push_back((*it)[g]);
        found.push_back(groups);
    }
    return found;
}

bool is_executable(const std::string& path)
{
    return !path.empty() && access(path.c_str(), X_OK) == 0 && !fs::is_directory(path);
}

// VARNEL_CHROMIUM, else chromium on the PATH; empty when there is none.
std::string find_chromium()
{
    if (const char* given = std::getenv("VARNEL_CHROMIUM"); given != nullptr && *given != '\0')
        return given;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t at = 0; at <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::string candidate = dirs.substr(at, end - at) + "/chromium";
        if (is_executable(candidate))
            return candidate;
        at = end + 1;
    }
    return "";
}

// One headless run with a profile of its own; the sandbox cannot start
// as root, so only then is it left out.
ProcessResult run_chromium(const std::string& browser, const fs::path& profile, std::vector<std::string> args)
{
    varnel_test::ProcessOptions options;
    options.args = {"--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--no-first-run", "--user-data-dir=" + profile.string()};
    if (geteuid() == 0)
        options.args.push_back("--no-sandbox");
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.timeout_seconds = 120;
    return varnel_test::run_process(browser, options);
}

class ReportPage : public ::testing::Test {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-page"};
    fs::path page_file = scratch.path() / "plan.html";
    std::string page;
    json document;

    void SetUp() override
    {
        const fs::path json_file = scratch.path() / "plan.json";
        const ProcessResult run = varnel_test::run_fixture(
            FIXTURE, {"export_html", page_file.string(), "export_json", json_file.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        page = varnel_test::read_file(page_file);
        document = varnel_test::parsed_document(json_file);
        ASSERT_TRUE(document.is_object());
    }
};

// Every text of the document a hostile name: the page must show each
// escaped.
const std::string HOSTILE = "<i>\"&'x";

json hostile_document(json d)
{
    d["character"]["name"] = HOSTILE;
    d["style"]["name"] = HOSTILE;
    for (json& stat : d["names"]["stats"])
        stat["name"] = HOSTILE;
    for (json& line : d["names"]["skill_lines"])
        line = HOSTILE;
    for (json& band : d["bands"]) {
        band["xien"]["name"] = HOSTILE;
        band["stat"]["name"] = HOSTILE;
    }
    d["settings"]["ignored_skill_lines"] = json::array({HOSTILE});
    for (json& quantity : d["quantities"])
        quantity["name"] = HOSTILE;
    return d;
}

} // namespace

// Names come from the game's tables today, but the page is drawn from any
// document (a server will send its own): every text of it goes through
// the escape, in content and in attributes alike.
TEST_F(ReportPage, EscapesEveryTextOfTheDocument)
{
    const json d = hostile_document(document);
    const std::string text = plan_page(d);
    EXPECT_EQ(text.find("<i>"), std::string::npos);
    EXPECT_EQ(text.find(HOSTILE), std::string::npos);
    const std::string escaped = "&lt;i&gt;&quot;&amp;&#39;x";
    size_t count = 0;
    for (size_t at = text.find(escaped); at != std::string::npos; at = text.find(escaped, at + 1))
        count++;
    // title and heading, the style twice more, 7 stats in the legend, the
    // settings, the bands' and the final tables, each band twice in the
    // chart and once in the table, the ignored line, 4 quantities
    EXPECT_GE(count, 2 + 7 * 4 + 3 * d["bands"].size() + 1 + 4);
}

// The comparison's page escapes the plans' texts and the logs' names as
// the report page does.
TEST_F(ReportPage, ComparisonPageEscapesEveryText)
{
    const json d = hostile_document(document);
    json other = d;
    other["level"] = d["level"].get<int>() + 1;
    const std::string text = comparison_page(comparison_document(d, {HOSTILE, HOSTILE, {}}, other, {HOSTILE, "varnel", {}}));
    EXPECT_EQ(text.find("<i>"), std::string::npos);
    EXPECT_EQ(text.find(HOSTILE), std::string::npos);
    EXPECT_NE(text.find("&lt;i&gt;&quot;&amp;&#39;x"), std::string::npos);
}

// The footer tells each reason a search stopped for in a sentence of its
// own, and says nothing of a stop when the search ran to its end.
TEST_F(ReportPage, FooterTellsEveryStopReason)
{
    const auto footer = [&](const json& stopped_by) {
        json stopped = document;
        stopped["search"]["stopped_by"] = stopped_by;
        const std::string text = plan_page(stopped);
        const size_t at = text.find("<footer>");
        return at == std::string::npos ? std::string() : text.substr(at, text.find("</footer>", at) - at);
    };
    const std::string ran_to_its_end = footer(nullptr);
    ASSERT_FALSE(ran_to_its_end.empty());
    std::set<std::string> sentences{ran_to_its_end};
    for_each_stop_reason([&](StopReason reason) {
        EXPECT_TRUE(sentences.insert(footer(stop_reason_name(reason))).second) << stop_reason_name(reason);
    });
}

TEST_F(ReportPage, IsOneSelfContainedUtf8File)
{
    std::string round_trip = page;
    EXPECT_FALSE(utf8_input_to_sjis(round_trip).replaced_lines.size()) << "every text has a Shift_JIS form";
    EXPECT_EQ(sjis_to_utf8(round_trip), page) << "the page is valid UTF-8";
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("font-family:'Noto Sans CJK JP'"), std::string::npos);
    EXPECT_NE(page.find(",sans-serif"), std::string::npos);
    for (const char* loads : {"<script", "src=", "@import", "url(http", "<link"})
        EXPECT_EQ(page.find(loads), std::string::npos) << loads;
    // Links only lead within the page (the switches to their bands).
    EXPECT_EQ(all_matches(page, "href=\"([^#])").size(), 0u);
    EXPECT_NE(page.find(document["character"]["name"].get<std::string>()), std::string::npos);
}

TEST_F(ReportPage, RendersInChromium)
{
    const std::string browser = find_chromium();
    if (browser.empty()) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "chromium is missing (.ci/run installs it)";
        GTEST_SKIP() << "no chromium on the PATH and no VARNEL_CHROMIUM: the page is not rendered";
    }
    const std::string url = "file://" + page_file.string();
    const ProcessResult dom = run_chromium(browser, scratch.path() / "profile-dom", {"--dump-dom", url});
    ASSERT_EQ(dom.status, 0) << dom.err;
    const std::string& html = dom.out;

    // The growth chart twice: wide, and narrow for a phone.
    std::string series;
    for (const auto& m : all_matches(html, "<polyline class=\"stat-series\" data-stat=\"([A-Z])\"[^>]*points=\"([^\"]*)\"")) {
        series += m[0];
        EXPECT_EQ(all_matches(m[1], "[0-9.]+,[0-9.]+").size(), document["levels"].size()) << m[0];
    }
    EXPECT_EQ(series, "SHIFMXASHIFMXA");

    // Every band in both charts and in the table, where each band that
    // takes another skill line than the one before is marked, and has its
    // rule on both charts.
    const json& bands = document["bands"];
    const auto chart_bands = all_matches(html, "<g class=\"band\" data-first=\"(\\d+)\" data-last=\"(\\d+)\" tabindex=\"0\"");
    const auto table_bands = all_matches(
        html, "<tr class=\"band( switch)?\" id=\"band-\\d+\"><td class=\"levels\">Lv (\\d+) - (\\d+)(?:<span class=\"switch-mark\">[^<]*</span>)?</td><td>([^<]*)</td>");
    ASSERT_EQ(chart_bands.size(), 2 * bands.size());
    ASSERT_EQ(table_bands.size(), bands.size());
    std::vector<std::string> switches, rules;
    for (size_t i = 0; i < bands.size(); i++) {
        const std::vector<std::string> want = {std::to_string(bands[i]["first"].get<int>()),
                                               std::to_string(bands[i]["last"].get<int>())};
        EXPECT_EQ(chart_bands[i], want) << i;
        EXPECT_EQ(chart_bands[bands.size() + i], want) << i;
        EXPECT_EQ(table_bands[i][1], want[0]) << i;
        EXPECT_EQ(table_bands[i][2], want[1]) << i;
        EXPECT_EQ(table_bands[i][3], bands[i]["xien"]["name"].get<std::string>()) << i;
        const bool switched = i > 0 && bands[i]["xien"]["index"] != bands[i - 1]["xien"]["index"];
        EXPECT_EQ(table_bands[i][0] == " switch", switched) << i;
        if (switched)
            switches.push_back(want[0]);
    }
    for (const auto& m : all_matches(html, "<g class=\"switch\" data-level=\"(\\d+)\">"))
        rules.push_back(m[0]);
    ASSERT_GE(switches.size(), 2u) << "the fixture switches skill lines";
    std::vector<std::string> twice = switches;
    twice.insert(twice.end(), switches.begin(), switches.end());
    EXPECT_EQ(rules, twice);
    // The plan at a glance comes before the settings and counts them.
    const size_t glance = html.find("<section id=\"glance\">");
    ASSERT_NE(glance, std::string::npos);
    EXPECT_LT(glance, html.find("<section id=\"settings\">"));
    EXPECT_NE(html.find(std::to_string(switches.size()) + u8" 回: <a href=\"#band-", glance), std::string::npos);

    std::string quantities;
    for (const auto& m : all_matches(html, "<svg class=\"distribution\" data-quantity=\"(\\w+)\""))
        quantities += m[0] + " ";
    EXPECT_EQ(quantities, "HP MP SP Weight ");
    EXPECT_EQ(all_matches(html, "<path class=\"probability\" d=\"M[^\"]+Z\"").size(), 4u);
    EXPECT_EQ(all_matches(html, "<path class=\"central\" d=\"M").size(), 4u);
    EXPECT_EQ(all_matches(html, "class=\"mean\"").size(), 4u);

    std::set<std::string> targets, want_targets, missed, want_missed;
    for (const auto& m : all_matches(html, "<line class=\"target\" data-stat=\"(\\w)\""))
        targets.insert(m[0]);
    for (const auto& m : all_matches(html, "<tr class=\"final-stat missed-target\" data-stat=\"(\\w)\""))
        missed.insert(m[0]);
    for (const json& stat : document["final"]["stats"]) {
        if (stat["weight"].get<int>() != 0 && stat["target"].get<int>() > 0)
            want_targets.insert(stat["key"].get<std::string>());
        if (stat["weight"].get<int>() != 0 && stat["shortfall"].get<double>() > 0)
            want_missed.insert(stat["key"].get<std::string>());
    }
    EXPECT_EQ(targets, want_targets);
    EXPECT_EQ(missed, want_missed);
    EXPECT_EQ(want_missed, std::set<std::string>{"I"}) << "the fixture misses its INT target";

    const fs::path shot = scratch.path() / "shot.png";
    const ProcessResult screenshot =
        run_chromium(browser, scratch.path() / "profile-shot",
                     {"--hide-scrollbars", "--window-size=" + std::to_string(WIDTH) + "," + std::to_string(HEIGHT),
                      "--screenshot=" + shot.string(), url});
    ASSERT_EQ(screenshot.status, 0) << screenshot.err;
    const varnel_test::Picture picture = varnel_test::read_png(varnel_test::read_file(shot));
    ASSERT_EQ(picture.error, "");
    EXPECT_EQ(picture.width, uint32_t(WIDTH));
    EXPECT_EQ(picture.height, uint32_t(HEIGHT));
    // The legend's swatch (22 x 3 pixels) and more of each stat's colour;
    // colours only the charts use: the shading of every other band and the
    // central ranges of the distributions.
    for (int s = 0; s < 7; s++)
        EXPECT_GE(picture.count(STAT_COLOURS[s], 2), 66u) << s;
    EXPECT_GE(picture.count(0xe9eef5, 2), 20000u);
    EXPECT_GE(picture.count(0x3e6fb0, 2), 5000u);
}
