#include <string>
#include <string_view>

#include "platform/forms/message_box.h"
#include "platform/shell/shell.h"
#include "window/form1.h"

namespace window {

namespace {

// The lines of a message box are joined with "\n", where Qt breaks them.
constexpr std::string_view kLineBreak = "\n";

constexpr std::string_view kHelpLines[] = {
    "Программа создает при запуске папку,  в той же директории где находится сама.",
    "Название у папки примерно такое (Pic04.05.2008), где 04.05.2008 текущая дата,",
    "в этой папке и сохраняются все измененные рисунки.",
    "Разницы нет, где находится программа, это может быть и флешка.",
};
constexpr std::string_view kHelpCaption = "Справочка";
constexpr std::string_view kAuthorshipLine = "Автор программы: команда Ужимчика. ";
constexpr std::string_view kVersionLine = "Версия 1.0";
constexpr std::string_view kAboutCaption = "О проге";

}  // namespace

void Form1::help_Click() {
    std::string text;
    for (std::string_view line : kHelpLines) {
        text += line;
        text += kLineBreak;
    }
    forms::MsgBox(text, forms::MsgIcon::None, kHelpCaption);
}

void Form1::proga_Click() {
    std::string text(kAuthorshipLine);
    text += kLineBreak;
    text += kVersionLine;
    text += kLineBreak;
    text += kHomePageAddress;
    forms::MsgBox(text, forms::MsgIcon::None, kAboutCaption);
}

void Form1::Home_Click() {
    const std::string address(kHomePageAddress);
    // The desktop's handler opens the page; a failure, which the desktop shows nowhere, is
    // told in the status line.
    const shell::HINSTANCE opened =
        shell::ShellExecuteA(nullptr, "Open", address.c_str(), "", "c:\\", shell::SW_SHOWNORMAL);
    if (opened <= 32)
        status_line().Show("Не удалось открыть страницу " + address + ": " +
                           shell::ShellExecuteFailure(opened));
}

}  // namespace window
