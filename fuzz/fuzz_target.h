#pragma once

#include <cstddef>
#include <cstdint>

// The entry point each fuzz target defines; libFuzzer's driver and replay_main call it
// with one input at a time. It aborts when it finds a fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
