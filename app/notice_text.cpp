/*
 * Builds the notification's title and body as plain strings, with no state between calls. Summary
 * and Progress share the prefix and the noun helper, which agrees with the total and not with the
 * count done. Body joins the refusals and escapes them only when asked.
 */
#include "app/notice_text.h"

namespace app::notice_text {

namespace {

constexpr std::string_view kPrefix = "Ужимчик: ";

// The form of a noun after «из N»: «из 1 рисунка», «из 21 рисунка», «из 2 рисунков», «из 11
// рисунков».
std::string_view PicturesAfterOf(std::size_t n) {
    // The second test takes out the teens: 101 gives the singular, while 11 and 111 end in 1 but
    // take the plural.
    return n % 10 == 1 && n % 100 != 11 ? "рисунка" : "рисунков";
}

// The participle agreeing with the count of what was saved: «1 … сохранён», «21 … сохранён»,
// «12 … сохранены».
std::string_view SavedAgreeing(std::size_t n) {
    return n % 10 == 1 && n % 100 != 11 ? "сохранён" : "сохранены";
}

// Works character by character in one pass, so the "&" of an entity it has just added is not
// escaped again: "a<b & c" becomes "a&lt;b &amp; c".
void AppendEscaped(std::string& text, std::string_view line) {
    for (const char c : line) {
        switch (c) {
            case '&':
                text += "&amp;";
                break;
            case '<':
                text += "&lt;";
                break;
            case '>':
                text += "&gt;";
                break;
            default:
                text += c;
        }
    }
}

}  // namespace

std::string Summary(std::size_t saved, std::size_t total, std::string_view folder_name) {
    std::string text(kPrefix);
    if (total == 1) {
        text += saved == 1 ? "рисунок сохранён в " : "рисунок не сохранён";
        if (saved == 1)
            text += folder_name;
        return text;
    }
    // Handled apart because the folder name has no place in the text when nothing was saved.
    if (saved == 0) {
        text += "ни один из ";
        text += std::to_string(total);
        text += ' ';
        text += PicturesAfterOf(total);
        text += " не сохранён";
        return text;
    }
    text += std::to_string(saved);
    text += " из ";
    text += std::to_string(total);
    text += ' ';
    text += PicturesAfterOf(total);
    text += ' ';
    text += SavedAgreeing(saved);
    text += " в ";
    text += folder_name;
    return text;
}

std::string Progress(std::size_t done, std::size_t total) {
    std::string text(kPrefix);
    text += "обработано ";
    text += std::to_string(done);
    text += " из ";
    text += std::to_string(total);
    text += ' ';
    text += PicturesAfterOf(total);
    return text;
}

std::string Body(const std::vector<std::string>& refusals, bool markup, std::size_t shown) {
    std::string text;
    for (std::size_t i = 0; i < refusals.size() && i < shown; ++i) {
        if (!text.empty())
            text += '\n';
        if (markup)
            AppendEscaped(text, refusals[i]);
        else
            text += refusals[i];
    }
    // With 13 refusals and 10 shown, the closing line counts the remaining 3.
    if (refusals.size() > shown) {
        text += "\n…и ещё ";
        text += std::to_string(refusals.size() - shown);
    }
    return text;
}

}  // namespace app::notice_text
