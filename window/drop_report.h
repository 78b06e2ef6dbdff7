#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a drop of several files tells the user: how far it has come, and at its end the
// files it did not convert.
namespace window::drop_report {

// «Обработка 2 из 5: «x.jpg»», or for a single file «Обработка: «x.jpg»»; `done` files of
// `total` are behind, the one named is in hand.
std::string Progress(std::size_t done, std::size_t total, std::string_view file_label);

// One message for the files of a drop of `total` that were not converted, each refusal a
// full sentence naming its file; a single refusal is shown as it is. Empty when none.
std::string NotConverted(const std::vector<std::string>& refusals, std::size_t total);

}  // namespace window::drop_report
