#include "report/PlanCharts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "report/PageText.h"

using json = nlohmann::ordered_json;

namespace varnel_report {

namespace {

// The growth chart: the band labels on top, the stats below them, the
// unspent points at the bottom, all on one level axis; the labels of the
// lines' ends to the right.  It is drawn twice: wide for a screen, and
// narrow, with larger labels, for a phone, where the wide one shrunk to
// the screen's width could not be read; the page shows the one that fits.
struct GrowthLayout {
    const char* name;  // the class of its svg: "wide", "narrow"
    double width, height;
    double plot_left, plot_right;
    double strip_top, plot_top, plot_bottom;
    double points_top, points_bottom;
    double font;             // of its labels, in its own units
    int level_ticks;         // at most this many levels labelled on the axis
    double narrowest_label;  // band width that still takes a label
};

constexpr GrowthLayout WIDE = {"wide", 1000, 584, 56, 872, 4, 100, 440, 490, 560, 11, 14, 13};
constexpr GrowthLayout NARROW = {"narrow", 400, 560, 34, 312, 4, 112, 410, 462, 532, 13, 6, 15};

// The comparison's chart: two band strips on top, one per plan, labelled
// across; no unspent points (the tables give them).
constexpr double STRIP_HEIGHT = 22;
constexpr double STRIP_GAP = 4;

constexpr double WIDEST_BAR = 14;
constexpr double HEADROOM = 1.04;      // of the unspent points, however few the levels
constexpr int SWITCH_LABEL_ROWS = 3;   // rows the labels of skill-line switches are set in

// A distribution chart.
constexpr double DIST_WIDTH = 460;
constexpr double DIST_LEFT = 16;
constexpr double DIST_RIGHT = 444;
constexpr double DIST_TOP = 26;
constexpr double DIST_BOTTOM = 176;
constexpr double DIST_BRACKET = 204;  // the central range, under the axis
constexpr double DIST_HEIGHT = 232;
constexpr int DIST_COLUMNS = 214;  // totals beyond this many are drawn in columns of several
constexpr double DIGIT_WIDTH = 7;  // of an 11-pixel label, near enough to keep labels inside
constexpr int DIST_NARROWEST = 15;  // totals the axis spans at least, so that one total is a bar

// A linear map from values to pixels. start may be larger than end, as on the vertical axes, since
// SVG's y grows downwards.
struct Scale {
    double from, to;    // values
    double start, end;  // pixels
    double operator()(double value) const
    {
        // A range of a single value, such as a plan of one level, would divide by zero; everything
        // then falls on start.
        return to == from ? start : start + (value - from) / (to - from) * (end - start);
    }
};

// A step of 1, 2 or 5 times a power of ten that cuts span into at most
// `parts` parts.
double nice_step(double span, int parts)
{
    // Tries 1, 2, 5, 10, 20, 50 and so on, and takes the first that fits: a span of 104 in 8 parts
    // refuses 10 (10.4 parts) and takes 20 (5.2 parts). The result is a whole number of at least
    // 1, even for a span of 0, so callers may cast it to an integer and divide by it.
    for (double power = 1;; power *= 10) {
        for (const double m : {1.0, 2.0, 5.0}) {
            if (span / (m * power) <= parts)
                return m * power;
        }
    }
}

// Escapes the text itself, so callers pass it plain; escaping it before would show the entities.
// anchor and extra go in as they are, and extra must bring its own leading space.
std::string text_at(double x, double y, const char* anchor, const std::string& text, const char* extra = "")
{
    return format("<text x=\"%s\" y=\"%s\" text-anchor=\"%s\"%s>%s</text>", coordinate(x).c_str(),
                  coordinate(y).c_str(), anchor, extra, escaped(text).c_str());
}

std::string line(double x1, double y1, double x2, double y2, const char* attributes)
{
    return format("<line x1=\"%s\" y1=\"%s\" x2=\"%s\" y2=\"%s\" %s/>", coordinate(x1).c_str(),
                  coordinate(y1).c_str(), coordinate(x2).c_str(), coordinate(y2).c_str(), attributes);
}

std::string rect(double x, double y, double w, double h, const char* attributes)
{
    return format("<rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" %s/>", coordinate(x).c_str(),
                  coordinate(y).c_str(), coordinate(w).c_str(), coordinate(h).c_str(), attributes);
}

std::string stat_key(const json& document, int s)
{
    return document["names"]["stats"][s]["key"].get<std::string>();
}

std::string stat_name(const json& document, int s)
{
    return document["names"]["stats"][s]["name"].get<std::string>();
}

// A weight of 0 keeps a stat's target and maximum out of the limit lines and out of the height of
// the axis; its curve is still drawn.
bool scored(const json& setting)
{
    return setting["weight"].get<long long>() != 0;
}

// A label stays legible over the lines it crosses.
const char HALO[] = " paint-order=\"stroke\" stroke=\"#fff\" stroke-width=\"3\" stroke-linejoin=\"round\"";

// A label's width, near enough to keep it inside what it labels: a
// full-width character takes the font's size, any other byte half of it.
double label_width(const std::string& text, double font)
{
    double width = 0;
    for (size_t i = 0; i < text.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xe0) {
            width += font;
            i += 2;
        } else if (c < 0x80) {
            width += font * 0.6;
        }
    }
    return width;
}

std::string band_label(const json& band)
{
    return band["xien"]["name"].get<std::string>() + " " + band["stat"]["name"].get<std::string>();
}

// A band is one element that takes the focus: its title is told on
// hover, and a band too narrow for its label shows it (the tip) while it
// is hovered or focused.
std::string band_start(const json& band, const std::string& who)
{
    const int first = band["first"];
    const int last = band["last"];
    const std::string name = format("%sLv %d-%d %s", who.c_str(), first, last, band_label(band).c_str());
    return format("<g class=\"band\" data-first=\"%d\" data-last=\"%d\" tabindex=\"0\" aria-label=\"%s\">"
                  "<title>%s</title>",
                  first, last, escaped(name).c_str(), escaped(name).c_str());
}

std::string band_tip(double centre, double y, const std::string& label, const GrowthLayout& g)
{
    const double half = label_width(label, g.font) / 2 + 4;
    const double x = std::clamp(centre, g.plot_left + half, g.width - half);
    return text_at(x, y, "middle", label, (std::string(" class=\"band-tip\"") + HALO).c_str());
}

// Every band spans the states from before its first level to after its
// last, so the bands tile the level axis.
std::string band_shading(const json& bands, const Scale& x, const GrowthLayout& g)
{
    std::string svg = "<g class=\"bands\">";
    for (size_t i = 0; i < bands.size(); i++) {
        const json& band = bands[i];
        const double left = x(band["first"].get<int>() - 1);
        const double width = x(band["last"].get<int>()) - left;
        const std::string label = band_label(band);
        svg += band_start(band, "");
        svg += rect(left, g.strip_top, width, g.points_bottom - g.strip_top,
                    i % 2 ? "class=\"shade\" fill=\"#e9eef5\" stroke=\"#c9d2de\" stroke-width=\"0.5\""
                          : "class=\"shade\" fill=\"#f7f9fc\" stroke=\"#c9d2de\" stroke-width=\"0.5\"");
        if (width >= g.narrowest_label) {
            const double cx = left + width / 2 + g.font / 3;
            svg += format("<text class=\"band-label\" transform=\"translate(%s %s) rotate(-90)\">%s</text>",
                          coordinate(cx).c_str(), coordinate(g.plot_top - 6).c_str(), escaped(label).c_str());
        } else {
            svg += band_tip(left + width / 2, g.plot_top - 8, label, g);
        }
        svg += "</g>";
    }
    return svg + "</g>";
}

// The levels where the plan takes another skill line, each a rule across
// the chart with the level and the new line written at the top, in as
// many rows as it takes for them not to overlap (beyond that, the rule's
// title tells them).
std::string switch_rules(const json& bands, const Scale& x, const GrowthLayout& g)
{
    std::string svg = "<g class=\"switches\">";
    double row_end[SWITCH_LABEL_ROWS];
    std::fill(row_end, row_end + SWITCH_LABEL_ROWS, -1.0);
    for (size_t i = 1; i < bands.size(); i++) {
        const json& before = bands[i - 1]["xien"];
        const json& after = bands[i]["xien"];
        if (before["index"] == after["index"])
            continue;
        const int level = bands[i]["first"];
        const double at = x(level - 1);
        const std::string name = format(u8"Lv %d で系統を切り替え: %s → %s", level,
                                        before["name"].get<std::string>().c_str(), after["name"].get<std::string>().c_str());
        svg += format("<g class=\"switch\" data-level=\"%d\"><title>%s</title>", level, escaped(name).c_str());
        svg += line(at, g.plot_top, at, g.plot_bottom, "stroke=\"#2f5a94\" stroke-width=\"1.5\"");
        const std::string label = format("Lv%d %s", level, after["name"].get<std::string>().c_str());
        const double width = label_width(label, g.font);
        // Right of the rule, or left of it where the plot ends too soon.
        const bool right = at + 3 + width <= g.plot_right;
        const double from = right ? at + 3 : at - 3 - width;
        for (int row = 0; row < SWITCH_LABEL_ROWS; row++) {
            if (from > row_end[row] && from >= g.plot_left) {
                svg += text_at(right ? at + 3 : at - 3, g.plot_top + g.font + 2 + row * (g.font + 3),
                               right ? "start" : "end", label,
                               (std::string(" class=\"switch-label\" fill=\"#2f5a94\"") + HALO).c_str());
                row_end[row] = from + width + 4;
                break;
            }
        }
        svg += "</g>";
    }
    return svg + "</g>";
}

std::string value_grid(const Scale& y, double step, const GrowthLayout& g)
{
    std::string svg = "<g class=\"grid\">";
    for (double v = 0; v <= y.to + step / 2; v += step) {
        svg += line(g.plot_left, y(v), g.plot_right, y(v), "stroke=\"#b8c0cc\" stroke-width=\"0.5\"");
        svg += text_at(g.plot_left - 6, y(v) + 4, "end", format("%.0f", v));
    }
    return svg + "</g>";
}

std::string level_axis(const Scale& x, const GrowthLayout& g)
{
    const int first = int(x.from);
    const int last = int(x.to);
    const int step = int(nice_step(last - first, g.level_ticks));
    std::string svg = "<g class=\"axis\">";
    svg += line(g.plot_left, g.plot_bottom, g.plot_right, g.plot_bottom, "stroke=\"#333\"");
    for (int level = (first + step - 1) / step * step; level <= last; level += step) {
        svg += line(x(level), g.plot_bottom, x(level), g.plot_bottom + 5, "stroke=\"#333\"");
        svg += text_at(x(level), g.plot_bottom + g.font + 7, "middle", std::to_string(level));
    }
    svg += text_at(g.plot_right, g.plot_bottom + 2 * g.font + 12, "end", u8"レベル");
    return svg + "</g>";
}

// Labels beside lines, by their y: moved apart, in order, just enough to
// be read, the last no lower than `lowest`.
struct Label {
    double y;
    std::string text;
    const char* colour;
};

void spread(std::vector<Label>& labels, double lowest, double gap)
{
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.y < b.y; });
    if (labels.empty())
        return;
    for (size_t i = 1; i < labels.size(); i++)
        labels[i].y = std::max(labels[i].y, labels[i - 1].y + gap);
    labels.back().y = std::min(labels.back().y, lowest);
    for (size_t i = labels.size() - 1; i-- > 0;)
        labels[i].y = std::min(labels[i].y, labels[i + 1].y - gap);
}

// Targets and maxima of the scored stats, labelled at the left, where the
// stats are still low; stats that share a value share one label.
std::string limit_lines(const json& document, const Scale& y, const GrowthLayout& g)
{
    std::map<int, std::vector<int>> targets;
    std::map<int, std::vector<int>> maxima;
    const json& settings = document["settings"]["stats"];
    for (int s = 0; s < STAT_NUM; s++) {
        if (!scored(settings[s]))
            continue;
        const int target = settings[s]["target"];
        const int maximum = settings[s]["maximum"];
        if (target > 0)
            targets[target].push_back(s);
        if (maximum < NO_MAXIMUM)
            maxima[maximum].push_back(s);
    }
    std::string svg = "<g class=\"limits\">";
    std::vector<Label> labels;
    const auto draw = [&](const std::map<int, std::vector<int>>& marks, const char* kind, const char* what,
                          const char* dashes) {
        for (const auto& [value, stats] : marks) {
            std::string names;
            for (const int s : stats) {
                names += (names.empty() ? "" : u8"・") + stat_name(document, s);
                svg += format("<line class=\"%s\" data-stat=\"%s\" x1=\"%s\" y1=\"%s\" x2=\"%s\" y2=\"%s\" "
                              "stroke=\"%s\" stroke-width=\"1.5\" stroke-dasharray=\"%s\"/>",
                              kind, stat_key(document, s).c_str(), coordinate(g.plot_left).c_str(),
                              coordinate(y(value)).c_str(), coordinate(g.plot_right).c_str(),
                              coordinate(y(value)).c_str(), STAT_COLOURS[s], dashes);
            }
            labels.push_back({y(value) - 4, names + " " + what + " " + std::to_string(value),
                              stats.size() == 1 ? STAT_COLOURS[stats[0]] : "#333"});
        }
    };
    draw(targets, "target", u8"目標値", "7 4");
    draw(maxima, "maximum", u8"最大値", "2 3");
    spread(labels, g.plot_bottom - 4, g.font + 2);
    for (const Label& label : labels)
        svg += text_at(g.plot_left + 6, label.y, "start", label.text,
                       (format(" class=\"limit-label\" fill=\"%s\"", label.colour) + HALO).c_str());
    return svg + "</g>";
}

// The seven stats of one plan document as lines; `dashes` draws them
// dashed (the second plan of a comparison), `plan` names whose they are.
std::string stat_series(const json& document, const Scale& x, const Scale& y, const char* dashes = "",
                        const std::string& plan = "")
{
    const json& levels = document["levels"];
    std::string svg = "<g class=\"series\">";
    const std::string dash = *dashes ? format(" stroke-dasharray=\"%s\"", dashes) : "";
    const std::string of_plan = plan.empty() ? "" : format(" data-plan=\"%s\"", plan.c_str());
    for (int s = 0; s < STAT_NUM; s++) {
        std::string points;
        for (const json& row : levels)
            points += coordinate(x(row["level"].get<int>())) + "," + coordinate(y(row["stats"][s].get<double>())) + " ";
        points.pop_back();
        svg += format("<polyline class=\"stat-series\" data-stat=\"%s\"%s fill=\"none\" stroke=\"%s\" stroke-width=\"2\""
                      "%s stroke-linejoin=\"round\" points=\"%s\"><title>%s%s</title></polyline>",
                      stat_key(document, s).c_str(), of_plan.c_str(), STAT_COLOURS[s], dash.c_str(), points.c_str(),
                      escaped(plan.empty() ? "" : plan + " ").c_str(), escaped(stat_name(document, s)).c_str());
    }
    return svg + "</g>";
}

// Each stat's name and last value beside the end of its line.
std::string end_labels(const json& document, const Scale& y, const GrowthLayout& g)
{
    const json& last = document["levels"].back()["stats"];
    std::vector<Label> labels;
    for (int s = 0; s < STAT_NUM; s++)
        labels.push_back({y(last[s].get<double>()) + 4, stat_name(document, s) + " " + fixed(last[s], 2), STAT_COLOURS[s]});
    spread(labels, g.plot_bottom + 4, g.font + 2);
    std::string svg = "<g class=\"end-labels\">";
    for (const Label& label : labels)
        svg += text_at(g.plot_right + 6, label.y, "start", label.text, format(" fill=\"%s\"", label.colour).c_str());
    return svg + "</g>";
}

// A count short enough for the margin: 万 and 億 beyond five digits.
std::string short_count(long long n)
{
    // 99999 is written out; 123456 becomes 12万, as the integer division drops the rest; 250000000
    // becomes 2.5億.
    if (n < 100000)
        return std::to_string(n);
    if (n < 100000000)
        return format(u8"%lld万", n / 10000);
    return format(u8"%.3g億", double(n) / 1e8);
}

std::string points_chart(const json& levels, const Scale& x, const GrowthLayout& g)
{
    long long most = 1;
    for (const json& row : levels)
        most = std::max(most, row["point"].get<long long>());
    const Scale y{0, double(most), g.points_bottom, g.points_top};
    const double bar = std::clamp((x(x.from + 1) - x(x.from)) * 0.7, 1.0, WIDEST_BAR);
    std::string svg = "<g class=\"points\">";
    svg += text_at(g.plot_left, g.points_top - 10, "start",
                   g.width < WIDE.width ? u8"残りポイント" : u8"残りポイント (レベルアップ後に振らずに残したポイント)");
    svg += line(g.plot_left, g.points_bottom, g.plot_right, g.points_bottom, "stroke=\"#333\"");
    svg += text_at(g.plot_left - 6, g.points_bottom + 4, "end", "0");
    svg += text_at(g.plot_left - 6, g.points_top + 8, "end", short_count(most));
    for (const json& row : levels) {
        const long long point = row["point"];
        if (point == 0)
            continue;
        const double left = std::clamp(x(row["level"].get<int>()) - bar / 2, g.plot_left, g.plot_right - bar);
        svg += format("<g class=\"point-bar\"><title>Lv %d: %lld</title>", row["level"].get<int>(), point);
        svg += rect(left, y(double(point)), bar, g.points_bottom - y(double(point)), "fill=\"#555\"") + "</g>";
    }
    return svg + "</g>";
}

double highest_stat(const json& document)
{
    double top = 1;
    for (const json& row : document["levels"])
        for (const json& v : row["stats"])
            top = std::max(top, v.get<double>());
    return top;
}

double highest_value(const json& document)
{
    double top = highest_stat(document);
    for (const json& setting : document["settings"]["stats"]) {
        if (!scored(setting))
            continue;
        top = std::max(top, setting["target"].get<double>());
        if (setting["maximum"].get<int>() < NO_MAXIMUM)
            top = std::max(top, setting["maximum"].get<double>());
    }
    return top;
}

// The value axis: some room above the highest line, so that its label
// stays inside.
Scale value_scale(double highest, const GrowthLayout& g, double& step)
{
    const double top = highest * HEADROOM;
    step = nice_step(top, 8);
    return Scale{0, std::ceil(top / step) * step, g.plot_bottom, g.plot_top};
}

std::string svg_start(const char* kind, const GrowthLayout& g, double height, const char* label)
{
    return format("<svg class=\"%s %s\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %g %g\" "
                  "width=\"%g\" height=\"%g\" role=\"group\" aria-label=\"%s\">",
                  kind, g.name, g.width, height, g.width, height, label);
}

std::string growth_layout(const json& document, const GrowthLayout& g)
{
    const json& levels = document["levels"];
    const Scale x{levels.front()["level"].get<double>(), levels.back()["level"].get<double>(), g.plot_left, g.plot_right};
    double step = 0;
    const Scale y = value_scale(highest_value(document), g, step);
    std::string svg = svg_start("growth", g, g.height, u8"レベルごとのステータス");
    svg += band_shading(document["bands"], x, g);
    svg += value_grid(y, step, g);
    svg += level_axis(x, g);
    svg += limit_lines(document, y, g);
    svg += stat_series(document, x, y);
    svg += switch_rules(document["bands"], x, g);
    svg += end_labels(document, y, g);
    svg += points_chart(levels, x, g);
    return svg + "</svg>";
}

// One plan's bands as a strip across the comparison's chart, labelled
// where a band is wide enough.
std::string band_strip(const json& plan, const std::string& label, double top, const Scale& x, const GrowthLayout& g)
{
    std::string svg = format("<g class=\"strip\" data-plan=\"%s\">", escaped(label).c_str());
    svg += text_at(g.plot_left - 6, top + STRIP_HEIGHT / 2 + g.font / 3, "end", label);
    const json& bands = plan["bands"];
    for (size_t i = 0; i < bands.size(); i++) {
        const json& band = bands[i];
        const double left = x(band["first"].get<int>() - 1);
        const double width = x(band["last"].get<int>()) - left;
        svg += band_start(band, label + " ");
        svg += rect(left, top, width, STRIP_HEIGHT,
                    i % 2 ? "class=\"shade\" fill=\"#d5deeb\" stroke=\"#fff\" stroke-width=\"1\""
                          : "class=\"shade\" fill=\"#eef2f7\" stroke=\"#fff\" stroke-width=\"1\"");
        std::string text = band_label(band);
        if (label_width(text, g.font) + 4 > width)
            text = band["xien"]["name"].get<std::string>();
        if (label_width(text, g.font) + 4 <= width)
            svg += text_at(left + width / 2, top + STRIP_HEIGHT / 2 + g.font / 3, "middle", text,
                           " class=\"band-label\"");
        else
            svg += band_tip(left + width / 2, top + STRIP_HEIGHT / 2 + g.font / 3, band_label(band), g);
        svg += "</g>";
    }
    return svg + "</g>";
}

std::string comparison_layout(const json& comparison, const GrowthLayout& g)
{
    const json& a = comparison["plans"][0]["plan"];
    const json& b = comparison["plans"][1]["plan"];
    const double first = std::min(a["levels"].front()["level"].get<double>(), b["levels"].front()["level"].get<double>());
    const double last = std::max(a["levels"].back()["level"].get<double>(), b["levels"].back()["level"].get<double>());
    const Scale x{first, last, g.plot_left, g.width - 16};
    GrowthLayout plot = g;
    plot.plot_right = g.width - 16;
    plot.plot_top = g.strip_top + 2 * STRIP_HEIGHT + STRIP_GAP + 14;
    plot.plot_bottom = plot.plot_top + (g.plot_bottom - g.plot_top);
    double step = 0;
    const Scale y = value_scale(std::max(highest_stat(a), highest_stat(b)), plot, step);
    const double height = plot.plot_bottom + 2 * g.font + 20;
    std::string svg = svg_start("comparison", plot, height, u8"2つの計画のレベルごとのステータス");
    svg += band_strip(a, "A", g.strip_top, x, plot);
    svg += band_strip(b, "B", g.strip_top + STRIP_HEIGHT + STRIP_GAP, x, plot);
    svg += value_grid(y, step, plot);
    svg += level_axis(x, plot);
    svg += stat_series(a, x, y, "", "A");
    svg += stat_series(b, x, y, "6 4", "B");
    return svg + "</svg>";
}

// Both layouts; the page's style sheet shows the one that fits the screen.
std::string both_layouts(const std::function<std::string(const GrowthLayout&)>& draw)
{
    return "<div class=\"chart chart-wide\">" + draw(WIDE) + "</div><div class=\"chart chart-narrow\">" +
           draw(NARROW) + "</div>";
}

// The probabilities in at most DIST_COLUMNS columns: each column the mean
// of the totals it covers, so that the curve keeps its height.
struct Column {
    double first, last;  // totals covered
    double probability;
};

std::vector<Column> columns_of(long long first, const std::vector<double>& probability)
{
    const size_t n = probability.size();
    // Rounded up, so the columns stay within DIST_COLUMNS: 214 totals give 1 per column, 215 give
    // 2 and thus 108 columns, 500 give 3 and thus 167. No totals give 0, but then the loop is not
    // entered.
    const size_t per = (n + DIST_COLUMNS - 1) / DIST_COLUMNS;
    std::vector<Column> columns;
    for (size_t i = 0; i < n; i += per) {
        const size_t end = std::min(n, i + per);
        double sum = 0;
        for (size_t k = i; k < end; k++)
            sum += probability[k];
        // Divides by the totals actually covered, since the last column may hold fewer: of 500
        // totals in threes, it holds 2.
        columns.push_back({double(first + (long long)i), double(first + (long long)end - 1), sum / double(end - i)});
    }
    return columns;
}

// A closed outline in steps, from the axis up, along the column tops and back down. A total t
// fills t - 0.5 to t + 0.5, so one column ends where the next begins and no gap shows. At least
// one column is needed.
std::string distribution_path(const std::vector<Column>& columns, const Scale& x, const Scale& y)
{
    std::string d = "M" + coordinate(x(columns.front().first - 0.5)) + "," + coordinate(DIST_BOTTOM);
    for (const Column& c : columns) {
        const std::string top = coordinate(y(c.probability));
        d += " L" + coordinate(x(c.first - 0.5)) + "," + top + " L" + coordinate(x(c.last + 0.5)) + "," + top;
    }
    return d + " L" + coordinate(x(columns.back().last + 0.5)) + "," + coordinate(DIST_BOTTOM) + " Z";
}

std::string total_axis(const Scale& x)
{
    std::string svg = line(DIST_LEFT, DIST_BOTTOM, DIST_RIGHT, DIST_BOTTOM, "stroke=\"#333\"");
    // The scale's ends usually lie at half values; rounding inwards keeps the marks on the axis.
    const long long first = (long long)std::ceil(x.from);
    const long long last = (long long)std::floor(x.to);
    const long long step = (long long)nice_step(double(last - first), 5);
    // Integer division cuts towards zero, so the two signs differ. With step 5, a first of 7 needs
    // the addition to reach 10, while -7 gives -5 without it.
    const long long from = first >= 0 ? (first + step - 1) / step * step : first / step * step;
    for (long long t = from; t <= last; t += step) {
        svg += line(x(double(t)), DIST_BOTTOM, x(double(t)), DIST_BOTTOM + 4, "stroke=\"#333\"");
        svg += text_at(x(double(t)), DIST_BOTTOM + 17, "middle", std::to_string(t));
    }
    return svg;
}

// The distribution as the player meets it: the game holds the value at
// its limit, so every total beyond it counts as the limit.
struct CappedDistribution {
    long long first = 0;
    std::vector<double> probability;
    double at_limit = 0;  // probability of a total at or beyond the limit, when some lies beyond it
};

// With a limit of 10 and probabilities 0.1, 0.2, 0.3, 0.4 for the totals 8 to 11, it keeps 0.1 and
// 0.2 and puts 0.7 on 10. The entries stay consecutive from first, which the chart and most_likely
// rely on to turn an index into a total.
CappedDistribution capped_distribution(const json& quantity)
{
    const json& distribution = quantity["distribution"];
    const long long limit = quantity["limit"];
    CappedDistribution capped;
    // If even the lowest total is beyond the limit, the limit is the one total left and must be
    // the first.
    capped.first = std::min(distribution["first"].get<long long>(), limit);
    long long total = distribution["first"];
    double beyond = 0;
    for (const json& p : distribution["probability"]) {
        if (total < limit)
            capped.probability.push_back(p.get<double>());
        else
            beyond += p.get<double>();
        total++;
    }
    // After the loop total is one past the last total, hence the - 1.
    if (total - 1 >= limit) {
        capped.probability.push_back(beyond);
        // When the last total is exactly the limit, nothing was cut off; at_limit stays 0 and the
        // chart prints no note about it.
        capped.at_limit = total - 1 > limit ? beyond : 0;
    }
    return capped;
}

std::string central_bracket(double left, double right, const json& central)
{
    const char* style = "stroke=\"#3e6fb0\" stroke-width=\"1.5\"";
    std::string svg = "<g class=\"central-range\">";
    svg += line(left, DIST_BRACKET, right, DIST_BRACKET, style);
    svg += line(left, DIST_BRACKET - 5, left, DIST_BRACKET + 5, style);
    svg += line(right, DIST_BRACKET - 5, right, DIST_BRACKET + 5, style);
    const std::string low = std::to_string(central["min"].get<long long>());
    const std::string high = std::to_string(central["max"].get<long long>());
    // The number ends just left of the bracket, but is moved right when it would leave the
    // picture: five digits need 35 pixels, so it ends no further left than 39.
    svg += text_at(std::max(left - 4, 4 + DIGIT_WIDTH * double(low.size())), DIST_BRACKET + 4, "end", low,
                   " fill=\"#3e6fb0\"");
    // The mirror case: five digits start no further right than 460 - 4 - 35 = 421.
    svg += text_at(std::min(right + 4, DIST_WIDTH - 4 - DIGIT_WIDTH * double(high.size())), DIST_BRACKET + 4,
                   "start", high, " fill=\"#3e6fb0\"");
    svg += text_at((left + right) / 2, DIST_BRACKET + 18, "middle", format("%g%%", central["percent"].get<double>()),
                   " fill=\"#3e6fb0\"");
    return svg + "</g>";
}

} // namespace

std::string growth_chart(const json& document)
{
    return both_layouts([&](const GrowthLayout& g) { return growth_layout(document, g); });
}

std::string comparison_chart(const json& comparison)
{
    return both_layouts([&](const GrowthLayout& g) { return comparison_layout(comparison, g); });
}

namespace {

// The totals the axis shows: the totals reached, widened around their
// middle when they are few.
Scale total_scale(long long first, long long last)
{
    // The totals 10 to 40 give 9.5 to 40.5, half a total more at both ends for the edges of the
    // columns. The single total 50 is widened to 42.5 to 57.5.
    const double middle = (double(first) + double(last)) / 2;
    const double half = std::max(double(last - first + 1), double(DIST_NARROWEST)) / 2;
    return Scale{middle - half, middle + half, DIST_LEFT, DIST_RIGHT};
}

std::string distribution_chart(const json& quantity, const CappedDistribution& capped)
{
    const std::string name = quantity["name"];
    const long long first = capped.first;
    const long long last = first + (long long)capped.probability.size() - 1;
    const std::vector<Column> columns = columns_of(first, capped.probability);
    double peak = 0;
    for (const Column& c : columns)
        peak = std::max(peak, c.probability);
    const Scale x = total_scale(first, last);
    // The highest column ends 14 pixels below DIST_TOP, which leaves a line for the note about the
    // limit. If all probabilities are 0, the scale runs to 1 and the curve lies on the axis.
    const Scale y{0, peak > 0 ? peak : 1, DIST_BOTTOM, DIST_TOP + 14};
    const std::string path = distribution_path(columns, x, y);
    const json& central = quantity["central"];
    // Half a total outwards on both sides, to meet the edges of the columns in distribution_path.
    const double central_left = x(central["min"].get<double>() - 0.5);
    const double central_right = x(central["max"].get<double>() + 0.5);
    // Ids count for the whole page, so quantities shown together need different names; otherwise a
    // chart could be clipped by another one's range.
    const std::string clip = "central-" + name;

    std::string svg = format("<svg class=\"distribution\" data-quantity=\"%s\" xmlns=\"http://www.w3.org/2000/svg\" "
                             "viewBox=\"0 0 %g %g\" width=\"%g\" height=\"%g\" role=\"img\" aria-label=\"%s\">",
                             escaped(name).c_str(), DIST_WIDTH, DIST_HEIGHT, DIST_WIDTH, DIST_HEIGHT,
                             escaped(name + u8"の分布").c_str());
    svg += format("<clipPath id=\"%s\">", escaped(clip).c_str()) +
           rect(central_left, 0, central_right - central_left, DIST_HEIGHT, "") + "</clipPath>";
    // The same outline is drawn twice: pale in full, then dark and clipped to the central range,
    // so the two fit exactly even where the range cuts through a column.
    svg += format("<path class=\"probability\" d=\"%s\" fill=\"#c5d3e8\"/>", path.c_str());
    svg += format("<path class=\"central\" d=\"%s\" fill=\"#3e6fb0\" clip-path=\"url(#%s)\"/>", path.c_str(),
                  escaped(clip).c_str());
    svg += total_axis(x);
    svg += central_bracket(central_left, central_right, central);
    // The line stands at the mean with any fraction it has, while the label shows whole numbers.
    const double mean = x(quantity["mean"].get<double>());
    svg += line(mean, DIST_TOP, mean, DIST_BOTTOM,
                "class=\"mean\" stroke=\"#c0392b\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\"");
    svg += text_at(mean, DIST_TOP - 2, "middle", u8"平均 " + std::to_string(quantity["mean"].get<long long>()),
                   " fill=\"#c0392b\"");
    if (capped.at_limit > 0) {
        // last is the limit here: at_limit is above 0 only when the folded probability was added
        // as the last entry.
        svg += text_at(DIST_RIGHT, DIST_TOP + 12, "end",
                       u8"上限 " + std::to_string(last) + u8" で止まる確率 " + format("%.2f%%", capped.at_limit * 100));
    }
    return svg + "</svg>";
}

// The total most likely to come out, and its probability in per cent.
std::string most_likely(const CappedDistribution& capped)
{
    const std::vector<double>& p = capped.probability;
    // Of equal probabilities the first is found, so the lowest total wins. The limit can win too,
    // with all that was folded into it. The list must not be empty, since p[best] is read.
    const size_t best = size_t(std::max_element(p.begin(), p.end()) - p.begin());
    return std::to_string(capped.first + (long long)best) + " (" + format("%.2f", p[best] * 100) + "%)";
}

} // namespace

std::string distribution_figure(const json& quantity)
{
    // Folded once, for both the chart and the most likely value; the range, the mean and the
    // central range are printed as the quantity gives them.
    const CappedDistribution capped = capped_distribution(quantity);
    const json& central = quantity["central"];
    const auto number = [](const json& value) { return std::to_string(value.get<long long>()); };
    // The chart is markup already and goes in unescaped; the name is plain text and has to be
    // escaped.
    return "<figure>" + distribution_chart(quantity, capped) + "<figcaption><b>" +
           escaped(quantity["name"].get<std::string>()) + "</b>" + number(quantity["min"]) + " - " +
           number(quantity["max"]) + u8"、" + format("%g", central["percent"].get<double>()) + u8"% の確率で " +
           number(central["min"]) + " - " + number(central["max"]) + u8"<br>平均 " + number(quantity["mean"]) +
           u8"、最も出やすい値 " + most_likely(capped) + "</figcaption></figure>";
}

} // namespace varnel_report
