/*
 * Turns texts and numbers into the pieces a page is built from. fixed and coordinate both print
 * through format, which measures the result before it writes it.
 */
#include "report/PageText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace varnel_report {

const char* const STAT_COLOURS[STAT_NUM] = {"#d62728", "#ff7f0e", "#1f77b4", "#8c564b", "#9467bd", "#2ca02c", "#17becf"};

std::string escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    va_list again;
    // The measuring call uses up args, so the writing call needs a copy made beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    // One char more for the closing null; a failed measurement leaves room for that alone and
    // gives an empty string.
    std::vector<char> text(size_t(length > 0 ? length : 0) + 1);
    std::vsnprintf(text.data(), text.size(), pattern, again);
    va_end(again);
    return text.data();
}

std::string fixed(const nlohmann::ordered_json& value, int decimals)
{
    if (!value.is_number())
        return "-";
    return format("%.*f", decimals, value.get<double>());
}

std::string coordinate(double value)
{
    const double rounded = std::round(value * 10) / 10;
    // Rounding -0.04 gives a negative zero, which would print as "-0.0"; it compares equal to 0
    // and is replaced.
    return format("%.1f", rounded == 0 ? 0.0 : rounded);
}

} // namespace varnel_report
