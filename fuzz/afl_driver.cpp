// Entry of every fuzz harness.  Under afl-fuzz (the shared-memory id is in
// the environment) the process sets itself up once, starts AFL++'s fork
// server and then runs the harness on the input file in a persistent loop;
// otherwise it runs the harness once on every file named on the command
// line, which replays a corpus or a finding under the sanitizers.
//
// Coverage comes from GCC's -fsanitize-coverage=trace-pc: every basic block
// of the instrumented code calls __sanitizer_cov_trace_pc, which records the
// edge from the previous block in AFL++'s map.  (AFL++'s own GCC plugin does
// not load into this compiler build, and its classic mode has no persistent
// loop.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_harness.h"

extern "C" {
extern unsigned char* __afl_area_ptr;
int __afl_persistent_loop(unsigned int max_count);
void __afl_manual_init(void);
}

namespace {

constexpr unsigned MAP_MASK = (1u << 16) - 1;  // AFL++'s default map of 64 KiB
constexpr unsigned PERSISTENT_RUNS = 10000;
constexpr size_t INPUT_LIMIT = 1 << 20;

uintptr_t previous_block;

// afl-fuzz looks for these marks in the binary to know that the fork server
// starts late (after the setup) and that one process runs many inputs.
__attribute__((used)) volatile const char PERSISTENT_MARK[] = "##SIG_AFL_PERSISTENT##";
__attribute__((used)) volatile const char DEFERRED_MARK[] = "##SIG_AFL_DEFER_FORKSRV##";

bool read_input(const char* path, std::vector<uint8_t>& data)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    data.resize(INPUT_LIMIT);
    data.resize(std::fread(data.data(), 1, data.size(), file));
    std::fclose(file);
    return true;
}

} // namespace

extern "C" __attribute__((no_sanitize_coverage, no_sanitize_address, no_sanitize("undefined")))
void __sanitizer_cov_trace_pc(void)
{
    const uintptr_t pc = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    const uintptr_t block = (((pc ^ (pc >> 16)) * 0x9E3779B1u) >> 16) & MAP_MASK;
    __afl_area_ptr[(block ^ previous_block) & MAP_MASK]++;
    previous_block = block >> 1;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s INPUT...\n", argv[0]);
        return 2;
    }
    fuzz_setup();
    std::vector<uint8_t> data;
    if (std::getenv("__AFL_SHM_ID") == nullptr) {
        for (int i = 1; i < argc; i++) {
            if (!read_input(argv[i], data))
                return 2;
            fuzz_one(data.data(), data.size());
        }
        return 0;
    }
    __afl_manual_init();
    while (__afl_persistent_loop(PERSISTENT_RUNS)) {
        previous_block = 0;
        if (read_input(argv[1], data))
            fuzz_one(data.data(), data.size());
    }
    return 0;
}
