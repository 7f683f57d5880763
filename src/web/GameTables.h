// The game's names and the settings' keys as the page builds its form from
// them: characters with their styles and the skill lines each can take
// (with the entry thresholds), the stats, every key of the key table with
// its kind and default, and the limits of what the page may send.  UTF-8.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>

// The largest request body the server reads (a settings file may hold as
// much).
constexpr size_t REQUEST_BODY_LIMIT = 1 << 20;

nlohmann::ordered_json game_tables();
