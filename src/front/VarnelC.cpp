// The program driver: one invocation is one optimisation run.
#include "front/VarnelC.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/KeyTable.h"
#include "config/SettingsAdvice.h"
#include "config/SettingsReader.h"
#include "engine/GAcore.h"
#include "front/CompareCommand.h"
#include "front/ConsoleMonitor.h"
#include "front/GameList.h"
#include "front/RunExports.h"
#include "front/ServeCommand.h"
#include "imex/GAimex.h"
#include "platform/ConsoleWindow.h"
#include "platform/FileOpen.h"
#include "platform/Precision.h"
#include "platform/StandardStreams.h"
#include "platform/StopSignals.h"
#include "platform/SystemHelp.h"
#include "platform/Terminal.h"
#include "report/PlanNotes.h"
#include "run/PlanAdvice.h"
#include "run/RunPlan.h"
#include "run/RunStages.h"
#include "run/StopPlace.h"
#include "text/Console.h"

namespace {

// A relative name, so it is looked up in the directory the program is started from.
const char* const DEFAULT_CONFIG = "VarnelC.cfg";
const char* const VERSION = "1.17";
const int DEFAULT_PORT = 8765;  // of --serve

// The program's exit statuses (README, --help).
constexpr int EXIT_REPORTED = 0;        // the plan was reported (also after a time limit)
constexpr int EXIT_WRITE_FAILED = 1;    // an export or the standard output could not be written
constexpr int EXIT_REFUSED = 2;         // the settings were refused
constexpr int EXIT_NO_RESOURCES = 3;    // the memory or a thread the run needs could not be had
constexpr int EXIT_SIGNAL_BASE = 128;   // + N after signal N: 130 Ctrl-C, 143 SIGTERM, 129 SIGHUP
constexpr int EXIT_UNREADABLE = -1;     // 255: a settings file could not be read

const char USAGE_HEAD[] =
    "Varnel for TalesWeaver plans how a TalesWeaver character grows from a start\n"
    "level to a target level: a genetic search for the skill line and the stat\n"
    "to take at every level-up, printed as a build log.\n"
    "\n"
    "usage: varnel [-c FILE | KEY VALUE] ...\n"
    "       varnel --help | --version | --list [output_encoding ENC]\n"
    "       varnel --serve [PORT] [--open]\n"
    "       varnel --compare [--format-a F] [--format-b F] [--history LOG] A B\n"
    "                        [-c FILE | KEY VALUE] ...\n"
    "\n"
    "Arguments come in pairs, applied from left to right:\n"
    "  -c FILE      read the settings file FILE (then VarnelC.cfg is not read)\n"
    "  KEY VALUE    apply one setting, like a line \"KEY VALUE\" of a settings file\n"
    "Without -c, the settings file VarnelC.cfg of the current directory is read\n"
    "first. Settings files and logs may be Shift_JIS, UTF-8 or UTF-16; a file\n"
    "name in a settings file may be written in double quotes, with blanks.\n"
    "\n"
    "  --list                 the characters, styles, skill lines and stats with\n"
    "                         the numbers and names the settings take\n"
    "  output_encoding ENC    print in sjis (also Shift_JIS, cp932) or utf8;\n"
    "                         default: utf8 on a UTF-8 terminal, else sjis\n"
    "  --serve [PORT]         plan in the browser: serve the planner's page on\n"
    "                         http://127.0.0.1:PORT/ (default 8765, 0 = a free\n"
    "                         port) until Ctrl-C; with --open the browser opens it\n"
    "  --compare A B          print two plans side by side: the build logs A and\n"
    "                         B (any format, found from the content; --format-a\n"
    "                         and --format-b name one), each evaluated as\n"
    "                         opt_evaluate_only does under the settings given;\n"
    "                         a plan continued from a log goes on from the\n"
    "                         other plan's state, or --history LOG's\n"
    "\n"
    "Most used keys:\n"
    "  chara N, style N       character 0..11 and style 3N..3N+2\n"
    "  level N                target level 2..255\n"
    "  stat_min_X N           target of stat X (S H I F M X A), whole points\n"
    "  stat_max_X N           value above which stat X earns nothing more\n"
    "  stat_wei_X N           weight of stat X above its target\n"
    "  stat_wei_hp W          weight of HP (also stat_wei_mp)\n"
    "  ignored_xien NAME      a skill line never to take (also ignored_stat)\n"
    "  init_use 1             plan from init_level, init_point, init_stat_X\n"
    "  init_from_import 1     plan on from the end of the imported log\n"
    "  ga_generation N        generations of the search (default 10000)\n"
    "  ga_time_limit S        stop the search after S seconds (0 = no limit)\n"
    "  ga_threads N           threads of the search (0 = one per processor the\n"
    "                         run may use); the plan is the same for every N\n"
    "  opt_output_fix 0       seed the search from the clock; the seed is shown\n"
    "                         on standard error as \"seed = N\"\n"
    "  opt_random_seed N      seed the search with N (0..4294967295), so that a\n"
    "                         run can be repeated byte for byte\n";
const char USAGE_EVALUATE_ONLY[] =
    "  opt_evaluate_only 1    report the imported plan as it is, without a search\n";
const char USAGE_TAIL[] =
    "  export_html FILE       also write the report page: charts and tables (UTF-8)\n"
    "  export_json FILE       also write the plan as JSON (UTF-8, docs/json.md)\n";

// One entry of the usage: the key in its column, then its meaning in the
// next, wrapped within 79 columns.
std::string usage_entry(const std::string& key, const std::string& meaning)
{
    constexpr size_t MEANING_COLUMN = 25;
    constexpr size_t WIDTH = 79;
    std::string text = "  " + key;
    text.resize(std::max(text.size() + 1, MEANING_COLUMN), ' ');
    size_t line_start = 0;
    bool first = true;
    for (size_t at = 0; at < meaning.size();) {
        const size_t end = std::min(meaning.find(' ', at), meaning.size());
        const std::string word = meaning.substr(at, end - at);
        if (!first && text.size() - line_start + 1 + word.size() > WIDTH) {
            line_start = text.size() + 1;
            text += "\n" + std::string(MEANING_COLUMN, ' ');
        } else if (!first) {
            text += ' ';
        }
        text += word;
        first = false;
        at = end + 1;
    }
    return text + "\n";
}

// The keys of the other log formats than the native one: "import_oresim,
// import_saibunpai, ...".
std::string other_log_keys(std::string LogFormat::*key)
{
    std::string keys;
    for (const LogFormat& format : log_formats()) {
        if (&format != &native_log_format())
            keys += (keys.empty() ? "" : ", ") + format.*key;
    }
    return keys;
}

// The usage, with the log formats' keys from their table.
std::string usage()
{
    const LogFormat& native = native_log_format();
    return USAGE_HEAD +
           usage_entry(native.import_key + " FILE",
                       "start from a build log (also " + other_log_keys(&LogFormat::import_key) + ")") +
           USAGE_EVALUATE_ONLY +
           usage_entry(native.export_key + " FILE",
                       "also write the report as a build log (also " + other_log_keys(&LogFormat::export_key) + ")") +
           USAGE_TAIL;
}

// The encoding of a standard stream: the one output_encoding names, else
// UTF-8 on a terminal that shows it and Shift_JIS everywhere else (files
// and pipes keep the program's bytes).
OutputEncoding stream_encoding(const RunOutputs& outputs, int fd)
{
    // A name given by the user wins for both streams; without one, each descriptor is judged by
    // itself.
    if (outputs.encoding_given)
        return outputs.encoding;
    return is_utf8_terminal(fd) ? OutputEncoding::utf8 : OutputEncoding::sjis;
}

// An output_encoding pair of the command line applies from the first line
// printed, before any settings file is read.
RunOutputs outputs_of_arguments(int argc, char** argv, int first = 1)
{
    RunOutputs outputs;
    OutputEncoding encoding;
    for (int j = first; j + 1 < argc; j += 2) {
        if (std::strcmp(argv[j], "output_encoding") == 0 && parse_encoding_name(argv[j + 1], encoding)) {
            outputs.encoding = encoding;
            outputs.encoding_given = true;
        }
    }
    return outputs;
}

void release_console(const RunOutputs& outputs)
{
    console_release(stream_encoding(outputs, STANDARD_OUTPUT), stream_encoding(outputs, STANDARD_ERROR));
}

// --help, --version and --list (alone, or with an output_encoding pair).
bool print_information(int argc, char** argv)
{
    if (argc < 2 || (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "output_encoding") == 0)))
        return false;
    const std::string what = argv[1];
    if (what != "--help" && what != "-h" && what != "--version" && what != "--list")
        return false;
    RunOutputs outputs;
    if (argc == 4)
        outputs.encoding_given = parse_encoding_name(argv[3], outputs.encoding);
    console_hold();
    release_console(outputs);
    if (what == "--version")
        console_printf("Varnel for TalesWeaver\nVersion %s\n", VERSION);
    else if (what == "--list")
        print_game_list(CTWparam());
    else
        console_printf("%s\n%s", usage().c_str(), system_help());
    return true;
}

// --serve, with what may follow it.
bool is_serve_command(int argc, char** argv)
{
    // Looks at the first argument alone; surplus arguments are turned down in serve and are never
    // applied as settings.
    return argc >= 2 && std::strcmp(argv[1], "--serve") == 0;
}

// What follows --serve: a port and --open, each at most once, in any order.
bool parse_serve_arguments(int argc, char** argv, int& port, bool& open_page)
{
    bool port_given = false;
    for (int j = 2; j < argc; j++) {
        if (std::strcmp(argv[j], "--open") == 0 && !open_page) {
            open_page = true;
        } else if (!port_given && (port = parse_port(argv[j])) >= 0) {
            port_given = true;
        } else {
            return false;
        }
    }
    return true;
}

int serve(int argc, char** argv)
{
    console_hold();
    release_console(RunOutputs{});
    int port = DEFAULT_PORT;
    bool open_page = false;
    if (!parse_serve_arguments(argc, argv, port, open_page)) {
        console_error("error : --serve のあとにはポート番号(0から65535、0 は空いているポート)と --open だけを書いてください\n"
                      "usage: varnel --serve [PORT] [--open]\n");
        console_flush();
        return EXIT_REFUSED;
    }
    console_printf("Varnel for TalesWeaver\n");
    console_printf("Version %s\n", VERSION);
    return serve_pages(port, open_page);
}

bool is_config_switch(const char* arg)
{
    return std::strcmp(arg, "-c") == 0;
}

// The pairs begin at argument `first`: 1, or after --compare's plans.
bool has_config_switch(int argc, char** argv, int first = 1)
{
    for (int j = first; j < argc; j += 2) {
        if (is_config_switch(argv[j]))
            return true;
    }
    return false;
}

// A value typed in a UTF-8 shell is read as its Shift_JIS form; a file name
// is used as the file system spells it.
void apply_argument_pair(RunSettings& run, const char* key, const char* value, int position)
{
    run.current = SettingSource{"", position};
    std::string text = value;
    if (!is_file_key(key)) {
        const InputConversion conversion = utf8_input_to_sjis(text);
        if (!conversion.replaced_lines.empty())
            console_error("warning : Shift_JISにない文字を?に置き換えます : %d番目の引数\n", position);
    }
    set_param(run, key, text.c_str());
}

// Applies the pairs in order.  A last argument without a partner has no
// value: "-c" without a file name is a settings file that cannot be opened,
// a key without a value is reported and ignored.
bool apply_arguments(RunSettings& run, int argc, char** argv, int first = 1)
{
    for (int j = first; j < argc; j += 2) {
        const bool has_value = j + 1 < argc;
        if (is_config_switch(argv[j])) {
            if (!read_config(run, has_value ? argv[j + 1] : ""))
                return false;
        } else if (has_value) {
            apply_argument_pair(run, argv[j], argv[j + 1], j + 1);
        } else {
            console_printf("warning : 値のない引数を無視します : %s\n", printable(argv[j]).c_str());
        }
    }
    return true;
}

// The refusal on standard output, as always; standard error gets what it
// concerns and, when standard output is no terminal (a file the player may
// not look into), the refusal itself, so that `varnel > plan.txt` shows why.
void tell_refusal(const Refusal& refusal)
{
    console_printf("----------------------------------------------------------------------\n");
    console_printf("%s\n", refusal.message.c_str());
    if (!is_terminal(STANDARD_OUTPUT))
        console_error("error : %s\n", refusal.message.c_str());
    if (!refusal.detail.accepted.empty())
        console_error("info : %sで使える値は %s です\n", refusal.detail.key.c_str(), refusal.detail.accepted.c_str());
    for (const std::string& cause : refusal.detail.causes)
        console_error("info : %s\n", cause.c_str());
}

void print_report(const LogSource& source)
{
    console_printf("---------------------------------------------\n\n");
    console_printf("%s\n", report_text(source).c_str());
    // Flushed here so that the report is out before the exports are written and the closing
    // messages go to standard error.
    console_flush();
}

// A search cut short says so, and where.
void tell_stop(const SearchSummary& search, const ValidParam& param, int signo)
{
    const std::string place = stop_place(search, param);
    const char* where = place.c_str();
    switch (search.stop_reason) {
    case StopReason::none:
        break;
    case StopReason::interrupt:
        console_error("info : %sで探索を中断しました (%s)\n", signal_name(signo), where);
        break;
    case StopReason::time_limit:
        console_error("info : 制限時間(%g秒)で探索を打ち切りました (%s)\n", param.m_ga_time_limit, where);
        break;
    case StopReason::stalled:
        console_error("warning : 新しい育成計画が%lld回続けて見つからないため探索を打ち切りました (%s)\n",
                      static_cast<long long>(STALL_DRAWS_PER_UNIT) * param.m_ga_unit_total, where);
        break;
    }
}

// What the settings will give, before the search: the start state, the
// excluded choices an imported plan uses, whether the targets can be met
// (the points the targets need only when the levels give too few; the
// document and the pages always show them).
void tell_notes(const ValidSettings& valid)
{
    const CGAunit* plan = valid.imported ? &valid.input : nullptr;
    const PlanHistory* history = valid.history ? &*valid.history : nullptr;
    for (const PlanNote& note : notes_before_search(valid.param, plan, history, valid.unplanned)) {
        if (note.warning || note.kind != "points")
            console_error("%s : %s\n", note.warning ? "warning" : "info", note.text.c_str());
    }
}

// How a run ended, for its exit status.
struct RunEnd {
    // The defaults describe a clean end, so a refused run only has to set its own flag and return
    // early.
    bool refused = false;
    bool exports_written = true;
    int signal = 0;
};

// Validates the settings, searches (or, with opt_evaluate_only, takes the
// imported plan as it is), reports and writes the exports.
RunEnd run(RunSettings& settings)
{
    RunEnd end;
    const bool clock_seeded = !settings.evaluate_only && draw_clock_seed(settings.param);
    const Validation<ValidSettings> valid = validate_settings(settings);
    if (!valid) {
        tell_refusal(valid.refusal());
        end.refused = true;
        return end;
    }
    const ValidParam& param = valid->param;
    if (clock_seeded)
        console_error("seed = %u\n", static_cast<unsigned>(param.m_opt_random_seed));
    tell_notes(*valid);
    RunExports exports(settings.outputs, settings.inputs);
    ConsoleMonitor monitor(is_terminal(STANDARD_OUTPUT), param.m_ga_time_limit);
    if (!valid->evaluate_only)
        catch_stop_signals(console_error_bytes(
            "error : 中断の要求が重ねて届いたため、すぐに終了します。書き終えていないレポートとエクスポートは保存されません\n"));
    const RunOutcome outcome = run_plan(*valid, monitor);
    monitor.finish();
    const LogSource source = outcome.source();
    print_report(source);
    for (const std::string& line : plan_advice(*outcome.evaluator, source))
        console_error("%s", line.c_str());
    exports.write(*outcome.evaluator, source);
    release_stop_signals();
    end.exports_written = exports.all_written();
    end.signal = caught_signal();
    tell_stop(outcome.search, param, end.signal);
    for (const MissedTarget& missed : missed_targets(param, *outcome.plan))
        console_error("info : %s\n", missed.text.c_str());
    return end;
}

// A report that could not be printed is said on standard error, which may
// still reach the player.
int exit_status(const RunEnd& end, bool output_closed)
{
    // Covers both a stream found closed at the start and a write that failed later. It is settled
    // before the error message is printed.
    const bool output_failed = console_output_failed() || output_closed;
    if (output_failed)
        console_error("error : 標準出力に書き込めません\n");
    // The order sets which status wins: refusal, then failed output, then the signal. Ctrl-C with
    // all files written gives 128 + 2 = 130; with a failed export it gives 1.
    if (end.refused)
        return EXIT_REFUSED;
    if (output_failed || !end.exports_written)
        return EXIT_WRITE_FAILED;
    return end.signal != 0 ? EXIT_SIGNAL_BASE + end.signal : EXIT_REPORTED;
}

bool is_compare_command(int argc, char** argv)
{
    return argc >= 2 && std::strcmp(argv[1], "--compare") == 0;
}

// The default settings file is read before each plan's log when no -c is
// given, if there is one: the logs carry the plans' own settings.
bool read_default_config(RunSettings& run)
{
    std::FILE* file = open_file(DEFAULT_CONFIG, "rb");
    if (!file)
        return true;
    std::fclose(file);
    return read_config(run, DEFAULT_CONFIG);
}

int compare(int argc, char** argv, bool output_closed)
{
    console_hold();
    console_printf("Varnel for TalesWeaver\n");
    console_printf("Version %s\n", VERSION);
    CompareArguments arguments;
    std::string problem;
    if (!parse_compare_arguments(argc, argv, arguments, problem)) {
        release_console(outputs_of_arguments(argc, argv));
        console_error("error : %s\nusage: varnel --compare [--format-a F] [--format-b F] [--history LOG [--format-history F]] "
                      "A B [-c FILE | KEY VALUE] ...\n",
                      problem.c_str());
        console_flush();
        return EXIT_REFUSED;
    }
    const bool default_config = !has_config_switch(argc, argv, arguments.pairs_from);
    PlanReading reading;
    reading.before_log = [&](RunSettings& run) { return !default_config || read_default_config(run); };
    reading.after_log = [&](RunSettings& run) { return apply_arguments(run, argc, argv, arguments.pairs_from); };
    reading.release_console = [&](const RunOutputs* outputs) {
        release_console(outputs ? *outputs : outputs_of_arguments(argc, argv, arguments.pairs_from));
    };
    const CompareEnd compared = compare_command(arguments, reading);
    if (compared == CompareEnd::unreadable)
        return EXIT_UNREADABLE;
    RunEnd end;
    end.refused = compared == CompareEnd::refused;
    end.exports_written = compared != CompareEnd::write_failed;
    return exit_status(end, output_closed);
}

// One run: the settings read, then searched, reported and exported.
int plan_from_settings(int argc, char** argv, const StandardStreams& streams)
{
    console_hold();
    console_printf("Varnel for TalesWeaver\n");
    console_printf("Version %s\n", VERSION);
    CGAparam param;
    CGAunit input;
    RunSettings settings(param, input);

    const bool read = (has_config_switch(argc, argv) || read_config(settings, DEFAULT_CONFIG)) &&
                      apply_arguments(settings, argc, argv);
    release_console(read ? settings.outputs : outputs_of_arguments(argc, argv));
    if (!read) {
        print_diagnostics(settings.diagnostics);
        console_flush();
        return EXIT_UNREADABLE;
    }
    advise_settings(settings);
    print_diagnostics(settings.diagnostics);
    return exit_status(run(settings), streams.output_closed);
}

int run_command(int argc, char** argv, const StandardStreams& streams)
{
    if (print_information(argc, argv))
        return console_output_failed() ? EXIT_WRITE_FAILED : EXIT_REPORTED;
    if (is_serve_command(argc, argv))
        return serve(argc, argv);
    if (is_compare_command(argc, argv))
        return compare(argc, argv, streams.output_closed);
    return plan_from_settings(argc, argv, streams);
}

// Started from Explorer, the program has a console window of its own that
// would close with its last line: the report, a warning or a refusal would
// be gone unread.
void keep_window_until_enter()
{
    if (!console_window_closes_at_exit())
        return;
    console_error("\nEnter キーを押すとこのウィンドウを閉じます\n");
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
}

// Memory or a thread the system refuses, which validation could not see
// coming, ends the program with a message and a status of its own, never
// an abort; what was held is given back as the run unwinds.
int run_guarded(int argc, char** argv, const StandardStreams& streams)
{
    try {
        return run_command(argc, argv, streams);
    } catch (const std::bad_alloc&) {
        console_error("error : メモリが足りないため実行を続けられません\n");
    } catch (const std::system_error& error) {
        console_error("error : スレッドを作れないため実行を続けられません(ga_threads を小さくしてください) : %s\n",
                      printable(error.what()).c_str());
    }
    console_flush();
    return EXIT_NO_RESOURCES;
}

} // namespace

int varnel_main(int argc, char** argv)
{
    use_extended_precision();
    const StandardStreams streams = prepare_standard_streams();
    const int status = run_guarded(argc, argv, streams);
    keep_window_until_enter();
    return status;
}
