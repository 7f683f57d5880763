// A settings record of the running test's own, at its defaults, and its
// validation.
#pragma once

#include "settings/ValidParam.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

class SettingsRecord : public ::testing::Test {
protected:
    CGAparam p;

    // Validates p as it is now; true when valid.
    bool validate()
    {
        m_result.emplace(validate_param(p));
        return bool(*m_result);
    }
    // The settings of the last validation that passed.
    const ValidParam& valid() const { return **m_result; }
    // The message of the last validation's refusal; empty when it passed.
    std::string message() const { return *m_result ? std::string() : m_result->refusal().message; }

private:
    std::optional<Validation<ValidParam>> m_result;
};
