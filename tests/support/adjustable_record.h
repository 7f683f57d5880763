// A settings record that a test adjusts and validates again in place: the
// player's settings it changes, and what the last validation derived from
// them, in one object that the operators, the evaluator and the engine
// take as validated settings.  Made from the validated defaults, so it
// holds valid settings from the start.
#pragma once

#include <cstdio>
#include <string>

#include "settings/ValidParam.h"

class AdjustableRecord : public ValidParam {
public:
    AdjustableRecord() : ValidParam(*validate_param(CGAparam())) {}

    // Every setting back at its default (the derived tables stay until the
    // next validation).
    void initialize() { static_cast<CGAparam&>(*this) = CGAparam(); }

    // Validates the settings as they are now and takes what validation
    // derives; message (MESSAGE_SIZE bytes) receives a refusal's message.
    bool validate(char* message, RefusalDetail* detail = nullptr)
    {
        const Validation<ValidParam> valid = validate_param(*this);
        if (!valid) {
            std::snprintf(message, MESSAGE_SIZE, "%s", valid.refusal().message.c_str());
            if (detail)
                *detail = valid.refusal().detail;
            return false;
        }
        static_cast<ValidParam&>(*this) = *valid;
        return true;
    }
};
