/*
 * Turns raw fuzz bytes into a run's settings and prints the reports of a build. Setup has to come
 * first, because it moves the process into a fresh directory and the later steps write their files
 * by relative name. Settings bytes are split into a file part and arguments, and the file part
 * goes through the disk so that read_config parses it. Reports are written from an evaluator,
 * which validate_then_write_logs builds only from settings that passed validation.
 */
#include "fuzz_harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <nlohmann/json.hpp>

#include "config/SettingsReader.h"
#include "report/PlanDocument.h"
#include "report/PlanPage.h"

namespace {

const char DEFAULT_CONFIG[] = "VarnelC.cfg";
const char SWITCH[] = "-c";

// Every file an input names relative to the working directory lands in a
// directory of this process's own (under TMPDIR), so parallel fuzzers never
// share one and a replay never writes into the directory it was started in.
void enter_private_directory()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/varnel-fuzz-XXXXXX";
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable copy that ends in a zero
    // byte.
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (mkdtemp(dir.data()) == nullptr || chdir(dir.data()) != 0) {
        std::perror("varnel fuzz: private directory");
        std::exit(2);
    }
}

bool has_switch(const std::vector<std::string>& args)
{
    // Steps by two because only even positions are switches: in "level", "-c" the "-c" is a value
    // and does not count.
    for (size_t j = 0; j < args.size(); j += 2)
        if (args[j] == SWITCH)
            return true;
    return false;
}

} // namespace

void fuzz_setup()
{
    enter_private_directory();
}

void write_file(const char* name, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) {
        std::perror(name);
        std::exit(2);
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

SettingsInput split_settings_input(const uint8_t* data, size_t size)
{
    SettingsInput input;
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = text + size;
    const char* zero = static_cast<const char*>(std::memchr(text, '\0', size));
    input.file.assign(text, zero ? zero : end);
    // Bytes "a", 0, "b", 0, 0, "c" give the file "a" and the arguments "b", "" and "c": an empty
    // argument is kept, and the last one needs no closing zero. Without a first zero there are no
    // arguments.
    for (const char* p = zero ? zero + 1 : end; p < end;) {
        const char* next = static_cast<const char*>(std::memchr(p, '\0', size_t(end - p)));
        input.args.emplace_back(p, next ? next : end);
        p = next ? next + 1 : end;
    }
    return input;
}

bool apply_settings(RunSettings& run, const SettingsInput& settings)
{
    // Written even when a "-c" is present, since its value may name this same file; opening with
    // "wb" also clears what an earlier input left there.
    write_file(DEFAULT_CONFIG, reinterpret_cast<const uint8_t*>(settings.file.data()), settings.file.size());
    const std::vector<std::string>& args = settings.args;
    if (!has_switch(args) && !read_config(run, DEFAULT_CONFIG))
        return false;
    for (size_t j = 0; j < args.size(); j += 2) {
        const bool has_value = j + 1 < args.size();
        if (args[j] == SWITCH) {
            // A "-c" in last place has no value and passes an empty name; any other switch without
            // a value is skipped.
            if (!read_config(run, has_value ? args[j + 1].c_str() : ""))
                return false;
        } else if (has_value) {
            set_param(run, args[j].c_str(), args[j + 1].c_str());
        }
    }
    return true;
}

void write_all_logs(const CGAevaluator& evaluator, const CGAunit& unit, const SearchSummary& search)
{
    const auto plan = std::make_unique<EvaluatedPlan>();
    evaluator.evaluate_plan(unit, *plan);
    const LogSource source{evaluator.param(), *plan, search};
    std::vector<char> text(LOG_SIZE);
    for (const LogFormat& format : log_formats()) {
        format.make()->export_log(source, text.data());
        std::fputs(text.data(), stdout);
    }
    const nlohmann::ordered_json document = plan_document(evaluator, source);
    std::fputs(document_text(document).c_str(), stdout);
    std::fputs(plan_page(document).c_str(), stdout);
}

void validate_then_write_logs(FuzzRun& run)
{
    const Validation<ValidParam> valid = validate_param(run.param);
    if (!valid) {
        std::puts(valid.refusal().message.c_str());
        return;
    }
    const CGAevaluator evaluator(*valid);
    write_all_logs(evaluator, run.input, SearchSummary());
}

void arm_watchdog(unsigned seconds)
{
    // SIGALRM ends the process by default; a new call replaces the pending alarm, so each input
    // gets its full time.
    alarm(seconds);
}

void disarm_watchdog()
{
    alarm(0);
}
