// The comparison of two plans as one self-contained HTML file, like the
// report page (report/PlanPage.h): both plans' stats on one chart (plan A
// solid, plan B dashed, in the stats' colours), both plans' bands as two
// strips on the same level axis, and the differences as tables.  Drawn
// from the comparison document alone (report/ComparisonDocument.h).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

std::string comparison_page(const nlohmann::ordered_json& comparison);
