/*
 * Carries a two-plan comparison from the command line to its exit result. The arguments are taken
 * apart first, then each log is read between the settings callbacks into a run of its own, and an
 * optional earlier log into a third. Reading must be over before the plans are continued from one
 * another, and that comes before both are validated, because the comparison works on the validated
 * settings. Refusals travel back as text and are printed in one place with the plan's label, while
 * a file that cannot be read ends the command without one. The printed text and the exports are
 * both made from a single comparison document.
 */
#include "front/CompareCommand.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "config/LogDetection.h"
#include "config/SettingsAdvice.h"
#include "config/SettingsReader.h"
#include "front/RunExports.h"
#include "imex/GAimex.h"
#include "platform/FileOpen.h"
#include "report/ComparisonPage.h"
#include "report/ComparisonText.h"
#include "report/PlanDocument.h"
#include "report/PlanNotes.h"
#include "run/PlanComparison.h"
#include "text/Console.h"
#include "text/Encoding.h"

namespace {

// Indexed by side throughout: plans[0] is A and plans[1] is B.
const char* const LABELS[2] = {"A", "B"};

// "varnel, oresim, saibunpai, talessimu".
std::string format_names()
{
    std::string names;
    for (const LogFormat& format : log_formats())
        names += (names.empty() ? "" : ", ") + format.name;
    return names;
}

// One plan of the comparison: its settings as read around its log.
struct ComparedPlan {
    // Members are initialised in the order declared, so param and input must stay above run, which
    // is built from what they point to.
    std::unique_ptr<CGAparam> param = std::make_unique<CGAparam>();
    std::unique_ptr<CGAunit> input = std::make_unique<CGAunit>();
    RunSettings run{*param, *input};
    PlanOrigin origin;
};

// The log's first LOG_SIZE bytes, as an import reads them; false when it
// cannot be read.
bool read_log_bytes(const char* path, std::string& bytes)
{
    std::FILE* file = open_file(path, "rb");
    if (!file)
        return false;
    // The string is given its full size first so that fread has room, then cut to what arrived: a
    // log of 300 bytes leaves 300 characters. A log longer than LOG_SIZE is cut there without an
    // error.
    bytes.assign(LOG_SIZE, '\0');
    bytes.resize(std::fread(&bytes[0], 1, LOG_SIZE, file));
    // A short count alone may just be the end of the file; ferror tells a real failure, and has to
    // be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

// How reading one plan ended.
enum class PlanRead { read, unreadable, no_plan };

// The format a log is read in: the one named, else the one its content
// shows.
PlanRead format_of_log(const char* path, const LogFormat* forced, const LogFormat*& format, std::string& refusal)
{
    std::string bytes;
    if (!read_log_bytes(path, bytes)) {
        // Unreadable is told here at once and leaves refusal empty; no_plan prints nothing and
        // hands its text up, so that read_plans can put the plan's label before it.
        console_printf("error : ログファイルが開けません : %s\n", display_name(path).c_str());
        return PlanRead::unreadable;
    }
    // A forced format skips detection, but the file has been read by now, so a missing log is
    // reported the same way in both cases.
    format = forced ? forced : detect_log_format(bytes);
    if (!format) {
        refusal = std::string("どの形式の育成計画としても読み取れませんでした(") + format_names() +
                  ") : " + display_name(path);
        return PlanRead::no_plan;
    }
    return PlanRead::read;
}

std::string no_plan_in(const LogFormat& format, const char* path)
{
    return "その形式(" + format.name + ")の育成計画としては読み取れませんでした : " + display_name(path);
}

// Fills plan in a fixed order: the settings before the log, the log itself, the settings after it.
// Any step that fails returns at once and leaves plan half filled, so the caller must not go on
// with it.
PlanRead read_plan(const CompareArguments& arguments, int side, const PlanReading& reading, ComparedPlan& plan,
                   std::string& refusal)
{
    const char* path = arguments.plans[side].c_str();
    const LogFormat* format = nullptr;
    const PlanRead found = format_of_log(path, arguments.forced[side], format, refusal);
    if (found != PlanRead::read)
        return found;
    RunSettings& run = plan.run;
    run.comparing = true;
    if (!reading.before_log(run))
        return PlanRead::unreadable;
    // While the log is imported, the current source is the log's place among the arguments.
    run.current = SettingSource{"", arguments.plan_positions[side]};
    // An import that yields no bands counts as no plan, even when the format was recognised or
    // forced.
    if (import_log_file(run, *format, path).bands == 0) {
        refusal = no_plan_in(*format, path);
        return PlanRead::no_plan;
    }
    if (!reading.after_log(run))
        return PlanRead::unreadable;
    // Set after the settings file, the log and the pairs, so that none of them can leave it false:
    // a comparison evaluates plans and does not search.
    run.evaluate_only = true;
    plan.origin = PlanOrigin{sjis_to_utf8(display_name(path)), format->name, {}};
    return PlanRead::read;
}

// The log --history names, read as a plan only: the settings are the
// compared plans' own.
PlanRead read_history(const CompareArguments& arguments, ComparedPlan& history, std::string& refusal)
{
    const char* path = arguments.history.c_str();
    const LogFormat* format = nullptr;
    const PlanRead found = format_of_log(path, arguments.history_format, format, refusal);
    if (found != PlanRead::read)
        return found;
    history.run.import_settings = false;
    if (import_log_file(history.run, *format, path).bands == 0) {
        refusal = no_plan_in(*format, path);
        return PlanRead::no_plan;
    }
    // Names the option as the key of this imported plan, since no setting brought it in.
    history.run.imported_plan.key = "--history";
    history.origin = PlanOrigin{sjis_to_utf8(display_name(path)), format->name, {}};
    return PlanRead::read;
}

// Both plans, then the history: how reading ended, with the refusal named
// by what could not be read.
PlanRead read_plans(const CompareArguments& arguments, const PlanReading& reading, ComparedPlan* plans,
                    ComparedPlan& history, std::string& refusal)
{
    PlanRead read = PlanRead::read;
    // Stops at the first plan that fails: when A cannot be read, B is not opened.
    for (int side = 0; side < 2 && read == PlanRead::read; side++) {
        read = read_plan(arguments, side, reading, plans[side], refusal);
        if (read == PlanRead::no_plan)
            refusal = std::string(LABELS[side]) + ": " + refusal;
    }
    if (read == PlanRead::read && !arguments.history.empty()) {
        read = read_history(arguments, history, refusal);
        if (read == PlanRead::no_plan)
            refusal = "--history: " + refusal;
    }
    return read;
}

// Gives both sides to continue_compared_plans in one call, since either may go on from the other.
// The readings point into plans and history, which must outlive the call; the history pointer
// stays null without --history.
void continue_plans(const CompareArguments& arguments, ComparedPlan* plans, const ComparedPlan& history)
{
    ComparedReading readings[2];
    for (int side = 0; side < 2; side++) {
        readings[side] = ComparedReading{&plans[side].run, &plans[side].origin, nullptr, history.origin};
        if (!arguments.history.empty())
            readings[side].history = &history.run.imported_plan;
    }
    continue_compared_plans(readings);
}

bool same_diagnostic(const Diagnostic& a, const Diagnostic& b)
{
    return a.key == b.key && a.text == b.text && a.source.file == b.source.file && a.source.line == b.source.line;
}

// Both plans read the same settings: what is said of them is said once.
void print_advice(ComparedPlan* plans)
{
    std::vector<Diagnostic> told;
    for (int side = 0; side < 2; side++) {
        // Called before the diagnostics are gathered, so that whatever it adds to them is printed
        // too.
        advise_settings(plans[side].run);
        for (const Diagnostic& d : plans[side].run.diagnostics) {
            bool again = false;
            for (const Diagnostic& before : told)
                again = again || same_diagnostic(before, d);
            if (!again)
                told.push_back(d);
        }
    }
    print_diagnostics(told);
}

// Flushed at once, so that the refusal goes out ahead of the details compare_command adds through
// console_error.
void print_refusal(const std::string& message)
{
    console_printf("----------------------------------------------------------------------\n");
    console_printf("%s\n", message.c_str());
    console_flush();
}

// What the evaluation of each plan starts from, where it is not the
// style's level 1: a continued plan's start state, and the levels a plan
// leaves out, with how a continued log is compared.
void tell_starts(const std::vector<Validation<ValidSettings>>& valid, const CompareArguments& arguments)
{
    bool history_used = false;
    for (int side = 0; side < 2; side++) {
        // Dereferenced without a check: compare_command calls this only once both plans have
        // passed validation.
        const ValidSettings& plan = *valid[size_t(side)];
        const PlanHistory* history = plan.history ? &*plan.history : nullptr;
        history_used = history_used || history != nullptr;
        for (const PlanNote& note : notes_before_search(plan.param, nullptr, history, plan.unplanned)) {
            // Notes on ranges matter here only for a continued plan; other kinds of note are
            // passed over.
            const bool told = note.kind == "start" || note.kind == "unplanned" || (history && note.kind == "ranges");
            if (!told)
                continue;
            console_error("%s : %s: %s\n", note.warning ? "warning" : "info", LABELS[side], note.text.c_str());
            if (note.kind == "unplanned" && note.key == "init_from_import" && arguments.history.empty())
                console_error("info : %s: 前のログの続きなら、--history でそのログを渡すと、その状態から比べます\n",
                              LABELS[side]);
        }
    }
    if (!arguments.history.empty() && !history_used)
        console_error("info : --history のログ(%s)はどちらの計画の続きにも使いませんでした: どちらも Lv 2 から計画しているか、"
                      "設定が初期状態を決めています\n",
                      display_name(arguments.history.c_str()).c_str());
}

// A comparison writes its page and its document; a build log holds one
// plan, so the log exports have nothing to write.
void drop_log_exports(RunOutputs& outputs)
{
    for (const LogFormat& format : log_formats()) {
        // erase returns how many entries it removed, so the warning appears only for an export
        // that was really asked for.
        if (outputs.export_path.erase(format.export_key) != 0)
            console_error("warning : 比較では %s は書き出しません (export_html と export_json が比較を書き出します)\n",
                          format.export_key.c_str());
    }
}

bool write_exports(ComparedPlan* plans, const ComparedPlan& history, const nlohmann::ordered_json& comparison)
{
    // A copy of plan A's outputs serves the whole comparison; dropping the log exports from it
    // leaves the run's own settings as they were.
    RunOutputs outputs = plans[0].run.outputs;
    drop_log_exports(outputs);
    std::vector<FileIdentity> inputs;
    for (const ComparedPlan* plan : std::initializer_list<const ComparedPlan*>{&plans[0], &plans[1], &history})
        inputs.insert(inputs.end(), plan->run.inputs.begin(), plan->run.inputs.end());
    RunExports exports(outputs, inputs);
    exports.write_texts([&](const ExportKind& kind) {
        return kind.content == ExportContent::page ? comparison_page(comparison) : document_text(comparison);
    });
    return exports.all_written();
}

// The format an option names a log's format for: --format-a, --format-b,
// --format-history; null for any other argument.
const LogFormat** format_option(const char* option, CompareArguments& arguments)
{
    // Returns the address of the slot, not its value, so that the parser can store the format
    // found through it.
    if (std::strcmp(option, "--format-a") == 0)
        return &arguments.forced[0];
    if (std::strcmp(option, "--format-b") == 0)
        return &arguments.forced[1];
    if (std::strcmp(option, "--format-history") == 0)
        return &arguments.history_format;
    return nullptr;
}

} // namespace

// Options come in pairs ahead of the two logs, and the first argument that is no option is plan A.
// With "varnel --compare --format-a varnel a.txt b.txt KEY VALUE" the loop steps from 2 to 4 and
// stops, the logs are arguments 4 and 5, and pairs_from is 6.
bool parse_compare_arguments(int argc, char** argv, CompareArguments& arguments, std::string& problem)
{
    int at = 2;
    for (; at + 1 < argc; at += 2) {
        if (std::strcmp(argv[at], "--history") == 0) {
            arguments.history = argv[at + 1];
            continue;
        }
        const LogFormat** forced = format_option(argv[at], arguments);
        if (!forced)
            break;
        *forced = find_log_format(argv[at + 1]);
        if (!*forced) {
            problem = "ログの形式(" + printable(argv[at + 1]) + ")は " + format_names() + " のどれかです";
            return false;
        }
    }
    // Two arguments must be left for the logs. With only "--compare a.txt", argc is 3 and at is 2,
    // so 3 >= 3 ends here, before argv is read past its end.
    if (at + 1 >= argc) {
        problem = "--compare のあとには比べる2つの育成計画のログを書いてください";
        return false;
    }
    for (int side = 0; side < 2; side++) {
        arguments.plans[side] = argv[at + side];
        arguments.plan_positions[side] = at + side;
    }
    arguments.pairs_from = at + 2;
    return true;
}

CompareEnd compare_command(const CompareArguments& arguments, const PlanReading& reading)
{
    ComparedPlan plans[2];
    ComparedPlan history;
    std::string refusal;
    const PlanRead read = read_plans(arguments, reading, plans, history, refusal);
    // Called however the reading ended and before the refusal or the comparison is printed, as it
    // settles the encoding they go out in.
    reading.release_console(read == PlanRead::unreadable ? nullptr : &plans[0].run.outputs);
    if (read == PlanRead::unreadable) {
        console_flush();
        return CompareEnd::unreadable;
    }
    if (read == PlanRead::no_plan) {
        print_refusal(refusal);
        return CompareEnd::refused;
    }
    continue_plans(arguments, plans, history);
    print_advice(plans);
    std::vector<Validation<ValidSettings>> valid;
    // A is validated first, and its refusal ends the command before B is looked at.
    for (int side = 0; side < 2; side++) {
        valid.push_back(validate_settings(plans[side].run));
        if (!valid.back()) {
            const Refusal& refused = valid.back().refusal();
            print_refusal(std::string(LABELS[side]) + ": " + refused.message);
            if (!refused.detail.accepted.empty())
                console_error("info : %sで使える値は %s です\n", refused.detail.key.c_str(),
                              refused.detail.accepted.c_str());
            for (const std::string& cause : refused.detail.causes)
                console_error("info : %s\n", cause.c_str());
            return CompareEnd::refused;
        }
    }
    tell_starts(valid, arguments);
    const nlohmann::ordered_json comparison =
        compare_plans(*valid[0], plans[0].origin, *valid[1], plans[1].origin);
    console_printf("---------------------------------------------\n\n");
    console_printf("%s", comparison_text(comparison).c_str());
    console_flush();
    // The comparison is already printed and flushed by now, so a failed export changes the result
    // returned but not what the player has seen.
    const bool written = write_exports(plans, history, comparison);
    console_flush();
    return written ? CompareEnd::reported : CompareEnd::write_failed;
}
