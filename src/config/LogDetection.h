// Which of the log formats a log is in, for a log whose format the player
// did not name (a log dropped on the page, a plan to compare): each
// format's reader is tried on it, as an import would read it.
#pragma once

#include <string>

#include "imex/LogFormat.h"

// The format whose reader finds the most of the log: a style named, then
// the most bands, then the first in the table; null when no reader finds
// a band.  bytes: the log as it was read (any encoding an import takes).
const LogFormat* detect_log_format(const std::string& bytes);
