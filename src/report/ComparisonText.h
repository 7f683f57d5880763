// The comparison of two plans as text, the way the command line prints it
// after its line of dashes: a stable layout of fixed columns (README,
// "Comparing two plans"), drawn from the comparison document.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

// Shift_JIS, like every text the program prints; each line ends in a line
// feed.
std::string comparison_text(const nlohmann::ordered_json& comparison);
