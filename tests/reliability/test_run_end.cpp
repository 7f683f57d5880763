// How a run ends when the player, the machine or the input gets in the
// way: every stop is honoured (signals, the time limit, breeding that finds
// nothing new) with the best plan reported, input is bounded, an export
// never destroys an input and is written whole, and a failure never exits 0.
// The program runs as a child process; only a generous timeout guards
// against a hang, nothing asserts on time.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"
#include "support/threads.h"

namespace fs = std::filesystem;
using varnel_test::ProcessOptions;
using varnel_test::ProcessResult;

namespace {

constexpr int STATUS_WRITE_FAILED = 1;
constexpr int STATUS_REFUSED = 2;
constexpr int STATUS_UNREADABLE = 255;
const std::string SEPARATOR = "---------------------------------------------\n\n";
const std::string SMALL_POPULATION = "ga_unit_twice 3\nga_unit_unif 3\nga_unit_swap 3\n";
const std::string ENDLESS_SEARCH = "level 40\nga_generation 100000000\n" + SMALL_POPULATION;
// One skill line (刀系) and three stats over ten planned levels: 3^10 plans,
// all of them in the population, so breeding hardly ever finds a new child.
const std::string FULL_GENOME_SPACE =
    "chara 0\nstyle 0\nlevel 11\n"
    "ignored_xien 火炎系\nignored_xien 疾風系\nignored_xien 電撃系\nignored_xien 共通系\nignored_xien 剣系\n"
    "ignored_stat S\nignored_stat H\nignored_stat I\nignored_stat F\n"
    "ga_rank_param 100\nga_unit_twice 19683\nga_unit_unif 19683\nga_unit_swap 19682\n";

size_t count_of(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        n++;
    return n;
}

bool has_report(const ProcessResult& r)
{
    const size_t separator = r.out.find(SEPARATOR);
    return separator != std::string::npos && r.out.find("] score = ", separator) != std::string::npos;
}

class RunEnd : public ::testing::Test {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-run-end"};
    const fs::path& dir = scratch.path();

    void write(const std::string& name, const std::string& text) { varnel_test::write_file(dir / name, text); }
    std::string read(const std::string& name) { return varnel_test::read_file(dir / name); }

    // The program with the thread count under test, when one is set.
    ProcessResult run(ProcessOptions options)
    {
        if (varnel_test::threads_under_test() > 0)
            options.args.insert(options.args.end(), {"ga_threads", std::to_string(varnel_test::threads_under_test())});
        options.directory = dir.string();
        const ProcessResult r = varnel_test::run_process(varnel_test::program_under_test(), options);
        EXPECT_FALSE(r.timed_out) << "the program did not end";
        return r;
    }

    ProcessResult run_settings(const std::string& settings, std::vector<std::string> args = {})
    {
        write("run.cfg", settings);
        ProcessOptions options;
        options.args = {"-c", "run.cfg"};
        options.args.insert(options.args.end(), args.begin(), args.end());
        return run(options);
    }
};

} // namespace

// Ctrl-C, `kill` and a closed terminal: the report of the best plan so far
// and 128 + the signal's number.
TEST_F(RunEnd, StopSignalsReportTheBestPlanAndExitWith128PlusTheSignal)
{
    struct Case {
        int signal;
        int status;
        const char* name;
    };
    for (const Case& c : {Case{SIGINT, 130, "Ctrl-C"}, Case{SIGTERM, 143, "SIGTERM"}, Case{SIGHUP, 129, "SIGHUP"}}) {
        write("run.cfg", ENDLESS_SEARCH);
        ProcessOptions options;
        options.args = {"-c", "run.cfg"};
        options.when_seen = "update score";
        options.signal = c.signal;
        const ProcessResult r = run(options);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_TRUE(has_report(r)) << c.name;
        EXPECT_NE(r.err.find(std::string("info : ") + c.name + "で探索を中断しました (試行 1/1, "), std::string::npos)
            << c.name << "\n" << r.err;
    }
}

// The time limit ends the first trial; the other 39 are skipped, so only
// one trial prints its generation-0 update line.
TEST_F(RunEnd, TimeLimitSkipsTheRemainingTrials)
{
    const ProcessResult r = run_settings(
        "level 40\nga_generation 100000000\nga_unit_twice 20\nga_unit_unif 20\nga_unit_swap 20\nga_try_time 40\n"
        "ga_time_limit 0.3\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_report(r));
    EXPECT_EQ(count_of(r.out, "loop =      0 update"), 1u) << r.out;
    EXPECT_NE(r.err.find("info : 制限時間(0.3秒)で探索を打ち切りました (試行 1/40, "), std::string::npos) << r.err;
}

// A limit that runs out while the first population is filled: no
// generation runs, and the report is the best of the plans evaluated.
TEST_F(RunEnd, TimeLimitBeforeTheFirstGenerationReportsTheBestEvaluatedPlan)
{
    const ProcessResult r =
        run_settings("ga_unit_twice 3000\nga_unit_unif 3000\nga_unit_swap 3000\nga_time_limit 1e-9\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_report(r));
    EXPECT_EQ(r.out.find("loop ="), std::string::npos);
    EXPECT_NE(r.err.find("(試行 1/1, 0世代を終えたところ)"), std::string::npos) << r.err;
}

// Breeding into a population that holds every plan there is: the time limit
// and Ctrl-C still end it.
TEST_F(RunEnd, BreedingTheWholeGenomeSpaceStillStops)
{
    ProcessResult r = run_settings(FULL_GENOME_SPACE + "ga_time_limit 1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_report(r));
    EXPECT_NE(r.err.find("info : 制限時間(1秒)で探索を打ち切りました"), std::string::npos) << r.err;

    write("run.cfg", FULL_GENOME_SPACE);
    ProcessOptions options;
    options.args = {"-c", "run.cfg"};
    options.when_seen = "update score";
    options.signal = SIGINT;
    r = run(options);
    EXPECT_EQ(r.status, 130);
    EXPECT_TRUE(has_report(r));
}

// Relocation alone into a population of every plan (3^8 of them): the last
// few plans are reachable only from the lowest-ranked parents, so breeding
// draws child after child the next generation already holds, and the bound
// on such draws ends the search with the best plan so far.
TEST_F(RunEnd, BreedingThatFindsNothingNewEndsTheSearch)
{
    const ProcessResult r = run_settings(
        "chara 0\nstyle 0\nlevel 9\n"
        "ignored_xien 火炎系\nignored_xien 疾風系\nignored_xien 電撃系\nignored_xien 共通系\nignored_xien 剣系\n"
        "ignored_stat S\nignored_stat H\nignored_stat I\nignored_stat F\n"
        "ga_rank_param 100\nga_unit_twice 0\nga_unit_unif 0\nga_unit_swap 6560\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_report(r));
    EXPECT_NE(r.err.find("warning : 新しい育成計画が6561000回続けて見つからないため探索を打ち切りました (試行 1/1, "),
              std::string::npos)
        << r.err;
}

// Endless streams and oversized files are refused after a megabyte, with
// the settings file error and status 255; memory stays bounded (the address
// space is limited, which the sanitizer builds cannot run under).
TEST_F(RunEnd, OversizedSettingsAreRefusedWithinBoundedMemory)
{
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
    write("long_line.cfg", std::string(2 << 20, 'x'));
    for (const std::string file : {"/dev/zero", "/dev/urandom", "long_line.cfg"}) {
        ProcessOptions options;
        options.args = {"-c", file};
        options.address_space_mb = 256;
        const ProcessResult r = run(options);
        EXPECT_EQ(r.status, STATUS_UNREADABLE) << file;
        EXPECT_NE(r.out.find("error : 設定ファイルが開けません : " + file + "\n"), std::string::npos) << file;
        EXPECT_NE(r.err.find("error : 設定ファイルが大きすぎます(1048576バイトまで) : " + file), std::string::npos)
            << file;
    }
}

// Just under the limit, one line of almost a megabyte is read (linearly)
// and the settings after it apply.
TEST_F(RunEnd, SettingsJustUnderTheLimitAreRead)
{
    const std::string tail = "\nlevel 301\n";
    const ProcessResult r = run_settings("#" + std::string((1 << 20) - 1 - tail.size(), 'x') + tail);
    EXPECT_EQ(r.status, STATUS_REFUSED);
    EXPECT_NE(r.out.find("キャラクターレベル(301)は2から255の範囲でなければなりません"), std::string::npos);
}

// An export that would replace a file the run read, or that cannot be
// written where it points, is said on standard error before the search;
// the search runs, the file is untouched, the warning line follows the
// report and the status is 1.
TEST_F(RunEnd, ExportsNeverReplaceAnInputAndAreCheckedBeforeTheSearch)
{
    const std::string log = varnel_test::read_file(fs::path(VARNEL_SOURCE_DIR) / "tests/fixtures/runs/lucian.oresim.log");
    struct Case {
        const char* target;
        const char* message;
    };
    const Case cases[] = {
        {"run.cfg", "error : 読み込んだファイルには書き出しません : run.cfg"},
        {"link.cfg", "error : 読み込んだファイルには書き出しません : link.cfg"},
        {"lucian.oresim.log", "error : 読み込んだファイルには書き出しません : lucian.oresim.log"},
        {"missing/out.log", "error : 書き出し先のディレクトリがありません : missing/out.log"},
        {"folder", "error : 書き出し先がディレクトリです : folder"},
    };
    for (const Case& c : cases) {
        const std::string settings = "import_oresim lucian.oresim.log\nga_generation 5\n" + SMALL_POPULATION;
        write("lucian.oresim.log", log);
        fs::remove(dir / "link.cfg");
        fs::create_symlink("run.cfg", dir / "link.cfg");
        fs::create_directories(dir / "folder");
        const ProcessResult r = run_settings(settings, {"export_saibunpai", c.target});
        EXPECT_EQ(r.status, STATUS_WRITE_FAILED) << c.target;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.target << "\n" << r.err;
        EXPECT_TRUE(has_report(r)) << c.target;
        EXPECT_NE(r.out.find(std::string("warning : ログファイルが書き込めません : ") + c.target), std::string::npos);
        EXPECT_EQ(read("run.cfg"), settings) << c.target;
        EXPECT_EQ(read("lucian.oresim.log"), log) << c.target;
    }
}

// Exports that would land on one file (two keys naming it, also as ./name,
// through a link to it or to its directory) are each refused before the
// search and not written; devices collide with nothing; and a name as long
// as a file name may be is written, its temporary name being short.
TEST_F(RunEnd, ExportsThatWouldShareAFileAreRefused)
{
    const std::string settings = "ga_generation 3\n" + SMALL_POPULATION;
    const std::string same = "error : ほかの書き出しと同じファイルには書き出しません : ";
    fs::create_directories(dir / "sub");
    fs::create_directory_symlink("sub", dir / "sublink");
    write("sub/old.log", "old\n");
    fs::create_symlink("old.log", dir / "sub/link.log");
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> refused;  // as told, in the order of the keys' table
        const char* untouched;             // a file that keeps its bytes, or none
    } cases[] = {
        {{"export_json", "sub/out.txt", "export_html", "sub/out.txt"}, {"sub/out.txt", "sub/out.txt"}, nullptr},
        {{"export_oresim", "./sub/out.txt", "export_talessimu", "sub/out.txt"}, {"./sub/out.txt", "sub/out.txt"}, nullptr},
        {{"export_oresim", "sublink/out.txt", "export_json", "sub/out.txt"}, {"sublink/out.txt", "sub/out.txt"}, nullptr},
        {{"export_saibunpai", "sub/link.log", "export_varnel", "sub/old.log"}, {"sub/link.log", "sub/old.log"},
         "sub/old.log"},
    };
    for (const auto& c : cases) {
        const ProcessResult r = run_settings(settings, c.args);
        EXPECT_EQ(r.status, STATUS_WRITE_FAILED) << c.args[1];
        EXPECT_TRUE(has_report(r));
        // Told at once, before the search; the warnings after the report
        // follow.
        std::string told;
        for (const std::string& path : c.refused)
            told += same + path + "\n";
        EXPECT_EQ(varnel_test::without_thread_advice(r.err).substr(0, told.size()), told);
        EXPECT_FALSE(fs::exists(dir / "sub/out.txt"));
        if (c.untouched) {
            EXPECT_EQ(read(c.untouched), "old\n");
        }
    }
    EXPECT_EQ(run_settings(settings, {"export_json", "/dev/null", "export_html", "/dev/null"}).status, 0);

    const std::string longest = std::string(250, 'n') + ".json";
    const ProcessResult r = run_settings(settings, {"export_json", "sub/" + longest});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("sub/" + longest).rfind("{", 0), 0u);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir / "sub"))
        files += entry.path().filename().string().find(".tmp") == std::string::npos;
    EXPECT_EQ(files, 3u) << "old.log, link.log and the document, and no temporary file";
}

// An export onto the file standard output is redirected to would replace
// the report: it is refused, and the report and the warning line are in
// the file.
TEST_F(RunEnd, ExportOntoStandardOutputsFileIsRefused)
{
    const std::string settings = "ga_generation 3\n" + SMALL_POPULATION;
    for (const char* target : {"report.txt", "/dev/stdout"}) {
        ProcessOptions options;
        options.args = {"-c", "run.cfg", "export_json", target};
        options.stdout_path = (dir / "report.txt").string();
        write("run.cfg", settings);
        const ProcessResult r = run(options);
        EXPECT_EQ(r.status, STATUS_WRITE_FAILED) << target;
        const std::string refused = std::string("error : 標準出力のファイルには書き出しません : ") + target + "\n";
        EXPECT_EQ(varnel_test::without_thread_advice(r.err).rfind(refused, 0), 0u) << r.err;
        const std::string report = read("report.txt");
        EXPECT_NE(report.find("] score = "), std::string::npos) << "the report was replaced";
        EXPECT_NE(report.find(std::string("warning : ログファイルが書き込めません : ") + target), std::string::npos);
    }
}

// A write that fails half way (here: the file size limit) leaves the old
// file as it was and no temporary file beside it; a device is written in
// place, and a full one is a failure.
TEST_F(RunEnd, ExportsAreWrittenWholeOrNotAtAll)
{
    write("out.log", "old\n");
    write("run.cfg", "ga_generation 3\n" + SMALL_POPULATION + "export_talessimu out.log\n");
    ProcessOptions options;
    options.args = {"-c", "run.cfg"};
    options.file_size_bytes = 100;
    ProcessResult r = run(options);
    EXPECT_EQ(r.status, STATUS_WRITE_FAILED);
    EXPECT_EQ(read("out.log"), "old\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out.log", "run.cfg"}));

    r = run_settings("ga_generation 3\n" + SMALL_POPULATION, {"export_oresim", "/dev/full"});
    EXPECT_EQ(r.status, STATUS_WRITE_FAILED);
    EXPECT_NE(r.out.find("warning : ログファイルが書き込めません : /dev/full"), std::string::npos);
    r = run_settings("ga_generation 3\n" + SMALL_POPULATION, {"export_oresim", "/dev/null"});
    EXPECT_EQ(r.status, 0);
}

// The report lost on a closed, full or broken standard output is a failure
// (said on standard error); the exports are written all the same.
TEST_F(RunEnd, UnwritableStandardOutputExitsWith1)
{
    write("run.cfg", "ga_generation 3\n" + SMALL_POPULATION);
    ProcessOptions closed;
    closed.args = {"-c", "run.cfg"};
    closed.close_stdout = true;
    ProcessOptions full = closed;
    full.close_stdout = false;
    full.stdout_path = "/dev/full";
    for (const ProcessOptions& options : {closed, full}) {
        const ProcessResult r = run(options);
        EXPECT_EQ(r.status, STATUS_WRITE_FAILED);
        EXPECT_NE(r.err.find("error : 標準出力に書き込めません"), std::string::npos) << r.err;
    }

    write("run.cfg", ENDLESS_SEARCH + "ga_time_limit 1\nexport_oresim out.log\n");
    ProcessOptions piped;
    piped.args = {"-c", "run.cfg"};
    piped.when_seen = "update score";
    piped.close_reader = true;
    const ProcessResult r = run(piped);
    EXPECT_EQ(r.status, STATUS_WRITE_FAILED);
    EXPECT_NE(read("out.log").find("Bonus        : 50%"), std::string::npos);
}

// 2147483647 keeps its long-standing message on standard output; standard error
// gives the range that is really accepted.
TEST_F(RunEnd, CountsAtTheIntLimitSayWhatIsAccepted)
{
    struct Case {
        const char* key;
        const char* message;
        const char* accepted;
    };
    const Case cases[] = {
        {"ga_generation", "GA世代数(2147483647)は2以上でなければなりません", "ga_generationで使える値は 2から2147483646まで"},
        {"ga_unit_twice", "二点交叉個体数(2147483647)は0以上でなければなりません",
         "ga_unit_twiceで使える値は 0から2147483646まで"},
        {"ga_try_time", "GA試行回数(2147483647)は1以上でなければなりません", "ga_try_timeで使える値は 1から2147483646まで"},
        // a weight's upper end is set by the score's room, not by the int
        {"stat_wei_X", "DEX重要度(2147483647)は0以上でなければなりません",
         "stat_wei_Xで使える値は 0以上(どこまで大きくできるかはレベルやほかの重要度などで決まります)"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = run_settings("", {c.key, "2147483647"});
        EXPECT_EQ(r.status, STATUS_REFUSED) << c.key;
        EXPECT_NE(r.out.find(std::string(70, '-') + "\n" + c.message + "\n"), std::string::npos) << c.key;
        EXPECT_NE(r.err.find(c.accepted), std::string::npos) << c.key << "\n" << r.err;
    }
}

// A name with control bytes is echoed with them escaped; a line of
// thousands of characters without a Shift_JIS form gives one warning.
TEST_F(RunEnd, EchoedValuesAreHarmlessAndWarningsComeOncePerLine)
{
    ProcessOptions options;
    options.args = {"-c", "bad\x1b]0;title\x07.cfg"};
    ProcessResult r = run(options);
    EXPECT_EQ(r.status, STATUS_UNREADABLE);
    EXPECT_NE(r.out.find("error : 設定ファイルが開けません : bad\\x1b]0;title\\x07.cfg\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);

    std::string emoji;
    for (int k = 0; k < 4096; k++)
        emoji += "\xF0\x9F\x98\x80";
    r = run_settings("# " + emoji + "\nga_generation 2\n" + SMALL_POPULATION);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.err, "warning : Shift_JISにない文字を?に置き換えます : run.cfg (1行目)\n"), 1u);
}
