// A settings record of the running test's own, at its defaults.  The record
// carries the rule tables (some 256 KiB), so it lives on the heap.
#pragma once

#include "settings/GAparam.h"

#include <gtest/gtest.h>

#include <memory>

class SettingsRecord : public ::testing::Test {
protected:
    std::unique_ptr<CGAparam> record = std::make_unique<CGAparam>();
    CGAparam& p = *record;
    void SetUp() override { p.initialize(); }
};
