// The setting keys as a player writes them, with the kind of value each
// takes: what the settings reader applies, and what the advice on a
// mistyped key or value compares a pair with.
#pragma once

#include <string>
#include <vector>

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
