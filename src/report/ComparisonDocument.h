// Two plans side by side as one JSON document: both plan documents
// (report/PlanDocument.h) and what sets them apart, level by level: their
// bands on one level axis, their stats where either switches and at the
// end, their unspent points, ranges and score terms, the first level where
// their choices differ and the settings they were evaluated under that
// differ.  The comparison's text, its page and its JSON are all drawn from
// this document (docs/json.md).  All its texts are UTF-8.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

// Raised whenever a field changes its meaning or goes away.
constexpr int COMPARISON_DOCUMENT_VERSION = 1;

// Where a compared plan came from, as the comparison names it.
struct PlanOrigin {
    std::string file;    // the log's name as the player gave it (UTF-8)
    std::string format;  // the log format's name: "varnel", "oresim", ...
    // What a continued plan goes on from (its levels before its first band
    // and its start state): the other plan ("A" or "B") or the log given as
    // the history ("history"), with that log's file and format; an empty
    // `from` for a plan that stands on its own.
    struct Continued {
        std::string from;
        std::string file;
        std::string format;
    } continues;
};

// a, b: the plan documents of plan A and plan B.  Differences are B - A.
nlohmann::ordered_json comparison_document(const nlohmann::ordered_json& a, const PlanOrigin& a_from,
                                           const nlohmann::ordered_json& b, const PlanOrigin& b_from);

// The skill-line and stat switches of one plan document: the levels whose
// choice differs from the level before's.
struct PlanSwitches {
    int skill_line = 0;  // levels whose skill line differs from the level before's
    int stat = 0;        // levels whose stat differs
};
PlanSwitches count_switches(const nlohmann::ordered_json& plan);
