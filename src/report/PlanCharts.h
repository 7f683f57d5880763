// The report page's charts as inline SVG, drawn from the plan document
// (docs/json.md): nothing to load, no script to run.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace varnel_report {

// The seven stats level by level over the plan's bands, each scored
// target and maximum as a line, each change of skill line as a rule, and
// the unspent points below; drawn wide (div.chart-wide) and narrow for a
// phone (div.chart-narrow), of which the page shows one.
std::string growth_chart(const nlohmann::ordered_json& document);

// Both plans of a comparison document (report/ComparisonDocument.h) on one
// chart: plan A's stats solid, plan B's dashed, in the stats' colours, and
// each plan's bands as a strip on the same level axis; wide and narrow.
std::string comparison_chart(const nlohmann::ordered_json& comparison);

// One entry of the document's quantities as a figure: the probability of
// every total the player can end with (totals beyond the game's limit
// count as the limit), the central range and the mean, with a caption.
std::string distribution_figure(const nlohmann::ordered_json& quantity);

} // namespace varnel_report
