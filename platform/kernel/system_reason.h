#pragma once

#include <string>

#include "core/result.h"

namespace kernel {

// The kind of failure an errno value stands for.
core::Failure FailureOf(int error);

// The failure an errno value gives: its kind, the system's reason as its words, and as its
// sentence `lead`, a colon and that reason.
core::Error SystemFailure(int error, std::string lead);

// The reason behind an errno value, in Russian words for the user.
std::string SystemReason(int error);

}  // namespace kernel
