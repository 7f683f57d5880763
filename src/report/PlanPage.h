// The report page: one self-contained HTML file (UTF-8, inline CSS and SVG,
// no script, nothing loaded) in which a player reads the plan of a run
// without the text report.  It is drawn from the plan document alone
// (report/PlanDocument.h), so whatever holds the document can show the
// page.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

std::string plan_page(const nlohmann::ordered_json& document);

// The targets at a glance, as a piece of the page: which scored targets the
// plan misses and by how much, all reached, or none set.
std::string targets_summary(const nlohmann::ordered_json& document);
