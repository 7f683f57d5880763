#include "report/ComparisonPage.h"

#include <nlohmann/json.hpp>

std::string comparison_page(const nlohmann::ordered_json& comparison)
{
    return comparison.dump();
}
