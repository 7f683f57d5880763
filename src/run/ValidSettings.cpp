#include "run/ValidSettings.h"

#include <cstdio>

#include "imex/LogFormat.h"
#include "text/Encoding.h"

namespace {

// "import_varnel, import_oresim, ...".
std::string import_keys()
{
    std::string keys;
    for (const LogFormat& format : log_formats())
        keys += (keys.empty() ? "" : ", ") + format.import_key;
    return keys;
}

Refusal refusal(const char* key, const std::string& message)
{
    return Refusal{message.substr(0, MESSAGE_SIZE - 1), RefusalDetail{key, ""}};
}

// The settings the front ends read themselves (what is printed, whether to
// search, what a page may name), checked after all others.
bool check_run_settings(const RunSettings& settings, Refusal& refused)
{
    char message[MESSAGE_SIZE] = "";
    const std::string& bad = settings.outputs.bad_encoding;
    if (!bad.empty()) {
        std::snprintf(message, MESSAGE_SIZE, "出力文字コード(%s)はsjisかutf8でなければなりません",
                      printable(bad).c_str());
        refused = refusal("output_encoding", message);
        return false;
    }
    if (settings.evaluate_only && !settings.imported) {
        std::snprintf(message, MESSAGE_SIZE, "評価のみ(opt_evaluate_only)は育成計画を読み込んだときだけ使えます(%s)",
                      import_keys().c_str());
        refused = refusal("opt_evaluate_only", message);
        return false;
    }
    if (!settings.refused.empty()) {
        refused = refusal(settings.refused.front().key.c_str(), settings.refused.front().text);
        return false;
    }
    return true;
}

} // namespace

ValidSettings::ValidSettings(const ValidParam& param, const RunSettings& settings)
    : param(param), input(settings.input), imported(settings.imported), evaluate_only(settings.evaluate_only)
{
}

Validation<ValidSettings> validate_settings(const RunSettings& settings)
{
    const Validation<ValidParam> param = validate_param(settings.param);
    if (!param)
        return param.refusal();
    Refusal refused;
    if (!check_run_settings(settings, refused))
        return refused;
    return ValidSettings(*param, settings);
}
