// The plan of a run as one JSON document: everything the report says and
// what it only sums up (the state after every level, the exact
// distributions of HP, MP, SP and Weight, the score's terms), for other
// programs and for the report page, which is drawn from it.  Its layout is
// described in docs/json.md.  All its texts are UTF-8.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "engine/PlanSource.h"

// Raised whenever a field changes its meaning or goes away; new fields
// leave it as it is.
constexpr int PLAN_DOCUMENT_VERSION = 1;

// evaluator: the one of source.param, for the score's terms and the
// distributions.
nlohmann::ordered_json plan_document(const CGAevaluator& evaluator, const LogSource& source);

// The document as JSON text, indented, ending with a line feed.
std::string document_text(const nlohmann::ordered_json& document);
