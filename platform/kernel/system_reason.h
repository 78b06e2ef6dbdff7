#pragma once

#include <string>

#include "core/failure.h"

namespace kernel {

// The kind of failure an errno value stands for.
core::Failure FailureOf(int error);

// The reason behind an errno value, in Russian words for the user.
std::string SystemReason(int error);

}  // namespace kernel
