/*
 * Carries one run's settings between a page and the config code: text and log bytes go in, JSON in
 * UTF-8 comes out. import, read and advise all work on the same run, so each sees what the calls
 * before it left there, while validate, diagnostics and values report on its state at that moment.
 */
#include "web/PageSettings.h"

#include <nlohmann/json.hpp>

#include "config/KeyTable.h"
#include "config/SettingsAdvice.h"
#include "config/SettingsReader.h"
#include "text/Encoding.h"

using json = nlohmann::ordered_json;

const char PAGE_SETTINGS_NAME[] = "画面の設定";

PageSettings::PageSettings()
{
    run.from_page = true;
}

LogImport PageSettings::import(const UploadedLog& log)
{
    return import_log_text(run, *log.format, log.bytes, log.name.c_str());
}

void PageSettings::read(const std::string& text, const char* name)
{
    read_config_text(run, text, name);
}

void PageSettings::advise()
{
    advise_settings(run);
}

Validation<ValidSettings> PageSettings::validate() const
{
    return validate_settings(run);
}

json refusal_json(const Refusal& refusal)
{
    json causes = json::array();
    for (const std::string& cause : refusal.detail.causes)
        causes.push_back(sjis_to_utf8(cause));
    return json{{"key", refusal.detail.key},
                {"message", sjis_to_utf8(refusal.message)},
                {"accepted", sjis_to_utf8(refusal.detail.accepted)},
                {"causes", causes}};
}

json diagnostics_json(const std::vector<Diagnostic>& list, size_t limit)
{
    json out = json::array();
    for (const Diagnostic& d : list) {
        // Tested before the push, so the earliest entries are the ones kept, and a limit of 0
        // gives an empty array.
        if (out.size() == limit)
            break;
        out.push_back(json{{"key", sjis_to_utf8(d.key)},
                           {"file", sjis_to_utf8(d.source.file)},
                           {"line", d.source.line},
                           {"text", sjis_to_utf8(d.text)}});
    }
    return out;
}

json PageSettings::diagnostics() const
{
    return diagnostics_json(run.diagnostics, DIAGNOSTICS_SHOWN);
}

json PageSettings::values() const
{
    json values = json::object();
    for (const SettingKey& entry : setting_keys()) {
        if (entry.kind == ValueKind::file)
            continue;
        json list = json::array();
        for (const std::string& value : setting_values(run, entry.key))
            list.push_back(sjis_to_utf8(value));
        // An array even for a single value, so that every key has the same shape; a key without
        // values gives [].
        values[entry.key] = list;
    }
    return values;
}
