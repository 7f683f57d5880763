// The plan document of every recorded fixture run against the text report
// the same run printed: the bands, the final stats, the ranges and the
// score say the same; the levels, the distributions and the terms carry
// what the report only sums up, and agree with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/StopReason.h"
#include "report_run.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using varnel_test::PrintedReport;

namespace {

// Holds the exported JSON against the printed report, once for every settings file in the fixtures
// directory. The names found here become the test parameters, and SetUp runs the program anew for
// each test, filling report and document from that same run. The tests then only compare the two,
// or parts of the document with each other, so no expected figures are kept here.
std::vector<std::string> fixture_names()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(varnel_test::RUNS)) {
        if (entry.path().extension() == ".cfg")
            names.push_back(entry.path().stem().string());
    }
    // Directory iteration has no set order; sorting keeps the order of the tests stable.
    std::sort(names.begin(), names.end());
    return names;
}

// Rounds to hundredths before cutting the fraction off, so a value stored as 67.9999999 counts as
// 68 and not 67, while 67.99 still gives 67.
int whole(const json& points)
{
    return int(std::llround(points.get<double>() * 100) / 100);
}

// Compared as text, so the report's two printed decimals have to match exactly, trailing zeros
// included.
std::string two_decimals(const json& points)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", points.get<double>());
    return text;
}

} // namespace

class DocumentOfRun : public ::testing::TestWithParam<std::string> {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-document-" + GetParam()};
    PrintedReport report;
    json document;
    std::string err;  // what the run said on standard error

    void SetUp() override
    {
        const fs::path file = scratch.path() / "plan.json";
        const varnel_test::ProcessResult run = varnel_test::run_fixture(GetParam(), {"export_json", file.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        report = varnel_test::read_report(run.out);
        err = run.err;
        document = varnel_test::parsed_document(file);
        ASSERT_TRUE(document.is_object());
        ASSERT_EQ(document["format"], "varnel-plan");
        ASSERT_EQ(document["version"], 1);
    }
};

TEST_P(DocumentOfRun, BandsAndFinalStatsAreTheReports)
{
    EXPECT_EQ(document["character"]["name"].get<std::string>() + "/" + document["style"]["name"].get<std::string>(),
              report.style);
    const json& bands = document["bands"];
    // Fatal, because the loop indexes both lists with the same i.
    ASSERT_EQ(bands.size(), report.bands.size());
    for (size_t i = 0; i < bands.size(); i++) {
        const PrintedReport::Band& printed = report.bands[i];
        EXPECT_EQ(bands[i]["first"], printed.first) << i;
        EXPECT_EQ(bands[i]["last"], printed.last) << i;
        EXPECT_EQ(bands[i]["xien"]["name"], printed.xien) << i;
        EXPECT_EQ(bands[i]["stat"]["name"], printed.stat) << i;
        // The band rows print whole points while the document keeps fractions, so the fraction is
        // cut off before comparing.
        for (int s = 0; s < 7; s++)
            EXPECT_EQ(whole(bands[i]["stats"][s]), printed.stats[s]) << i << " " << s;
        EXPECT_EQ(bands[i]["point"], printed.point) << i;
    }
    const json& final_stats = document["final"]["stats"];
    ASSERT_EQ(report.final_stats.size(), 7u);
    for (int s = 0; s < 7; s++)
        EXPECT_EQ(two_decimals(final_stats[s]["value"]), report.final_stats[s]) << s;
    EXPECT_EQ(document["final"]["point"], report.point);
}

// Every planned level once, in order, with the choice of the band it lies
// in; the state after a band's last level is the band's row.
TEST_P(DocumentOfRun, LevelsFollowTheBands)
{
    const json& levels = document["levels"];
    const json& bands = document["bands"];
    const int start = document["settings"]["start"]["level"];
    // Both ends count: a start at level 1 and a plan to level 40 make 40 rows.
    ASSERT_EQ(levels.size(), size_t(document["level"].get<int>() - start + 1));
    // Row 0 is the state before any planned level, so it has stats but no choice.
    EXPECT_EQ(levels[0]["stats"], document["settings"]["start"]["stats"]);
    EXPECT_FALSE(levels[0].contains("xien"));
    for (const json& band : bands) {
        for (int level = band["first"]; level <= band["last"].get<int>(); level++) {
            // Rows are found by their distance from the start level: with a start at 1, level 10
            // is row 9. The check of row["level"] proves that no level is missing or doubled
            // before it.
            const json& row = levels[size_t(level - start)];
            ASSERT_EQ(row["level"], level);
            EXPECT_EQ(row["xien"], band["xien"]["index"]) << level;
            EXPECT_EQ(row["stat"], band["stat"]["index"]) << level;
        }
        const json& last = levels[size_t(band["last"].get<int>() - start)];
        EXPECT_EQ(last["stats"], band["stats"]);
        EXPECT_EQ(last["point"], band["point"]);
    }
}

// The printed ranges, and behind them distributions whose ends are the
// range and whose tails outside the central range are the ones the
// central range cuts off.
TEST_P(DocumentOfRun, QuantitiesAreTheReportsRangesAndTheirDistributions)
{
    const json& quantities = document["quantities"];
    ASSERT_EQ(quantities.size(), report.ranges.size());
    ASSERT_EQ(quantities.size(), 4u);
    for (size_t q = 0; q < quantities.size(); q++) {
        const json& quantity = quantities[q];
        const PrintedReport::Range& printed = report.ranges[q];
        EXPECT_EQ(quantity["name"], printed.name);
        EXPECT_EQ(quantity["min"], printed.min);
        EXPECT_EQ(quantity["max"], printed.max);
        EXPECT_EQ(quantity["central"]["min"], printed.central_min);
        EXPECT_EQ(quantity["central"]["max"], printed.central_max);
        EXPECT_EQ(quantity["mean"], printed.mean);
        // Strictly below, so a maximum that sits at the limit stops the test before the
        // distribution's ends are compared with the range.
        ASSERT_LT(printed.max, quantity["limit"].get<int>()) << "a fixture whose range is not capped";

        const int64_t first = quantity["distribution"]["first"];
        const std::vector<double> probability = quantity["distribution"]["probability"];
        // Entry i is the probability of the total first + i, so five entries from 100 end at 104,
        // which is the reason for the - 1 below.
        EXPECT_EQ(first, printed.min) << printed.name;
        EXPECT_EQ(first + int64_t(probability.size()) - 1, printed.max) << printed.name;
        double sum = 0;
        double below = 0;
        double above = 0;
        for (size_t i = 0; i < probability.size(); i++) {
            const int64_t total = first + int64_t(i);
            sum += probability[i];
            // With a central range of 110 to 190 the lower tail is 109 and less and the upper tail
            // 192 and more; 191 is counted in neither.
            below += total < printed.central_min ? probability[i] : 0;
            above += total > printed.central_max + 1 ? probability[i] : 0;
        }
        EXPECT_NEAR(sum, 1.0, 1e-9) << printed.name;
        // The central range holds 99.99%, which leaves 0.0001 outside, half of it for each tail;
        // the 1e-12 allows for rounding in the sum.
        EXPECT_LE(below, 0.00005 + 1e-12) << printed.name;
        EXPECT_LE(above, 0.00005 + 1e-12) << printed.name;
        // The mean has to be likelier than the lowest total, which a flat distribution would fail.
        EXPECT_GT(probability[size_t(printed.mean - first)], probability.front()) << printed.name;
    }
}

// The terms add up to the printed score as the score adds them, in 32 bits.
TEST_P(DocumentOfRun, ScoreIsTheReportsAndTheSumOfItsTerms)
{
    const json& score = document["score"];
    EXPECT_EQ(score["total"], report.score);
    uint32_t sum = 0;
    for (const char* term :
         {"unspent_points", "stats", "hp_mp", "switches", "early_entries", "target_margin", "beyond_limit"})
        sum += uint32_t(score["terms"][term].get<int>());
    EXPECT_EQ(int32_t(sum), report.score);
    const json& search = document["search"];
    EXPECT_TRUE(search["searched"].get<bool>());
    EXPECT_EQ(search["seed"], 0);
    EXPECT_EQ(search["trials_run"], document["settings"]["search"]["trials"]);
    EXPECT_EQ(search["generations_run"],
              document["settings"]["search"]["trials"].get<int>() * document["settings"]["search"]["generations"].get<int>());
    EXPECT_TRUE(search["stopped_by"].is_null());
}

// Each target's chance is a probability, certain for a target of 0 and
// decided by the expected stat when the rate leaves nothing to chance; the
// run warns on standard error of exactly the scored targets it meets with
// its expected stats at a chance below 95 %.
TEST_P(DocumentOfRun, TargetChancesAreTheWarningsOfTheRun)
{
    const int rate = document["settings"]["random_rate"];
    for (const json& stat : document["final"]["stats"]) {
        const double chance = stat["probability_met"];
        const int target = stat["target"];
        EXPECT_GE(chance, 0.0);
        EXPECT_LE(chance, 1.0);
        const bool certain = rate == 0 || rate == 100;  // no chance in the secondary gains
        if (target == 0) {
            EXPECT_EQ(chance, 1.0) << stat["key"];
        } else if (certain) {
            EXPECT_EQ(chance, stat["shortfall"].get<double>() > 0 ? 0.0 : 1.0) << stat["key"];
        }
    }
    const json& names = document["names"]["stats"];
    for (size_t s = 0; s < names.size(); s++) {
        const json& stat = document["final"]["stats"][s];
        const bool told = err.find("warning : " + names[s]["name"].get<std::string>() + u8"が目標") != std::string::npos;
        const bool counted = stat["target"].get<int>() > 0 && stat["weight"].get<int>() != 0;
        EXPECT_EQ(told, counted && stat["shortfall"].get<double>() == 0 && stat["probability_met"].get<double>() < 0.95)
            << names[s]["name"] << " " << stat["probability_met"] << "\n" << err;
    }
}

// A new settings file among the fixtures is tested without a change here. Its stem becomes part of
// the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, DocumentOfRun, ::testing::ValuesIn(fixture_names()),
                         [](const auto& info) { return info.param; });

// Every reason a search stops for has a name of its own, found again from
// it, which docs/json.md lists where it describes "stopped_by".
TEST(StopReasons, EachHasItsNameAndTheDocsListIt)
{
    const std::string docs = varnel_test::read_file(fs::path(VARNEL_SOURCE_DIR) / "docs" / "json.md");
    const size_t row = docs.find("| `stopped_by` |");
    ASSERT_NE(row, std::string::npos);
    const std::string line = docs.substr(row, docs.find('\n', row) - row);
    std::vector<std::string> names;
    for_each_stop_reason([&](StopReason reason) {
        ASSERT_NE(stop_reason_name(reason), nullptr);
        const std::string name = stop_reason_name(reason);
        EXPECT_EQ(stop_reason_named(name), reason) << name;
        EXPECT_NE(line.find("`\"" + name + "\"`"), std::string::npos) << name << " in docs/json.md";
        names.push_back(name);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"interrupt", "time_limit", "stalled"}));
    EXPECT_EQ(stop_reason_named("none"), StopReason::none);
    EXPECT_EQ(stop_reason_named(""), StopReason::none);
}
