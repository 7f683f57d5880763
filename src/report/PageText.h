// The small pieces the report page is written with: every text escaped for
// HTML, numbers in the C locale's spelling, attributes of SVG shapes.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "rules/TWparam.h"

namespace varnel_report {

// The text with &, <, >, " and ' as entities, safe in content and in
// quoted attributes alike.
std::string escaped(const std::string& text);

// printf for a short piece of the page.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// A number with a fixed count of decimals, "-" for a missing one.
std::string fixed(const nlohmann::ordered_json& value, int decimals);

// A coordinate of a shape: one decimal, no exponent.
std::string coordinate(double value);

// The colour of each stat, in index order (STAB, HACK, INT, DEF, MR, DEX,
// AGI), shared by the chart's lines and the tables' marks.
extern const char* const STAT_COLOURS[STAT_NUM];

// The style sheet of the report page and of the comparison page: one
// column of at most 1000 pixels; on a phone's width the charts' narrow
// layouts, the band table's rows stacked, nothing wider than the screen.
extern const char REPORT_STYLE[];

// A maximum at the stats' cap limits nothing, so it is not drawn.
constexpr int NO_MAXIMUM = 255;

} // namespace varnel_report
