/*
 * Checks settings, restarts the random stream and fills genomes for the tests.
 */
#include "build_fixture.h"

void BuildTest::validate()
{
    char message[MESSAGE_SIZE] = {};
    // A failure leaves only this helper; the calling test runs on.
    ASSERT_TRUE(param.validate(message)) << message;
}

void BuildTest::reseed(uint32_t seed)
{
    init_gen_rand(seed);
    rand_bool(true);
}

void BuildTest::fill_range(CGAunit& unit, uint32_t element) const
{
    for (int level = param.m_genom_first; level <= param.m_genom_last; level++)
        unit.m_genom[level] = element;
}
