#pragma once

#include <string>

namespace kernel {

// The reason behind an errno value, in Russian words for the user.
std::string SystemReason(int error);

}  // namespace kernel
