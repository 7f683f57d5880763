// The setting keys as a player writes them, with the kind of value each
// takes and, for the keys of one member of the settings record, that
// member: what the settings reader applies, and what the advice on a
// mistyped key or value compares a pair with.
#pragma once

#include <string>
#include <vector>

#include "settings/GAparam.h"

enum class ValueKind {
    integer,   // read as atoi reads it
    decimal,   // read as atof reads it
    flag,      // an integer: nonzero is on
    xien,      // a skill-line name
    stat,      // a stat letter or name
    file,      // a file name
    encoding,  // an output encoding name
};

struct SettingKey {
    std::string key;
    ValueKind kind;
};

// Every key, stat keys written out for each of the seven letters
// (stat_min_S ... init_stat_A).
const std::vector<SettingKey>& setting_keys();
// The table's row of a key written exactly; null for any other.
const SettingKey* find_setting_key(const std::string& key);
// Keys whose value names a file; such values are used as they are spelled.
bool is_file_key(const char* key);

// A key that sets one member of the settings record.
template <class Value>
struct RecordKey {
    const char* key;
    Value CGAparam::*member;
};
const std::vector<RecordKey<int>>& integer_keys();
const std::vector<RecordKey<double>>& decimal_keys();
const std::vector<RecordKey<bool>>& flag_keys();

// The stat keys, each followed by a separator and a stat letter:
// stat_min_S ... init_stat_A.
extern const char* const STAT_KEY_PREFIXES[4];

// Settings the driver reads beside the record: whether to search at all,
// and the seed, read in 64 bits so that any value out of its range is
// refused.
inline constexpr char EVALUATE_ONLY_KEY[] = "opt_evaluate_only";
inline constexpr char RANDOM_SEED_KEY[] = "opt_random_seed";

// The start state beyond the record's plain keys: whether it is the end of
// the imported plan, its skill line, its HP, MP, SP and Weight; and whether
// the imports that follow read the settings of their logs.
inline constexpr char INIT_FROM_IMPORT_KEY[] = "init_from_import";
inline constexpr char INIT_XIEN_KEY[] = "init_xien";
inline constexpr const char* INIT_QUANTITY_KEYS[QUANTITY_NUM] = {"init_hp", "init_mp", "init_sp", "init_weight"};
inline constexpr char IMPORT_SETTINGS_KEY[] = "import_settings";
