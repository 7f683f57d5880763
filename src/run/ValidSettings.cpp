#include "run/ValidSettings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/GAcore.h"
#include "engine/SearchMemory.h"
#include "imex/LogFormat.h"
#include "platform/Memory.h"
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

long long mebibytes_up(uint64_t bytes)
{
    return static_cast<long long>((bytes + (1u << 20) - 1) >> 20);
}

// A search whose population needs more memory than the machine has, or
// that maps more than its address-space limit leaves (with its threads'
// stacks), is refused before it starts rather than left to exhaust it; the
// message says the need and the bound, and what is accepted the largest
// population that fits.
bool check_memory(const ValidParam& param, bool searches, Refusal& refused)
{
    if (!searches)
        return true;
    const uint64_t need = uint64_t(search_memory_need(param));
    const uint64_t mapped = uint64_t(search_address_need(param));
    const uint64_t physical = physical_memory_bytes();
    const uint64_t left = address_space_left();
    const bool beyond_physical = physical != 0 && need > physical;
    if (!beyond_physical && mapped <= left)
        return true;
    const uint64_t bound = beyond_physical ? physical : left;
    const uint64_t shown = beyond_physical ? need : mapped;
    char message[MESSAGE_SIZE] = "";
    std::snprintf(message, MESSAGE_SIZE,
                  "探索に必要なメモリ(約%lldMiB、個体数%d・計画レベル数%d・スレッド%d本)が%s(%lldMiB)を超えています",
                  mebibytes_up(shown), param.m_ga_unit_total, param.m_genom_last - param.m_genom_first + 1,
                  search_threads(param), beyond_physical ? "物理メモリ" : "アドレス空間の上限の残り",
                  static_cast<long long>(bound >> 20));
    refused = refusal("ga_unit_swap", message);
    const uint64_t room = bound - std::min(bound, shown - need);
    const int64_t fits = population_within(param, int64_t(std::min<uint64_t>(room, INT64_MAX)));
    if (fits > 0)
        refused.detail.accepted = "ga_unit_elite, ga_unit_twice, ga_unit_unif, ga_unit_swap の和が " +
                                  std::to_string(fits) + " 以下になる値";
    return false;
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
    if (!check_run_settings(settings, refused) || !check_memory(*param, !settings.evaluate_only, refused))
        return refused;
    return ValidSettings(*param, settings);
}
