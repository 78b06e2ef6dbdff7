#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/result.h"

namespace support {

// A failure as a test expects it: its kind and, where it tells which reader refused, the
// start of the library's own words.
struct Refusal {
    core::Failure code;
    const char* words = "";
};

inline testing::AssertionResult IsRefusal(const core::Error& error, const Refusal& expected) {
    if (error.code == expected.code && error.words.rfind(expected.words, 0) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "refused as " << error.code << " (" << error.words << ": «" << core::TextOf(error)
           << "»), not as " << expected.code << " (" << expected.words << ")";
}

}  // namespace support
