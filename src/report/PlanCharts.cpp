/*
 * Draws charts as SVG text from a JSON document. For the growth chart, one level scale and one
 * value scale are fixed first and handed to the functions that draw the layers, back to front. For
 * a distribution, the totals beyond the limit are folded into the limit first; the chart and the
 * most likely value in the caption are then taken from that folded form. Positions pass through
 * Scale, and small helpers write the shapes. Nothing is kept between calls.
 */
#include "report/PlanCharts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "report/PageText.h"

using json = nlohmann::ordered_json;

namespace varnel_report {

namespace {

// The growth chart: the band labels on top, the stats below them, the
// unspent points at the bottom, all on one level axis; the labels of the
// lines' ends to the right.
constexpr double GROWTH_WIDTH = 1000;
constexpr double PLOT_LEFT = 56;
constexpr double PLOT_RIGHT = 872;
constexpr double STRIP_TOP = 4;
constexpr double PLOT_TOP = 100;
constexpr double PLOT_BOTTOM = 440;
constexpr double POINTS_TOP = 490;
constexpr double POINTS_BOTTOM = 560;
constexpr double GROWTH_HEIGHT = 584;
constexpr double LABEL_GAP = 13;      // between two labels of line ends
constexpr double NARROWEST_LABEL = 13;  // band width that still takes a label
// In pixels: 816 pixels over 40 levels' steps are 20.4 each, and 0.7 of that, 14.28, is cut to 14.
constexpr double WIDEST_BAR = 14;
// A factor on the highest value of the growth chart, applied before the top of the axis is rounded
// up to a whole step.
constexpr double HEADROOM = 1.04;       // of the unspent points, however few the levels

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

// Every band spans the states from before its first level to after its
// last, so the bands tile the level axis.
std::string band_shading(const json& bands, const Scale& x)
{
    std::string svg = "<g class=\"bands\">";
    for (size_t i = 0; i < bands.size(); i++) {
        const json& band = bands[i];
        const int first = band["first"];
        const int last = band["last"];
        // A band of levels 5 to 8 runs from x(4) to x(8), which is where a band that starts at
        // level 9 begins.
        const double left = x(first - 1);
        const double width = x(last) - left;
        const std::string label = band["xien"]["name"].get<std::string>() + " " + band["stat"]["name"].get<std::string>();
        svg += format("<g class=\"band\" data-first=\"%d\" data-last=\"%d\"><title>Lv %d-%d %s</title>", first, last,
                      first, last, escaped(label).c_str());
        // One rectangle reaches from the label strip down to the bottom of the unspent points, so
        // both plots share the shading.
        svg += rect(left, STRIP_TOP, width, POINTS_BOTTOM - STRIP_TOP,
                    i % 2 ? "fill=\"#e9eef5\" stroke=\"#c9d2de\" stroke-width=\"0.5\""
                          : "fill=\"#f7f9fc\" stroke=\"#c9d2de\" stroke-width=\"0.5\"");
        if (width >= NARROWEST_LABEL) {
            // Turned by -90 degrees, the letters lie to the left of their baseline; moving it 4
            // pixels right brings them to the middle of the band.
            const double cx = left + width / 2 + 4;
            svg += format("<text class=\"band-label\" transform=\"translate(%s %s) rotate(-90)\">%s</text>",
                          coordinate(cx).c_str(), coordinate(PLOT_TOP - 6).c_str(), escaped(label).c_str());
        }
        svg += "</g>";
    }
    return svg + "</g>";
}

std::string value_grid(const Scale& y, double step)
{
    std::string svg = "<g class=\"grid\">";
    // Half a step of slack keeps the line at y.to itself from being lost to rounding. Steps are
    // whole numbers, so labels without decimals are exact.
    for (double v = 0; v <= y.to + step / 2; v += step) {
        svg += line(PLOT_LEFT, y(v), PLOT_RIGHT, y(v), "stroke=\"#b8c0cc\" stroke-width=\"0.5\"");
        svg += text_at(PLOT_LEFT - 6, y(v) + 4, "end", format("%.0f", v));
    }
    return svg + "</g>";
}

std::string level_axis(const Scale& x)
{
    const int first = int(x.from);
    const int last = int(x.to);
    const int step = int(nice_step(last - first, 14));
    std::string svg = "<g class=\"axis\">";
    svg += line(PLOT_LEFT, PLOT_BOTTOM, PLOT_RIGHT, PLOT_BOTTOM, "stroke=\"#333\"");
    // Starts at the first multiple of step not below first. Levels 12 to 112 get a step of 10, and
    // (12 + 9) / 10 * 10 = 20 is the first mark, 110 the last.
    for (int level = (first + step - 1) / step * step; level <= last; level += step) {
        svg += line(x(level), PLOT_BOTTOM, x(level), PLOT_BOTTOM + 5, "stroke=\"#333\"");
        svg += text_at(x(level), PLOT_BOTTOM + 18, "middle", std::to_string(level));
    }
    svg += text_at(PLOT_RIGHT, PLOT_BOTTOM + 34, "end", u8"レベル");
    return svg + "</g>";
}

// Labels beside lines, by their y: moved apart, in order, just enough to
// be read, the last no lower than `lowest`.
struct Label {
    double y;
    std::string text;
    const char* colour;
};

// Works in two passes: downwards, pushing each label below the one before, then upwards from the
// last, once that is held at lowest. With lowest 436, the heights 425, 430, 435 become 425, 438,
// 451 and then 410, 423, 436.
void spread(std::vector<Label>& labels, double lowest)
{
    // A stable sort leaves labels of equal height in the order they were added.
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.y < b.y; });
    // back() needs an element, and size() - 1 would wrap around for an empty list.
    if (labels.empty())
        return;
    for (size_t i = 1; i < labels.size(); i++)
        labels[i].y = std::max(labels[i].y, labels[i - 1].y + LABEL_GAP);
    labels.back().y = std::min(labels.back().y, lowest);
    // The test lowers i before the body runs, so the pass begins at the last label but one and
    // does nothing for a single label.
    for (size_t i = labels.size() - 1; i-- > 0;)
        labels[i].y = std::min(labels[i].y, labels[i + 1].y - LABEL_GAP);
}

// A label stays legible over the lines it crosses.
const char HALO[] = " paint-order=\"stroke\" stroke=\"#fff\" stroke-width=\"3\" stroke-linejoin=\"round\"";

// Targets and maxima of the scored stats, labelled at the left, where the
// stats are still low; stats that share a value share one label.
std::string limit_lines(const json& document, const Scale& y)
{
    // Keyed by value, so that stats with the same target gather in one entry and draw gives them
    // one label.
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
                // Stats that share a value still get a line each, so that data-stat names them
                // all; the lines coincide, and the colour of the last one drawn shows.
                svg += format("<line class=\"%s\" data-stat=\"%s\" x1=\"%s\" y1=\"%s\" x2=\"%s\" y2=\"%s\" "
                              "stroke=\"%s\" stroke-width=\"1.5\" stroke-dasharray=\"%s\"/>",
                              kind, stat_key(document, s).c_str(), coordinate(PLOT_LEFT).c_str(),
                              coordinate(y(value)).c_str(), coordinate(PLOT_RIGHT).c_str(),
                              coordinate(y(value)).c_str(), STAT_COLOURS[s], dashes);
            }
            // The label's baseline stands 4 pixels above its line. A label for several stats can
            // take no single stat's colour and is dark grey.
            labels.push_back({y(value) - 4, names + " " + what + " " + std::to_string(value),
                              stats.size() == 1 ? STAT_COLOURS[stats[0]] : "#333"});
        }
    };
    draw(targets, "target", u8"目標", "7 4");
    draw(maxima, "maximum", u8"最大", "2 3");
    // Targets and maxima are spread as one list, because a target's label could otherwise cover a
    // maximum's.
    spread(labels, PLOT_BOTTOM - 4);
    // The labels follow all the limit lines because SVG paints in document order. The temporary
    // string behind c_str() lives until text_at has returned.
    for (const Label& label : labels)
        svg += text_at(PLOT_LEFT + 6, label.y, "start", label.text,
                       (format(" class=\"limit-label\" fill=\"%s\"", label.colour) + HALO).c_str());
    return svg + "</g>";
}

std::string stat_series(const json& document, const Scale& x, const Scale& y)
{
    const json& levels = document["levels"];
    std::string svg = "<g class=\"series\">";
    for (int s = 0; s < STAT_NUM; s++) {
        std::string points;
        for (const json& row : levels)
            points += coordinate(x(row["level"].get<int>())) + "," + coordinate(y(row["stats"][s].get<double>())) + " ";
        // Drops the blank after the last point. There must be at least one level, since an empty
        // string has nothing to remove.
        points.pop_back();
        svg += format("<polyline class=\"stat-series\" data-stat=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\" "
                      "stroke-linejoin=\"round\" points=\"%s\"><title>%s</title></polyline>",
                      stat_key(document, s).c_str(), STAT_COLOURS[s], points.c_str(),
                      escaped(stat_name(document, s)).c_str());
    }
    return svg + "</g>";
}

// Each stat's name and last value beside the end of its line.
std::string end_labels(const json& document, const Scale& y)
{
    const json& last = document["levels"].back()["stats"];
    std::vector<Label> labels;
    // Lowering the baseline by 4 pixels sets the text about level with the end of the curve.
    for (int s = 0; s < STAT_NUM; s++)
        labels.push_back({y(last[s].get<double>()) + 4, stat_name(document, s) + " " + fixed(last[s], 2), STAT_COLOURS[s]});
    // A stat at 0 has its label at PLOT_BOTTOM + 4, so this bound leaves it in place and pushes
    // crowded labels upwards.
    spread(labels, PLOT_BOTTOM + 4);
    std::string svg = "<g class=\"end-labels\">";
    for (const Label& label : labels)
        svg += text_at(PLOT_RIGHT + 8, label.y, "start", label.text, format(" fill=\"%s\"", label.colour).c_str());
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

std::string points_chart(const json& levels, const Scale& x)
{
    // Starting from 1 gives the axis a range even when no level leaves a point over; its top mark
    // then reads 1.
    long long most = 1;
    for (const json& row : levels)
        most = std::max(most, row["point"].get<long long>());
    const Scale y{0, double(most), POINTS_BOTTOM, POINTS_TOP};
    // A bar takes 70% of the distance between two levels: over 99 steps that is 8.24 pixels, so
    // the bar is 5.77 wide. A single level gives a distance of 0, which is raised to 1 pixel.
    const double bar = std::clamp((x(x.from + 1) - x(x.from)) * 0.7, 1.0, WIDEST_BAR);
    std::string svg = "<g class=\"points\">";
    svg += text_at(PLOT_LEFT, POINTS_TOP - 10, "start", u8"残りポイント (レベルアップ後に振らずに残したポイント)");
    svg += line(PLOT_LEFT, POINTS_BOTTOM, PLOT_RIGHT, POINTS_BOTTOM, "stroke=\"#333\"");
    svg += text_at(PLOT_LEFT - 6, POINTS_BOTTOM + 4, "end", "0");
    svg += text_at(PLOT_LEFT - 6, POINTS_TOP + 8, "end", short_count(most));
    for (const json& row : levels) {
        const long long point = row["point"];
        // A level without unspent points gets no group, and so no title either.
        if (point == 0)
            continue;
        // The bars of the first and last level would stand half outside the plot, so they are
        // moved in to its edges.
        const double left = std::clamp(x(row["level"].get<int>()) - bar / 2, PLOT_LEFT, PLOT_RIGHT - bar);
        svg += format("<g class=\"point-bar\"><title>Lv %d: %lld</title>", row["level"].get<int>(), point);
        svg += rect(left, y(double(point)), bar, POINTS_BOTTOM - y(double(point)), "fill=\"#555\"") + "</g>";
    }
    return svg + "</g>";
}

// Takes in the limits as well as the curves, so that a target above all values reached still lies
// inside the plot.
double highest_value(const json& document)
{
    double top = 1;
    for (const json& row : document["levels"])
        for (const json& v : row["stats"])
            top = std::max(top, v.get<double>());
    for (const json& setting : document["settings"]["stats"]) {
        // These tests must match those in limit_lines: a limit drawn there but left out here could
        // fall above the plot, and one counted here but not drawn would flatten the curves.
        if (!scored(setting))
            continue;
        top = std::max(top, setting["target"].get<double>());
        if (setting["maximum"].get<int>() < NO_MAXIMUM)
            top = std::max(top, setting["maximum"].get<double>());
    }
    return top;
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
    const json& levels = document["levels"];
    // Needs at least one level, as front() and back() do. The levels must be in ascending order
    // for the curves to run from left to right.
    const Scale x{levels.front()["level"].get<double>(), levels.back()["level"].get<double>(), PLOT_LEFT, PLOT_RIGHT};
    // Some room above the highest line, so that its label stays inside.
    const double top = highest_value(document) * HEADROOM;
    const double step = nice_step(top, 8);
    // The top is rounded up to a whole step, so that the highest grid line closes the plot. A
    // highest value of 120 becomes 124.8 with the headroom, the step is 20 and the axis ends at
    // 140.
    const Scale y{0, std::ceil(top / step) * step, PLOT_BOTTOM, PLOT_TOP};
    std::string svg = format("<svg class=\"growth\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %g %g\" "
                             "width=\"%g\" height=\"%g\" role=\"img\" aria-label=\"%s\">",
                             GROWTH_WIDTH, GROWTH_HEIGHT, GROWTH_WIDTH, GROWTH_HEIGHT, u8"レベルごとのステータス");
    // SVG paints in this order: the shading has to come first, or it would cover the grid and the
    // curves.
    svg += band_shading(document["bands"], x);
    svg += value_grid(y, step);
    svg += level_axis(x);
    svg += limit_lines(document, y);
    svg += stat_series(document, x, y);
    svg += end_labels(document, y);
    svg += points_chart(levels, x);
    return svg + "</svg>";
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
