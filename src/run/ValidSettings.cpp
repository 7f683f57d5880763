#include "run/ValidSettings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/GAcore.h"
#include "engine/SearchMemory.h"
#include "imex/LogFormat.h"
#include "platform/Memory.h"
#include "run/Continuation.h"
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
    return Refusal{message.substr(0, MESSAGE_SIZE - 1), RefusalDetail{key, "", {}}};
}

// An import that gave no plan leaves the run without what the player
// asked for: it is refused, with why, before anything else is checked.
bool check_imports(const RunSettings& settings, Refusal& refused)
{
    if (settings.failed_imports.empty())
        return true;
    const FailedImport& failed = settings.failed_imports.front();
    const std::string message =
        failed.opened ? "育成計画のログ(" + failed.key + ")から計画を1行も読み取れません : " + failed.name
                      : "育成計画のログ(" + failed.key + ")を開けません : " + failed.name;
    refused = refusal(failed.key.c_str(), message);
    refused.detail.causes = failed.causes;
    return false;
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

// A start state taken from a log that reaches the target level or beyond
// is refused by the target level's range; where the start state came from
// is what the player needs to know then.
Refusal continued_refusal(Refusal refusal, const PlanHistory& history)
{
    if (refusal.detail.key == "init_level" || refusal.detail.key == "level")
        refusal.detail.causes.push_back("init_from_import の初期状態は " + history.source + " の Lv " +
                                        std::to_string(history.last_level) +
                                        " の状態です (計画だけを読むログの前には import_settings 0 を書きます)");
    return refusal;
}

// A continued plan starts the search from the imported plan only where an
// import planned the levels after the start state.
bool plans_after_start(const RunSettings& settings, const ValidParam& param)
{
    for (int level = param.m_genom_first; level <= param.m_genom_last; level++)
        if (settings.imported_levels.test(size_t(level)))
            return true;
    return false;
}

UnplannedLevels unplanned_levels(const RunSettings& settings, const ValidParam& param, bool imported)
{
    UnplannedLevels unplanned;
    unplanned.evaluated = settings.evaluate_only;
    if (!imported)
        return unplanned;
    int last = param.m_genom_last;
    if (!settings.evaluate_only)
        while (last >= param.m_genom_first && !settings.imported_levels.test(size_t(last)))
            last--;
    for (int level = param.m_genom_first; level <= last; level++)
        unplanned.levels.set(size_t(level), !settings.imported_levels.test(size_t(level)));
    return unplanned;
}

} // namespace

ValidSettings::ValidSettings(const ValidParam& param, const RunSettings& settings, std::optional<PlanHistory> history)
    : param(param), input(settings.input),
      imported(settings.imported && (!history || plans_after_start(settings, param))),
      evaluate_only(settings.evaluate_only), history(std::move(history)),
      unplanned(unplanned_levels(settings, param, imported))
{
}

Validation<ValidSettings> validate_settings(const RunSettings& settings)
{
    Refusal import_refused;
    if (!check_imports(settings, import_refused))
        return import_refused;
    CGAparam read = settings.param;
    std::optional<PlanHistory> history;
    if (settings.init_from_import) {
        Validation<std::optional<PlanHistory>> continued = continue_imported_plan(settings, read);
        if (!continued)
            return continued.refusal();
        history = *continued;
    }
    const Validation<ValidParam> param = validate_param(read);
    if (!param)
        return history ? continued_refusal(param.refusal(), *history) : param.refusal();
    Refusal refused;
    if (!check_run_settings(settings, refused) || !check_memory(*param, !settings.evaluate_only, refused))
        return refused;
    return ValidSettings(*param, settings, std::move(history));
}
