// Every setting of the form that validation refuses, not only the first:
// the command line stops at the first refusal, which a player fixes and
// runs again, but a form shows each refused setting at its field at once.
// The first is the command line's own; each next one is what validation
// says once the settings refused before are back to what they would be
// without their lines (their defaults, or what the log set).
#pragma once

#include <vector>

#include "settings/Validation.h"
#include "web/PageInput.h"

// At most this many: every round takes one key out, and the form has
// fewer keys.
constexpr size_t REFUSALS_LISTED = 64;

// Empty when the settings are accepted.  The list ends early at a refusal
// that no line of the settings makes (one of the log's values, or a key
// refused already), which taking lines out cannot get past.
std::vector<Refusal> every_refusal(const PageInput& input);
