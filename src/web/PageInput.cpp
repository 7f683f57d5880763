/*
 * Fills new settings from the log, if one was sent, then from the lines, naming their file when it
 * has a name.
 */
#include "web/PageInput.h"

std::unique_ptr<PageSettings> read_page_settings(const PageInput& input)
{
    auto settings = std::make_unique<PageSettings>();
    if (input.has_log)
        settings->import(input.log);
    if (!input.settings_name.empty())
        settings->read(input.settings, input.settings_name.c_str());
    else
        settings->read(input.settings);
    return settings;
}
