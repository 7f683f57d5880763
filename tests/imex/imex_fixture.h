// What the build-log tests share: settings records of a test's own, band
// lists as plain values, a table row for a reader case, and the planning
// set-up for writer tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "imex/GAimex.h"
#include "support/adjustable_record.h"

struct Band {
    int first;
    int last;
    int xien;
    int stat;
    bool operator==(const Band& other) const
    {
        return first == other.first && last == other.last && xien == other.xien && stat == other.stat;
    }
};

// A row of the table of log formats by the number the cases give it, its
// place in the table: 0 native, 1 oresim, 2 saibunpai, 3 talessimu.
inline const LogFormat& format_at(int row)
{
    return log_formats().at(size_t(row));
}

inline std::ostream& operator<<(std::ostream& out, const Band& band)
{
    return out << "(" << band.first << "," << band.last << "," << band.xien << "," << band.stat << ")";
}

// Readers under test start from these values, so that a field a log does
// not carry shows up unchanged.
constexpr int UNSET = -7;
using Stats = std::array<int, STAT_NUM>;
constexpr Stats UNSET_STATS = {UNSET, UNSET, UNSET, UNSET, UNSET, UNSET, UNSET};

struct ReadCase {
    const char* name;
    const char* text;
    std::vector<Band> bands;
    int style = UNSET;
    int level = UNSET;
    int rate = UNSET;
    Stats stat = UNSET_STATS;
};

inline std::ostream& operator<<(std::ostream& out, const ReadCase& c)
{
    return out << c.name;
}

// A settings record with its defaults, for a reader to fill.
inline std::unique_ptr<CGAparam> default_param()
{
    return std::make_unique<CGAparam>();
}

inline void preset_read_fields(CGAparam& param)
{
    param.m_style = UNSET;
    param.m_chara = UNSET;
    param.m_level = UNSET;
    param.m_opt_random_rate = UNSET;
    for (int& s : param.m_stat_min) {
        s = UNSET;
    }
}

// Runs only the format's reader, so that the bands come back as read.
inline std::vector<Band> read_bands(GAimex& imex, CGAparam& param, const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    int count = 0;
    int first[BAND_MAX];
    int last[BAND_MAX];
    uint32_t element[BAND_MAX];
    imex.imex_log2vec(param, count, first, last, element, buffer.data());
    std::vector<Band> bands;
    for (int i = 0; i < count; ++i) {
        bands.push_back({first[i], last[i], element_xien_of(element[i]), element_stat_of(element[i])});
    }
    return bands;
}

inline void expect_read_case(GAimex& imex, const ReadCase& c)
{
    const auto record = default_param();
    CGAparam& param = *record;
    preset_read_fields(param);
    EXPECT_EQ(read_bands(imex, param, c.text), c.bands);
    EXPECT_EQ(param.m_style, c.style);
    EXPECT_EQ(param.m_chara, c.style == UNSET ? UNSET : c.style / 3);
    EXPECT_EQ(param.m_level, c.level);
    EXPECT_EQ(param.m_opt_random_rate, c.rate);
    for (int s = 0; s < STAT_NUM; ++s) {
        EXPECT_EQ(param.m_stat_min[s], c.stat[s]) << "stat " << s;
    }
}

// A validated plan from level 2 to the given level, by default for
// ルシアン/斬り型 (style 1).
inline std::unique_ptr<AdjustableRecord> planned_param(int level, int rate, int style = 1)
{
    auto param = std::make_unique<AdjustableRecord>();
    param->m_chara = style / 3;
    param->m_style = style;
    param->m_level = level;
    param->m_opt_random_rate = rate;
    char message[MESSAGE_SIZE] = "";
    EXPECT_TRUE(param->validate(message)) << message;
    return param;
}

inline void fill_levels(CGAunit& unit, int first, int last, int xien, int stat)
{
    for (int level = first; level <= last; ++level) {
        unit.m_genom[level] = make_element(xien, stat);
    }
}

inline std::vector<Band> genome_bands(const ValidParam& param, const CGAunit& unit)
{
    int count = 0;
    int first[BAND_MAX];
    int last[BAND_MAX];
    uint32_t element[BAND_MAX];
    unit.genomband_export(param, count, first, last, element);
    std::vector<Band> bands;
    for (int i = 0; i < count; ++i) {
        bands.push_back({first[i], last[i], element_xien_of(element[i]), element_stat_of(element[i])});
    }
    return bands;
}

// The build as the writers are given it: evaluated, with its trace and
// ranges, under validated settings.
inline std::unique_ptr<EvaluatedPlan> evaluated_plan(const ValidParam& param, const CGAunit& unit)
{
    const CGAevaluator evaluator(param);
    auto plan = std::make_unique<EvaluatedPlan>();
    evaluator.evaluate_plan(unit, *plan);
    return plan;
}

inline std::string export_text(GAimex& imex, const LogSource& source)
{
    std::vector<char> text(LOG_SIZE, 'x');
    imex.export_log(source, text.data());
    return text.data();
}

inline std::string export_text(GAimex& imex, const ValidParam& param, const CGAunit& unit,
                               const SearchSummary& search = {})
{
    const auto plan = evaluated_plan(param, unit);
    return export_text(imex, {param, *plan, search});
}
