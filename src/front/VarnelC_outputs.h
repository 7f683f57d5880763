// What a run writes besides its report: the other simulators' logs that the
// export keys ask for.
#pragma once

#include <string>

struct RunOutputs {
    // export_oresim, export_saibunpai, export_talessimu; empty = not asked for.
    std::string export_path[3];
};

RunOutputs& run_outputs();
