// The program run on a recorded fixture (tests/fixtures/runs) with the
// report's exports written into the test's scratch directory, and the
// report it printed taken apart, as the report tests compare them.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"

namespace varnel_test {

// Gives the report tests two views of one run: the text on standard output, parsed line by line,
// and the JSON export, parsed by the library. run_fixture starts the program and returns its
// result unjudged, so the caller checks the status first. read_report and parsed_document record a
// test failure when their input is unusable, yet still return an empty report or a null document.
const std::filesystem::path RUNS = std::filesystem::path(VARNEL_SOURCE_DIR) / "tests" / "fixtures" / "runs";

// The program runs inside the fixtures directory, where the settings file is found by its bare
// name; an export path in pairs should therefore be absolute. UTF-8 output lets printed names
// compare equal to those in the JSON.
inline ProcessResult run_fixture(const std::string& name, const std::vector<std::string>& pairs)
{
    ProcessOptions options;
    options.directory = RUNS.string();
    options.args = {"-c", name + ".cfg", "output_encoding", "utf8"};
    options.args.insert(options.args.end(), pairs.begin(), pairs.end());
    return run_process(program_under_test(), options);
}

// The report as the program prints it after the 45-dash line, in UTF-8.
struct PrintedReport {
    struct Band {
        int first, last;
        std::string xien, stat;
        int stats[7];
        int point;
    };
    struct Range {
        std::string name;
        int min, max, central_min, central_max, mean;
    };
    std::string style;
    std::vector<Band> bands;
    std::vector<std::string> final_stats;  // "68.00" as printed
    // Stays -1 when no Point line matched; the pattern takes digits only, so no printed value can
    // be mistaken for it.
    int point = -1;
    std::vector<Range> ranges;
    int score = 0;
};

inline PrintedReport read_report(const std::string& out)
{
    PrintedReport report;
    const std::string dashes = std::string(45, '-') + "\n\n";
    const size_t start = out.find(dashes);
    // An ASSERT cannot be used in a function that returns a value, hence the EXPECT followed by an
    // explicit return.
    EXPECT_NE(start, std::string::npos) << out;
    if (start == std::string::npos)
        return report;
    std::istringstream lines(out.substr(start + dashes.size()));
    std::getline(lines, report.style);
    // The eight numbers (seven stats, then the points) are captured as one string, because a
    // repeated group would keep only its last repetition; the stream below splits them.
    static const std::regex band(R"(Lv\s*(\d+) - Lv\s*(\d+) \| (\S+)\s+(\S+)\s+\|((?:\s+\d+){8}))");
    static const std::regex stat(R"((STAB|HACK|INT|DEF|MR|DEX|AGI)\s+=\s+(\S+))");
    static const std::regex point(R"(Point\s+=\s+(\d+))");
    // Groups run min, max, central min, central max, mean: "HP = 100- 200 (99.99% 110- 190) 150"
    // gives 100, 200, 110, 190, 150.
    static const std::regex range(R"((HP|MP|SP|Weight)\s+=\s+(\d+)-\s*(\d+) \(99\.99%\D*(\d+)-\s*(\d+)\)\D*(\d+))");
    static const std::regex score(R"(total time .* score = (-?\d+))");
    std::smatch m;
    // A pattern has to match the whole line, and lines that match none are passed over. Bands,
    // stats and ranges keep their printed order, which the tests index by.
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, m, band)) {
            PrintedReport::Band b{std::stoi(m[1]), std::stoi(m[2]), m[3], m[4], {}, 0};
            std::istringstream numbers(m[5].str());
            for (int& s : b.stats)
                numbers >> s;
            numbers >> b.point;
            report.bands.push_back(b);
        } else if (std::regex_match(line, m, stat)) {
            report.final_stats.push_back(m[2]);
        } else if (std::regex_match(line, m, point)) {
            report.point = std::stoi(m[1]);
        } else if (std::regex_match(line, m, range)) {
            report.ranges.push_back({m[1], std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                                     std::stoi(m[6])});
        } else if (std::regex_match(line, m, score)) {
            report.score = std::stoi(m[1]);
        }
    }
    return report;
}

// The file, read back with the library: a document that does not parse
// fails the test.
inline nlohmann::ordered_json parsed_document(const std::filesystem::path& path)
{
    const std::string text = read_file(path);
    EXPECT_FALSE(text.empty()) << path;
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        ADD_FAILURE() << path << ": " << e.what();
        // Becomes a JSON null, which callers can tell from a document with is_object.
        return nullptr;
    }
}

} // namespace varnel_test
