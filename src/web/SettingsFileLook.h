// What a file the player chose as a settings file looks like, so that a
// file that is none (a picture, a build log, a document) is refused before
// it touches the form, saying what it seems to be: read as settings, such
// a file sets nothing and makes a warning of every line.
#pragma once

#include <string>

#include "imex/LogFormat.h"

struct SettingsFileLook {
    bool settings = true;  // a settings file: a line of it sets a key, or it has no line but comments
    std::string what;      // else what it looks like, Shift_JIS: "PNG の画像", "oresim 形式の育成ログ", ...
    const LogFormat* log = nullptr;  // a build log of this format, which the page can load as one
};

// bytes: the file as it was chosen (any encoding the settings reader takes).
SettingsFileLook look_of_settings_file(const std::string& bytes);
