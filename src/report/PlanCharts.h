// The report page's charts as inline SVG, drawn from the plan document
// (docs/json.md): nothing to load, no script to run.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace varnel_report {

// The seven stats level by level over the plan's bands, each scored
// target and maximum as a line, and the unspent points below.
std::string growth_chart(const nlohmann::ordered_json& document);

// One entry of the document's quantities as a figure: the probability of
// every total the player can end with (totals beyond the game's limit
// count as the limit), the central range and the mean, with a caption.
std::string distribution_figure(const nlohmann::ordered_json& quantity);

} // namespace varnel_report
