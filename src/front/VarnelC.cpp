// The program driver: one invocation is one optimisation run.
#include "front/VarnelC.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/GAcore.h"
#include "front/ConsoleMonitor.h"
#include "imex/GAimex.h"
#include "text/Console.h"

namespace {

const char* const DEFAULT_CONFIG = "VarnelC.cfg";
const char* const VERSION = "1.17";
constexpr int EXIT_INTERRUPTED = 130;  // the shell's status for an interrupt

const char USAGE[] =
    "Varnel for TalesWeaver plans how a TalesWeaver character grows from a start\n"
    "level to a target level: a genetic search for the skill line and the stat\n"
    "to take at every level-up, printed as a build log.\n"
    "\n"
    "usage: varnel [-c FILE | KEY VALUE] ...\n"
    "       varnel --help | --version\n"
    "\n"
    "Arguments come in pairs, applied from left to right:\n"
    "  -c FILE      read the settings file FILE (then VarnelC.cfg is not read)\n"
    "  KEY VALUE    apply one setting, like a line \"KEY VALUE\" of a settings file\n"
    "Without -c, the settings file VarnelC.cfg of the current directory is read\n"
    "first. Texts are Shift_JIS.\n"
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
    "  ga_generation N        generations of the search (default 10000)\n"
    "  ga_time_limit S        stop the search after S seconds (0 = no limit)\n"
    "  import_varnel FILE     start from a build log (also import_oresim,\n"
    "                         import_saibunpai, import_talessimu)\n"
    "\n"
    "Ctrl-C stops the search and prints the best plan found so far.\n"
    "Every key is described in README.md.\n";

// --help and --version, given as the only argument.
bool print_information(int argc, char** argv)
{
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        console_printf("%s", USAGE);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        console_printf("Varnel for TalesWeaver\nVersion %s\n", VERSION);
        return true;
    }
    return false;
}

bool is_config_switch(const char* arg)
{
    return std::strcmp(arg, "-c") == 0;
}

bool has_config_switch(int argc, char** argv)
{
    for (int j = 1; j < argc; j += 2) {
        if (is_config_switch(argv[j]))
            return true;
    }
    return false;
}

// A value typed in a UTF-8 shell is read as its Shift_JIS form; a file name
// is used as the file system spells it.
void apply_argument_pair(RunSettings& run, const char* key, const char* value, int position)
{
    std::string text = value;
    if (!is_file_key(key)) {
        const InputConversion conversion = utf8_input_to_sjis(text);
        for (size_t k = 0; k < conversion.replaced_lines.size(); k++)
            console_printf("warning : Shift_JISにない文字を?に置き換えます : %d番目の引数\n", position);
    }
    set_param(run, key, text.c_str());
}

// Applies the pairs in order.  A last argument without a partner has no
// value: "-c" without a file name is a settings file that cannot be opened,
// a key without a value is reported and ignored.
bool apply_arguments(RunSettings& run, int argc, char** argv)
{
    for (int j = 1; j < argc; j += 2) {
        const bool has_value = j + 1 < argc;
        if (is_config_switch(argv[j])) {
            if (!read_config(run, has_value ? argv[j + 1] : ""))
                return false;
        } else if (has_value) {
            apply_argument_pair(run, argv[j], argv[j + 1], j + 1);
        } else {
            console_printf("warning : 値のない引数を無視します : %s\n", argv[j]);
        }
    }
    return true;
}

void export_other_formats(const RunOutputs& outputs, const LogSource& source)
{
    for (int k = 0; k < 3; k++) {
        const std::string& path = outputs.export_path[k];
        if (!path.empty())
            export_log_file(source, path.c_str(), k + 1);
    }
}

void print_report(const LogSource& source)
{
    std::vector<char> log(LOG_SIZE);
    GAimex_varnel writer;
    writer.export_log(source, log.data());
    console_printf("---------------------------------------------\n\n");
    console_printf("%s\n", log.data());
    console_flush();
}

// The settings of what is printed and written, checked after all others.
bool check_outputs(const RunOutputs& outputs, char* message)
{
    const std::string& bad = outputs.bad_encoding;
    if (bad.empty())
        return true;
    std::snprintf(message, MESSAGE_SIZE, "出力文字コード(%s)はsjisかutf8でなければなりません", bad.c_str());
    return false;
}

// Validates the settings, searches and reports; returns how the search
// was stopped.
int run(CGAcore& core, RunSettings& settings, CGAunit& result)
{
    char message[MESSAGE_SIZE] = "";
    if (!core.validate(message) || !check_outputs(settings.outputs, message)) {
        console_printf("----------------------------------------------------------------------\n");
        console_printf("%s\n", message);
        return STOP_NONE;
    }
    const CGAevaluator evaluator(settings.param);
    ConsoleMonitor monitor;
    core.attach(evaluator, monitor);
    catch_interrupt();
    core.genetic_entrypoint(settings.input, result, settings.imported);
    release_interrupt();
    auto plan = std::make_unique<EvaluatedPlan>();
    evaluator.evaluate_plan(result, *plan);
    SearchSummary search;
    search.elapsed_ms = core.m_elapsed_ms;
    const LogSource source{settings.param, *plan, search};
    print_report(source);
    export_other_formats(settings.outputs, source);
    return core.m_stop_request;
}

} // namespace

int varnel_main(int argc, char** argv)
{
    if (print_information(argc, argv)) {
        console_flush();
        return 0;
    }
    console_hold();
    console_printf("Varnel for TalesWeaver\n");
    console_printf("Version %s\n", VERSION);
    auto param = std::make_unique<CGAparam>();
    auto input = std::make_unique<CGAunit>();
    auto result = std::make_unique<CGAunit>();
    CGAcore core;
    core.initialize(*param);
    RunSettings settings(*param, *input);

    const bool read = (has_config_switch(argc, argv) || read_config(settings, DEFAULT_CONFIG)) &&
                      apply_arguments(settings, argc, argv);
    console_release(settings.outputs.encoding);
    if (!read) {
        console_flush();
        return -1;
    }
    const int stopped = run(core, settings, *result);
    console_flush();
    return stopped == STOP_INTERRUPT ? EXIT_INTERRUPTED : 0;
}
