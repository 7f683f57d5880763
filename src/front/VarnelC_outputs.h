// What a run prints and writes besides its search: the encoding of the
// output and the other simulators' logs that the export keys ask for.
#pragma once

#include <string>

#include "front/Encoding.h"

struct RunOutputs {
    // export_oresim, export_saibunpai, export_talessimu; empty = not asked for.
    std::string export_path[3];
    OutputEncoding encoding = OutputEncoding::sjis;
    // The last value of output_encoding that names no encoding; empty = none.
    std::string bad_encoding;
};

RunOutputs& run_outputs();
