/*
 * Collects refusals by validating a copy of the input over and over: each round reads the copy
 * afresh, notes the one refusal validation gives, and takes the lines of the refused key out
 * before the next round.
 */
#include "web/RefusalList.h"

#include <set>
#include <string>

namespace {

// The key a settings line sets: its first word.
std::string key_of_line(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const size_t end = line.find_first_of(" \t\r", first);
    return line.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

// Takes every line that sets `key` out of the settings text; false when
// there was none.
bool drop_lines_of(std::string& text, const std::string& key)
{
    std::string kept;
    bool dropped = false;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        // One past the newline, so that a kept line keeps its ending; a last line without a
        // newline ends with the text.
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, next - at);
        if (key_of_line(line) == key)
            dropped = true;
        else
            kept += line;
        at = next;
    }
    text = kept;
    return dropped;
}

} // namespace

std::vector<Refusal> every_refusal(const PageInput& input)
{
    std::vector<Refusal> refusals;
    PageInput trial = input;
    std::set<std::string> keys_out;
    while (refusals.size() < REFUSALS_LISTED) {
        const Validation<ValidSettings> valid = read_page_settings(trial)->validate();
        if (valid)
            break;
        refusals.push_back(valid.refusal());
        const std::string& key = valid.refusal().detail.key;
        // The refusal is listed before these tests, so the one that ends the loop is still
        // reported. Going on without a line removed would only bring the same refusal again.
        if (key.empty() || !keys_out.insert(key).second || !drop_lines_of(trial.settings, key))
            break;
    }
    return refusals;
}
