/*
 * Supplies the text helpers, stat colours and style sheet that the HTML and SVG writers share.
 * format is the base of the number helpers: fixed and coordinate prepare a value and let it do the
 * printing. escaped stands apart and is applied by the callers, since format pastes its arguments
 * in unchanged.
 */
#include "report/PageText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdarg>

#include "text/Formatted.h"

namespace varnel_report {

// External linkage comes from the extern declaration in PageText.h; without that include a const
// array at namespace scope would be local to this file. It needs STAT_NUM entries: a missing one
// would be a null pointer, which callers pass on to %s.
const char* const STAT_COLOURS[STAT_NUM] = {"#d62728", "#ff7f0e", "#1f77b4", "#8c564b", "#9467bd", "#2ca02c", "#17becf"};

// Goes into the style element as it stands, and its class names have to match those the page and
// chart writers emit. Order matters: the rules for widths up to 640 pixels come last so that they
// override equally specific ones above, among them the pair that hides the wide chart and shows
// the narrow one.
const char REPORT_STYLE[] =
    "body{font-family:'Noto Sans CJK JP','Noto Sans JP','Hiragino Kaku Gothic ProN','Hiragino Sans','Yu Gothic',"
    "Meiryo,sans-serif;color:#1d2330;background:#fff;margin:0 auto;padding:20px 24px 40px;max-width:1000px;"
    "line-height:1.5}"
    "h1{font-size:26px;margin:0}h2{font-size:19px;margin:30px 0 10px;padding-bottom:3px;"
    "border-bottom:2px solid #2f5a94}"
    ".summary{margin:4px 0 0;font-size:15px}.summary b{font-size:19px}"
    "table{border-collapse:collapse;font-size:14px}th,td{border:1px solid #c9d2de;padding:3px 9px}"
    "th{background:#eef2f7;font-weight:600;text-align:left}td.n,th.n{text-align:right;"
    "font-variant-numeric:tabular-nums}"
    ".pair{display:flex;gap:24px;align-items:flex-start;flex-wrap:wrap}"
    ".missed{color:#b00020;font-weight:700}.risky{color:#b35c00;font-weight:700}.reached{color:#1b7a34}"
    ".muted{color:#5f6673}"
    ".legend{display:flex;flex-wrap:wrap;gap:6px 18px;font-size:14px;margin:0 0 6px}"
    ".legend i{display:inline-block;width:22px;height:0;border-top:3px solid;vertical-align:middle;margin-right:5px}"
    ".legend i.dashed{border-top-style:dashed}.legend .note{color:#555}"
    "svg text{font-size:11px}.band-label{font-size:11px;fill:#34495e}"
    ".chart svg{display:block;width:100%;height:auto}.chart-narrow{display:none}"
    ".chart-narrow svg text,.chart-narrow .band-label{font-size:13px}"
    ".band{outline:none}.band:hover .shade,.band:focus .shade{stroke:#1d2330;stroke-width:2}"
    ".band-tip{visibility:hidden;font-weight:700;fill:#1d2330}"
    ".band:hover .band-tip,.band:focus .band-tip{visibility:visible}"
    ".switch-label{font-weight:700}"
    "tr.switch td{border-top:3px solid #2f5a94}"
    ".switch-mark{display:inline-block;margin-left:8px;padding:0 6px;border-radius:3px;background:#2f5a94;"
    "color:#fff;font-size:12px}"
    "dl.glance{display:grid;grid-template-columns:max-content 1fr;gap:4px 16px;margin:0;font-size:15px}"
    "dl.glance dt{font-weight:600}dl.glance dd{margin:0}"
    "a{color:#1f4f8f}dl.glance a{display:inline-block;min-height:24px;line-height:24px;padding:0 2px}"
    ".dists{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(460px,100%),1fr));gap:18px 30px}"
    ".dists svg{display:block;width:100%;max-width:460px;height:auto}"
    // A table wider than a narrow screen scrolls in its own section
    // rather than the page; the charts never do.
    "section{overflow-x:auto}"
    "figure{margin:0}figcaption{font-size:14px}figcaption b{font-size:16px;margin-right:8px}"
    "tr.total td{font-weight:700;border-top:2px solid #555}"
    "footer{margin-top:30px;font-size:13px;color:#555}"
    "@media (max-width:640px){"
    "body{padding:12px 12px 32px}h1{font-size:21px}h2{font-size:17px}table{font-size:13px}th,td{padding:3px 5px}"
    ".chart-wide{display:none}.chart-narrow{display:block}"
    ".dists svg text{font-size:15px}"
    "table.bands,table.bands tbody{display:block}table.bands tr.head{display:none}"
    "table.bands tr.band{display:flex;flex-wrap:wrap;gap:0 12px;padding:6px 4px;border-bottom:1px solid #c9d2de}"
    "table.bands tr.switch{border-top:3px solid #2f5a94}"
    "table.bands td{border:none;padding:0}table.bands td.levels{flex-basis:100%;font-weight:600}"
    "table.bands td.n::before{content:attr(data-label) ' ';color:#5f6673;font-size:12px}"
    "}";

// Works byte by byte, which is sound for UTF-8 because the bytes of a multi-byte character are all
// 0x80 or above and match none of the cases. Apply it once per text: a second pass would turn &lt;
// into &amp;lt;.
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

// The arguments pass through a variadic call, so a std::string has to be given as c_str() and a
// JSON value through get with the type its pattern names.
std::string format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    std::string text = formatted_list(pattern, args);
    va_end(args);
    return text;
}

std::string fixed(const nlohmann::ordered_json& value, int decimals)
{
    // Null, and anything else that is not a number, becomes the dash here instead of an exception
    // from get.
    if (!value.is_number())
        return "-";
    return format("%.*f", decimals, value.get<double>());
}

std::string coordinate(double value)
{
    const double rounded = std::round(value * 10) / 10;
    // Comparing with 0 also catches a negative zero: -0.04 rounds to -0.0 and would print as -0.0
    // without the replacement. 12.34 gives 12.3.
    return format("%.1f", rounded == 0 ? 0.0 : rounded);
}

} // namespace varnel_report
