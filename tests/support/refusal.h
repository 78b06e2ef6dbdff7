#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/result.h"

namespace support {

// A failure as a test expects it: its kind; where it tells which reader refused, the start
// of the library's own words; and for the one test of a sentence made where it fails, the
// start of what the user reads.
struct Refusal {
    core::Failure code;
    const char* words = "";
    const char* text = "";
};

inline testing::AssertionResult IsRefusal(const core::Error& error, const Refusal& expected) {
    if (error.code == expected.code && error.words.rfind(expected.words, 0) == 0 &&
        core::TextOf(error).rfind(expected.text, 0) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "refused as " << error.code << " (" << error.words << ": «" << core::TextOf(error)
           << "»), not as " << expected.code << " (" << expected.words << ": «" << expected.text
           << "…»)";
}

}  // namespace support
