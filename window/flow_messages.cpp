/*
 * Composes the Russian messages for opening, saving and canvas sizes. The three canvas messages
 * are assembled from fragments: ForBox opens the sentence, Times writes a size, and Allowed ends
 * the two about a picture that is too large. The fragments must agree in grammar, spacing and
 * punctuation, so a change to one has to be read in each message that uses it.
 */
#include "window/flow_messages.h"

#include "core/limits.h"
#include "core/messages.h"
#include "core/plural.h"

namespace window::messages {

namespace {

// Takes 64-bit sides because a fitted size may exceed what the box's 32-bit sides can hold.
std::string Times(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " × " + std::to_string(height);
}

// Ends in a space with the sentence unfinished; the caller supplies the rest.
std::string ForBox(std::int32_t W, std::int32_t H) {
    return "Для размеров " + Times(W, H) + " рисунок получился бы ";
}

// The figures are taken from core::limits, so the text follows a change there. The division drops
// any remainder: a limit of 2,500,000 pixels would be shown as 2 megapixels.
std::string Allowed() {
    return "больше допустимого (до " +
           core::CountOf(core::limits::kMaxSide, "пикселя", "пикселей", "пикселей") +
           " по стороне и до " +
           core::CountOf(core::limits::kMaxPixels / 1'000'000, "мегапикселя", "мегапикселей",
                         "мегапикселей") +
           " всего). Уменьшите ширину или высоту.";
}

}  // namespace

std::string CannotOpen(std::string_view file_label, std::string_view reason) {
    std::string text = "Не удалось открыть рисунок «";
    text += file_label;
    text += "»: ";
    text += reason;
    return text;
}

std::string SaveFailed(std::string_view path, std::string_view reason) {
    std::string text(core::kSaveFailureMessage);
    text += '\n';
    text += path;
    text += ": ";
    text += reason;
    return text;
}

std::string StopWithFilesLeft(std::size_t files) {
    return "Обработка не закончена: осталось " + core::CountOf(files, "файл", "файла", "файлов") +
           ". Прервать?";
}

std::string NoFolderForPictures(std::string_view why) {
    // `why` should come without a final full stop, since one is added here.
    std::string text(why);
    text += ".\nПока этой папки нет, рисунки не сохраняются.";
    return text;
}

std::string DatedFolderIsAFile(std::string_view folder) {
    std::string text = "Вместо папки для рисунков «";
    text += folder;
    text += "» лежит файл с тем же именем.\nПока он там, рисунки не сохраняются.";
    return text;
}

std::string CanvasTooSmall(std::int32_t W, std::int32_t H, std::int64_t width,
                           std::int64_t height) {
    return ForBox(W, H) + Times(width, height) +
           " пикселей: сторона меньше одного пикселя. Увеличьте ширину или высоту.";
}

std::string CanvasTooLarge(std::int32_t W, std::int32_t H, std::int64_t width,
                           std::int64_t height) {
    return ForBox(W, H) + Times(width, height) + " пикселей: это " + Allowed();
}

std::string CanvasBeyondNumbers(std::int32_t W, std::int32_t H) {
    // Words stand where the size would be, because the fit gave no numbers to print.
    return ForBox(W, H) + "неизмеримо большим: это " + Allowed();
}

}  // namespace window::messages
