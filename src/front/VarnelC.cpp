// The program driver: one invocation is one optimisation run.
#include "front/VarnelC.h"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/GAcore.h"
#include "front/Console.h"
#include "front/VarnelC_outputs.h"
#include "imex/GAimex.h"

namespace {

const char* const DEFAULT_CONFIG = "VarnelC.cfg";
const char* const VERSION = "1.17";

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

// Applies the pairs in order.  A last argument without a partner has no
// value: "-c" without a file name is a settings file that cannot be opened,
// a key without a value is reported and ignored.
bool apply_arguments(CGAparam& param, CGAunit& input, int argc, char** argv)
{
    for (int j = 1; j < argc; j += 2) {
        const bool has_value = j + 1 < argc;
        if (is_config_switch(argv[j])) {
            if (!read_config(param, input, has_value ? argv[j + 1] : ""))
                return false;
        } else if (has_value) {
            set_param(param, input, argv[j], argv[j + 1]);
        } else {
            console_printf("warning : 値のない引数を無視します : %s\n", argv[j]);
        }
    }
    return true;
}

void export_other_formats(CGAparam& param, CGAunit& result)
{
    for (int k = 0; k < 3; k++) {
        const std::string& path = run_outputs().export_path[k];
        if (!path.empty())
            export_log_file(param, result, path.c_str(), k + 1);
    }
}

void print_report(CGAparam& param, CGAunit& result)
{
    std::vector<char> log(LOG_SIZE);
    GAimex_varnel writer;
    writer.export_log(param, result, log.data());
    console_printf("---------------------------------------------\n\n");
    console_printf("%s\n", log.data());
    console_flush();
}

void run(CGAcore& core, CGAparam& param, CGAunit& input, CGAunit& result)
{
    char message[MESSAGE_SIZE] = "";
    if (!core.validate(message)) {
        console_printf("----------------------------------------------------------------------\n");
        console_printf("%s\n", message);
        return;
    }
    core.genetic_entrypoint(input, result, is_imported);
    print_report(param, result);
    export_other_formats(param, result);
}

} // namespace

RunOutputs& run_outputs()
{
    static RunOutputs outputs;
    return outputs;
}

int varnel_main(int argc, char** argv)
{
    console_printf("Varnel for TalesWeaver\n");
    console_printf("Version %s\n", VERSION);
    auto param = std::make_unique<CGAparam>();
    auto input = std::make_unique<CGAunit>();
    auto result = std::make_unique<CGAunit>();
    CGAcore core;
    core.initialize(*param);
    is_imported = false;
    run_outputs() = RunOutputs();

    if (!has_config_switch(argc, argv) && !read_config(*param, *input, DEFAULT_CONFIG))
        return -1;
    if (!apply_arguments(*param, *input, argc, argv))
        return -1;
    run(core, *param, *input, *result);
    console_flush();
    return 0;
}
