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

// «Открыто: «x.jpg» — 1024 × 768»: the picture held for the save button or a press; with
// `others` dropped beside it, «… — ещё 2 файла не открыты: без автосохранения держится один
// рисунок».
std::string Held(std::string_view file_label, int width, int height, std::size_t others = 0);

// One message for the `not_converted` files of a drop of `total`, with the `refusals` that
// say why, each naming its file; a single file's single refusal is shown as it is. Empty
// without refusals.
std::string NotConverted(const std::vector<std::string>& refusals, std::size_t not_converted,
                         std::size_t total);
// The same when each refusal is one file that was not converted.
inline std::string NotConverted(const std::vector<std::string>& refusals, std::size_t total) {
    return NotConverted(refusals, refusals.size(), total);
}

// What a dropped folder did not give: «В папке «Отпуск» не открыты вложенные папки: «2019»,
// «старые»», the first ten named, then «…и ещё N».
std::string FoldersNotOpened(std::string_view folder_label,
                             const std::vector<std::string>& folders);
// «В папке «Отпуск» нет рисунков», and the sub-folders that were not opened, if any.
std::string NoPicturesIn(std::string_view folder_label, const std::vector<std::string>& folders);

// What the user was told about one file of several: «x.jpg»: and the messages, each on a
// line of its own.
std::string AboutFile(std::string_view file_label, const std::vector<std::string>& told);

}  // namespace window::drop_report
