// A log written by each writer reads back to the same plan and targets.
#include <cctype>
#include <fstream>

#include "imex_fixture.h"

namespace {

// One case: format is the index handed to format_at, and one_band picks which of the two plans the
// log is written from.
struct RoundTrip {
    int format;
    int style;
    bool one_band;
};

std::ostream& operator<<(std::ostream& out, const RoundTrip& c)
{
    return out << "format " << c.format << " style " << c.style << (c.one_band ? " one band" : " four bands");
}

class WriteThenRead : public testing::TestWithParam<RoundTrip> {};

// Both plans cover levels 2 to 120 without a gap. The longer one meets at 10/11, 11/12 and 99/100,
// so a reader that is off by one at a band's edge changes the bands compared.
void plan(CGAunit& unit, bool one_band)
{
    if (one_band) {
        fill_levels(unit, 2, 120, 13, 6);  // 打撃系 AGI
        return;
    }
    fill_levels(unit, 2, 10, 1, 0);     // 火炎系 STAB
    fill_levels(unit, 11, 11, 1, 1);    // 火炎系 HACK, one level
    fill_levels(unit, 12, 99, 9, 4);    // 剣系 MR
    fill_levels(unit, 100, 120, 2, 5);  // 氷結系 DEX
}

// Writes the log of the format into a file of the case's own.
std::string write_log(const ValidParam& param, const CGAunit& unit, int format)
{
    // ctest runs the cases in parallel, so each case writes its own file.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterized test ends in a slash and its index, which would be a directory
    // in the path: "Targets/0" becomes "Targets_0".
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    std::string path = testing::TempDir() + "imex_roundtrip_" + name + ".log";
    const auto plan = evaluated_plan(param, unit);
    const SearchSummary search;
    const LogSource source{param, *plan, search};
    // The temporary stream closes at the end of this statement, so the log is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << export_text(*format_at(format).make(), source);
    return path;
}

TEST_P(WriteThenRead, GivesBackBandsAndTargets)
{
    const RoundTrip c = GetParam();
    const auto planned = planned_param(120, 50, c.style);
    CGAunit unit;
    plan(unit, c.one_band);
    std::string path = write_log(*planned, unit, c.format);
    const CGAevaluator evaluator(*planned);
    CGAunit evaluated = unit;
    evaluator.eval(evaluated);

    const auto record = default_param();
    CGAparam& param = *record;
    preset_read_fields(param);
    CGAunit read;
    ASSERT_TRUE(import_log(param, read, path.c_str(), format_at(c.format)));

    EXPECT_EQ(genome_bands(*planned, read), genome_bands(*planned, unit));
    // Equality alone would also hold for two empty lists.
    EXPECT_EQ(genome_bands(*planned, read).size(), c.one_band ? 1u : 4u);
    EXPECT_EQ(param.m_style, c.style);
    EXPECT_EQ(param.m_chara, c.style / 3);
    EXPECT_EQ(param.m_level, 120);
    EXPECT_EQ(param.m_opt_random_rate, 50);
    int targets = 0;
    for (int s = 0; s < STAT_NUM; ++s) {
        // Stats are in hundredths and the fraction is dropped: 650 gives 6, a target with minimum
        // 6, while 599 gives 5 and is none.
        int whole = evaluated.m_stat[s] / 100;
        bool target = whole > 5;
        targets += target;
        EXPECT_EQ(param.m_stat_min[s], target ? whole : 0) << "stat " << s;
        EXPECT_EQ(param.m_stat_max[s], target ? 255 : 0) << "stat " << s;
        EXPECT_EQ(param.m_stat_wei[s], target ? 1 : 0) << "stat " << s;
    }
    // Without a target the loop would have compared only zeros.
    EXPECT_GT(targets, 0);
}

// Each format is run with both plans; style 35 belongs to character 11, styles 0 and 1 to
// character 0.
INSTANTIATE_TEST_SUITE_P(AllFormats, WriteThenRead,
                         testing::Values(RoundTrip{0, 1, false}, RoundTrip{0, 35, true}, RoundTrip{1, 1, false},
                                         RoundTrip{1, 0, false}, RoundTrip{1, 35, true}, RoundTrip{2, 1, false},
                                         RoundTrip{2, 0, true}, RoundTrip{3, 1, false}, RoundTrip{3, 35, true}));

} // namespace
