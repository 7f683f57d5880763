// Advice on the settings a player wrote: a key the table does not know
// (with the key most likely meant), a key glued to its value or written in
// full-width or the wrong case, a value that is no number for a number
// key, a stat letter or a name that means something else than it seems, a
// skill line the character does not have, a target above its maximum, a
// target whose weight is 0, a log whose plan names no character.  The
// settings are applied exactly as the rules read them; the advice only
// says what that reading was.  Each pair gives at most one piece of advice.
#pragma once

#include "config/RunSettings.h"
#include "imex/GAimex.h"

// A pair, before it is applied.
void advise_pair(RunSettings& run, const char* key, const char* value);
// A line of a settings file holding one word only.
void advise_lone_word(RunSettings& run, const char* word);
// What an import key's log gave.
void advise_import(RunSettings& run, const LogFormat& format, const char* path, const LogImport& found);
// Notes which settings a pair (or an import) set, and where, for the
// checks made once all settings are applied.
void note_origin(RunSettings& run, const char* key);
// The checks that depend on several settings, once all are applied.
void advise_settings(RunSettings& run);
