/*
 * Imports the log with each format in turn into throwaway settings and keeps the format with the
 * highest score.
 */
#include "config/LogDetection.h"

#include <memory>

#include "config/SettingsReader.h"

const LogFormat* detect_log_format(const std::string& bytes)
{
    const LogFormat* best = nullptr;
    long best_found = 0;
    for (const LogFormat& format : log_formats()) {
        const auto param = std::make_unique<CGAparam>();
        const auto input = std::make_unique<CGAunit>();
        RunSettings trial(*param, *input);
        const LogImport found = import_log_text(trial, format, bytes, "");
        // A named style outweighs band counts: one band with a style scores 1048577, 200 bands
        // without one score 200. Without bands the score is 0, which never wins.
        const long score = found.bands == 0 ? 0 : (found.named_style ? 1L << 20 : 0) + found.bands;
        if (score > best_found) {
            best = &format;
            best_found = score;
        }
    }
    return best;
}
