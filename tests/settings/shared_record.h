// One settings record for the whole test program: it carries a 64 MiB cost
// lookup table, so the tests share it and reset it with initialize().
#pragma once

#include "settings/GAparam.h"

#include <gtest/gtest.h>

inline CGAparam& shared_record()
{
    static CGAparam record;
    return record;
}

class SettingsRecord : public ::testing::Test {
protected:
    CGAparam& p = shared_record();
    void SetUp() override { p.initialize(); }
};
