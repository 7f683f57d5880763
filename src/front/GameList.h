// `varnel --list`: the game's names as the settings want them, for a
// player who does not know the numbers of the characters and styles or
// the spelling of the skill lines.
#pragma once

#include "rules/TWparam.h"

// The characters with their numbers, each one's styles (numbers, names and
// own skill line) and skill lines with their entry thresholds, then the
// stat letters and names and every skill line's name.
void print_game_list(const CTWparam& rules);
