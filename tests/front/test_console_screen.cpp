// What a player reads in a terminal window: the run's lines as its output
// holds them (Japanese readable, every score whole), a status line redrawn
// in place while the search runs and gone at its end, and, for a program
// alone in its window (the Windows program started from Explorer), the
// window kept until Enter.  The Windows program runs here under wine
// (VARNEL_WINE and VARNEL_EXE, from tests/windows/run.sh), whose console is
// drawn on the terminal window and held by the program alone, as a console
// opened by a double-click is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/program_under_test.h"
#include "support/screen.h"

namespace fs = std::filesystem;

namespace {

// u8 literals keep their UTF-8 bytes; every other literal of the tests is
// Shift_JIS.
std::string utf8(const char* text)
{
    return text;
}

const std::string SETTINGS = "chara 0\nstyle 1\nlevel 100\nga_generation 2000\n";
const std::string KEEP_WINDOW = utf8(u8"Enter キーを押すとこのウィンドウを閉じます");

std::string masked_time(std::string line)
{
    static const std::regex time("total time [0-9.]+\\[s\\] avg time [0-9.]+\\[ns\\]");
    return std::regex_replace(line, time, "total time #");
}

// The rows a terminal shows of output written into a pipe, one per line
// feed: a carriage return lets the rest of its line overwrite what came
// before (the progress lines are shorter than every line after them).
std::vector<std::string> rows_of_output(const std::string& out)
{
    std::vector<std::string> rows;
    size_t at = 0;
    while (at < out.size()) {
        const size_t feed = out.find('\n', at);
        const std::string line = out.substr(at, feed == std::string::npos ? std::string::npos : feed - at);
        const size_t cr = line.rfind('\r');
        rows.push_back(masked_time(cr == std::string::npos ? line : line.substr(cr + 1)));
        at = feed == std::string::npos ? out.size() : feed + 1;
    }
    return rows;
}

void drop_blank_rows_at_end(std::vector<std::string>& rows)
{
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
}

std::vector<std::string> masked(std::vector<std::string> rows)
{
    for (std::string& row : rows)
        row = masked_time(row);
    return rows;
}

class ConsoleScreen : public ::testing::Test {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-screen"};
    const fs::path& dir = scratch.path();

    void SetUp() override
    {
        if (varnel_test::tmux_program().empty()) {
            if (std::getenv("CI") != nullptr)
                FAIL() << "tmux is missing (tools/install-deps.sh test installs it)";
            GTEST_SKIP() << "tmux is missing: the screen is not read";
        }
        fs::create_directories(dir / "run");
        varnel_test::write_file(dir / "run" / "run.cfg", SETTINGS);
    }

    varnel_test::ScreenRun on_screen(const std::string& program, const std::vector<std::string>& args,
                                     const std::string& press_enter_when = KEEP_WINDOW)
    {
        varnel_test::ScreenOptions options;
        options.directory = (dir / "run").string();
        options.press_enter_when = press_enter_when;
        varnel_test::Screen screen(dir, program, args, options);
        return screen.wait();
    }

    std::string piped_output(const std::vector<std::string>& args)
    {
        varnel_test::ProcessOptions options;
        options.directory = (dir / "run").string();
        options.args = args;
        return varnel_test::run_process(varnel_test::program_under_test(), options).out;
    }
};

bool is_status_row(const std::string& row)
{
    return row.find(utf8(u8"試行 ")) != std::string::npos;
}

} // namespace

TEST_F(ConsoleScreen, ShowsTheRunAsItsOutputHoldsItWithTheStatusLineRedrawnInPlace)
{
    const varnel_test::ScreenRun run = on_screen(varnel_test::program_under_test(), {"-c", "run.cfg"});
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> expected = rows_of_output(piped_output({"-c", "run.cfg", "output_encoding", "utf8"}));
    ASSERT_NE(std::find(expected.begin(), expected.end(), utf8(u8"ルシアン/斬り型")), expected.end());
    if (varnel_test::windows_program_under_test())
        expected.insert(expected.end(), {"", KEEP_WINDOW});
    else
        drop_blank_rows_at_end(expected);
    const std::vector<std::string> shown_rows = masked(run.lines);
    EXPECT_EQ(shown_rows.size(), expected.size());
    for (size_t k = 0; k < std::min(shown_rows.size(), expected.size()); k++)
        ASSERT_EQ(shown_rows[k], expected[k]) << "row " << k;

    static const std::regex status(utf8(u8"\\[[ 0-9]{2}%\\] 試行 1/1  世代 [0-9]+/2000  最高 -?[0-9]+  "
                                        u8"経過 [0-9]+:[0-9]{2}  残り [0-9]+:[0-9]{2}"));
    std::vector<std::string> shown;
    for (const std::string& snapshot : run.snapshots) {
        const std::vector<std::string> rows = rows_of_output(snapshot);
        const auto count = std::count_if(rows.begin(), rows.end(), is_status_row);
        EXPECT_LE(count, 1) << snapshot;
        const auto row = std::find_if(rows.begin(), rows.end(), is_status_row);
        if (row == rows.end())
            continue;
        EXPECT_TRUE(std::regex_match(*row, status)) << *row;
        if (shown.empty() || shown.back() != *row)
            shown.push_back(*row);
    }
    EXPECT_GE(shown.size(), 2u) << "the status line was seen changing in place";
}

// Only a program alone in its window keeps it: through cmd, or with its
// output redirected, it ends at once.
TEST_F(ConsoleScreen, TheWindowStaysUntilEnterOnlyForAProgramAloneInIt)
{
    const std::vector<std::string> refused = {"-c", "run.cfg", "level", "300"};
    const varnel_test::ScreenRun alone = on_screen(varnel_test::program_under_test(), refused);
    EXPECT_EQ(alone.status, 2);
    const bool kept = !alone.lines.empty() && alone.lines.back() == KEEP_WINDOW;
    EXPECT_EQ(kept, varnel_test::windows_program_under_test());
    if (!varnel_test::windows_program_under_test())
        return;
    // Without Enter the window stays: the screen is read until the time is up.
    varnel_test::ScreenOptions waiting;
    waiting.directory = (dir / "run").string();
    waiting.timeout_seconds = 3;
    varnel_test::Screen unanswered(dir, varnel_test::program_under_test(), refused, waiting);
    const varnel_test::ScreenRun waited = unanswered.wait();
    EXPECT_EQ(waited.status, -1);
    ASSERT_FALSE(waited.lines.empty());
    EXPECT_EQ(waited.lines.back(), KEEP_WINDOW);

    std::string exe = std::string("Z:") + std::getenv("VARNEL_EXE");
    std::replace(exe.begin(), exe.end(), '/', '\\');
    std::vector<std::string> through_cmd = {"cmd", "/c", exe};
    through_cmd.insert(through_cmd.end(), refused.begin(), refused.end());
    const varnel_test::ScreenRun shared = on_screen(std::getenv("VARNEL_WINE"), through_cmd, "");
    EXPECT_EQ(shared.status, 2);
    ASSERT_FALSE(shared.lines.empty());
    EXPECT_NE(shared.lines.back(), KEEP_WINDOW);
}

TEST_F(ConsoleScreen, RedirectedOutputKeepsNoWindow)
{
    const std::string command = varnel_test::shell_quoted(varnel_test::program_under_test()) +
                                " -c run.cfg level 300 > out.txt";
    const varnel_test::ScreenRun run = on_screen("/bin/sh", {"-c", command}, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(std::find(run.lines.begin(), run.lines.end(), KEEP_WINDOW), run.lines.end());
    EXPECT_NE(varnel_test::read_file(dir / "run" / "out.txt").find("(300)"), std::string::npos);
}
