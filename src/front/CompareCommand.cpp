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
#include "run/PlanComparison.h"
#include "text/Console.h"
#include "text/Encoding.h"

namespace {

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
    bytes.assign(LOG_SIZE, '\0');
    bytes.resize(std::fread(&bytes[0], 1, LOG_SIZE, file));
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

// How reading one plan ended.
enum class PlanRead { read, unreadable, no_plan };

PlanRead read_plan(const CompareArguments& arguments, int side, const PlanReading& reading, ComparedPlan& plan,
                   std::string& refusal)
{
    const char* path = arguments.plans[side].c_str();
    std::string bytes;
    if (!read_log_bytes(path, bytes)) {
        console_printf("error : ログファイルが開けません : %s\n", display_name(path).c_str());
        return PlanRead::unreadable;
    }
    const LogFormat* format = arguments.forced[side] ? arguments.forced[side] : detect_log_format(bytes);
    if (!format) {
        refusal = std::string("どの形式の育成計画としても読み取れませんでした(") + format_names() +
                  ") : " + display_name(path);
        return PlanRead::no_plan;
    }
    RunSettings& run = plan.run;
    run.comparing = true;
    if (!reading.before_log(run))
        return PlanRead::unreadable;
    run.current = SettingSource{"", arguments.plan_positions[side]};
    if (import_log_file(run, *format, path).bands == 0) {
        refusal = "その形式(" + format->name + ")の育成計画としては読み取れませんでした : " + display_name(path);
        return PlanRead::no_plan;
    }
    if (!reading.after_log(run))
        return PlanRead::unreadable;
    run.evaluate_only = true;
    plan.origin = PlanOrigin{sjis_to_utf8(display_name(path)), format->name};
    return PlanRead::read;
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

void print_refusal(const std::string& message)
{
    console_printf("----------------------------------------------------------------------\n");
    console_printf("%s\n", message.c_str());
    console_flush();
}

// A comparison writes its page and its document; a build log holds one
// plan, so the log exports have nothing to write.
void drop_log_exports(RunOutputs& outputs)
{
    for (const LogFormat& format : log_formats()) {
        if (outputs.export_path.erase(format.export_key) != 0)
            console_error("warning : 比較では %s は書き出しません (export_html と export_json が比較を書き出します)\n",
                          format.export_key.c_str());
    }
}

bool write_exports(ComparedPlan* plans, const nlohmann::ordered_json& comparison)
{
    RunOutputs outputs = plans[0].run.outputs;
    drop_log_exports(outputs);
    std::vector<FileIdentity> inputs = plans[0].run.inputs;
    inputs.insert(inputs.end(), plans[1].run.inputs.begin(), plans[1].run.inputs.end());
    RunExports exports(outputs, inputs);
    exports.write_texts([&](const ExportKind& kind) {
        return kind.content == ExportContent::page ? comparison_page(comparison) : document_text(comparison);
    });
    return exports.all_written();
}

} // namespace

bool parse_compare_arguments(int argc, char** argv, CompareArguments& arguments, std::string& problem)
{
    int at = 2;
    for (; at + 1 < argc; at += 2) {
        const bool a = std::strcmp(argv[at], "--format-a") == 0;
        if (!a && std::strcmp(argv[at], "--format-b") != 0)
            break;
        arguments.forced[a ? 0 : 1] = find_log_format(argv[at + 1]);
        if (!arguments.forced[a ? 0 : 1]) {
            problem = "ログの形式(" + printable(argv[at + 1]) + ")は " + format_names() + " のどれかです";
            return false;
        }
    }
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
    std::string refusal;
    PlanRead read = PlanRead::read;
    for (int side = 0; side < 2 && read == PlanRead::read; side++) {
        read = read_plan(arguments, side, reading, plans[side], refusal);
        if (read == PlanRead::no_plan)
            refusal = std::string(LABELS[side]) + ": " + refusal;
    }
    reading.release_console(read == PlanRead::unreadable ? nullptr : &plans[0].run.outputs);
    if (read == PlanRead::unreadable) {
        console_flush();
        return CompareEnd::unreadable;
    }
    if (read == PlanRead::no_plan) {
        print_refusal(refusal);
        return CompareEnd::refused;
    }
    print_advice(plans);
    std::vector<Validation<ValidSettings>> valid;
    for (int side = 0; side < 2; side++) {
        valid.push_back(validate_settings(plans[side].run));
        if (!valid.back()) {
            const Refusal& refused = valid.back().refusal();
            print_refusal(std::string(LABELS[side]) + ": " + refused.message);
            if (!refused.detail.accepted.empty())
                console_error("info : %sで使える値は %s です\n", refused.detail.key.c_str(),
                              refused.detail.accepted.c_str());
            return CompareEnd::refused;
        }
    }
    const nlohmann::ordered_json comparison =
        compare_plans(*valid[0], plans[0].origin, *valid[1], plans[1].origin);
    console_printf("---------------------------------------------\n\n");
    console_printf("%s", comparison_text(comparison).c_str());
    console_flush();
    const bool written = write_exports(plans, comparison);
    console_flush();
    return written ? CompareEnd::reported : CompareEnd::write_failed;
}
