// What validation gives: a validated value of a type of its own, or the
// refusal that says why there is none.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A refusal's message holds at most this many bytes, its zero included.
constexpr int MESSAGE_SIZE = 256;

// What a refusal concerns beyond its message: the key of the setting,
// what that setting accepts when the message does not say it, and what
// most likely caused it, one line each.
struct RefusalDetail {
    std::string key;
    std::string accepted;
    std::vector<std::string> causes;
};

struct Refusal {
    std::string message;  // Shift_JIS
    RefusalDetail detail;
};

// The validated value, or the refusal; true when valid.
template <class Valid>
class Validation {
public:
    Validation(Valid valid) : m_valid(std::move(valid)) {}
    Validation(Refusal refusal) : m_refusal(std::move(refusal)) {}

    explicit operator bool() const { return m_valid.has_value(); }
    // Only when valid.
    const Valid& operator*() const { return *m_valid; }
    const Valid* operator->() const { return &*m_valid; }
    // Only when refused.
    const Refusal& refusal() const { return m_refusal; }

private:
    std::optional<Valid> m_valid;
    Refusal m_refusal;
};
