/*
 * Turns the arguments into exactly one alternative of Request and builds the texts printed for
 * help, version and bad usage. ParseCommandLine walks the arguments once, passes option values
 * through TargetIndex and FormatIndex, and returns at the first error or request for help or
 * version. Whether to open the window or convert is settled only after the walk, from whether a
 * target was given. The format names and target rows in the texts are read from the core tables,
 * so they follow changes there.
 */
#include "app/command_line.h"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "core/tables.h"

#ifndef UZH_VERSION
#error "UZH_VERSION must name the program's version"
#endif

namespace app {

namespace {

constexpr std::string_view kProgram = "uzhimchik";

std::string FormatNames() {
    std::string names;
    for (const core::OutputFormat& row : core::OutputFormats)
        names += (names.empty() ? "" : ", ") + std::string(row.name);
    return names;
}

std::string Quoted(std::string_view text) {
    return "«" + std::string(text) + "»";
}

std::string LastTarget() {
    return std::to_string(core::kTargetCount - 1);
}

}  // namespace

std::optional<int> FormatIndex(std::string_view text) {
    const core::OutputFormat* row = core::FormatOfName(text);
    if (!row)
        return std::nullopt;
    // The pointer difference is an index only because the row found lies inside OutputFormats
    // itself; a lookup that answered with a row stored elsewhere would break this.
    return int(row - core::OutputFormats.data());
}

std::optional<int> TargetIndex(std::string_view text) {
    int value = -1;
    // Emptiness is tested first because front() needs a character. The digit test is what refuses
    // a minus sign: from_chars would read "-0" as 0 and let it through.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping before the end refuses "4x", and a number too large for int comes back as an error.
    // Leading zeros pass, so "07" gives 7. No lower bound is needed, since the text starts with a
    // digit.
    if (error != std::errc() || end != text.data() + text.size() || value >= core::kTargetCount)
        return std::nullopt;
    return value;
}

Request ParseCommandLine(std::span<const std::string_view> arguments) {
    std::optional<int> target;
    std::optional<int> format;
    std::vector<std::string> files;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone "-" counts as a file name. An empty argument also lands here, as it does not
        // start with "-", and is refused just below.
        if (options_ended || !argument.starts_with('-') || argument == "-") {
            if (argument.empty())
                return UsageError{"пустое имя файла"};
            files.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        // Help wins over whatever follows it, but a mistake earlier on the line has already
        // returned its error.
        if (argument == "--help" || argument == "-h")
            return HelpRequest{};
        if (argument == "--version")
            return VersionRequest{};

        // Both spellings are read here: "--target=4" splits into "--target" and "4", while without
        // "=" the position is npos and substr keeps the whole argument as the name.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        if (name != "--target" && name != "--format")
            return UsageError{"неизвестный параметр " + Quoted(argument)};
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is consumed whatever it looks like, so in "--target --help" the
            // value is "--help" and is refused as a target. Advancing i keeps the value from being
            // read again as a file.
            value = arguments[++i];
        } else {
            return UsageError{"после " + std::string(name) + " нужно значение"};
        }
        if (name == "--target") {
            // A repeated option replaces the earlier value, so "--target 3 --target 5" converts
            // for 5; a bad value is refused even if a good one follows.
            target = TargetIndex(value);
            if (!target)
                return UsageError{"--target: " + Quoted(value) + " — не номер полосы от 0 до " +
                                  LastTarget()};
        } else {
            format = FormatIndex(value);
            if (!format)
                return UsageError{"--format: " + Quoted(value) + " — не формат; можно " +
                                  FormatNames()};
        }
    }
    // These checks wait for the end of the loop because options may stand after files: "a.png
    // --target 4" is a valid conversion.
    if (!target) {
        if (format)
            return UsageError{"--format задаёт формат только вместе с --target"};
        return OpenRequest{std::move(files)};
    }
    // Only a conversion needs files; the window may open with an empty list.
    if (files.empty())
        return UsageError{"с --target нужно назвать хотя бы один файл"};
    return ConvertRequest{*target, format.value_or(core::kStartFormatIndex), std::move(files)};
}

std::string HelpText() {
    std::string text =
        "Использование: uzhimchik [ФАЙЛ...]\n"
        "  или:         uzhimchik --target N [--format ФОРМАТ] ФАЙЛ...\n"
        "\n"
        "Без --target открывает окно. Названные файлы загружаются в него так же, как\n"
        "перетащенные при снятом автосохранении: последний читаемый рисунок показан и ждёт\n"
        "кнопки сохранения или нажатия на полосу с размером.\n"
        "\n"
        "С --target окно не показывается: каждый ФАЙЛ преобразуется так же, как при\n"
        "перетаскивании на полосу N с включённым автосохранением, и о каждом печатается\n"
        "одна строка: путь записанного рисунка в стандартный вывод или причина, по которой\n"
        "он не записан, в стандартный поток ошибок. Рисунки попадают туда же, куда\n"
        "их кладёт перетаскивание: в папку с сегодняшней датой рядом с программой, а у\n"
        "установленной копии — в папку «Ужимчик» среди рисунков пользователя.\n"
        "\n"
        "  --target N        полоса, на которую попадают файлы:\n";
    for (int i = 0; i < core::kTargetCount; ++i) {
        const core::DropTarget& row = core::DropTargets[std::size_t(i)];
        std::string number = std::to_string(i);
        // Pads the index to two columns, " 4" above "11". The subtraction is unsigned, so an index
        // of three digits would wrap it to a huge count.
        number.insert(0, 2 - number.size(), ' ');
        text += "                    " + number + "  ";
        // Each case ends the row's line itself, so a new kind of target needs a case here, or its
        // row would have neither text nor line break.
        switch (row.kind) {
            case core::TargetKind::Custom:
                text += "размеры, заданные в окне (при запуске 100 х 100)\n";
                break;
            case core::TargetKind::KeepSize:
            case core::TargetKind::FixedBox:
                text += std::string(row.caption) + "\n";
                break;
        }
    }
    text += "  --format ФОРМАТ   формат записи: " + FormatNames() + " (по умолчанию " +
            std::string(core::OutputFormats[core::kStartFormatIndex].name) +
            ")\n"
            "  -h, --help        показать эту справку и выйти\n"
            "      --version     показать версию и выйти\n"
            "\n"
            "Код возврата: 0, если записаны все файлы; 1, если хотя бы один не записан;\n"
            "2, если в параметрах ошибка.\n";
    return text;
}

std::string VersionText() {
    // The version is joined by concatenating adjacent literals, so UZH_VERSION has to expand to a
    // quoted string.
    return "Ужимчик " UZH_VERSION
           "\n"
           "Лицензия: GNU GPL версии 3 или более поздней.\n"
           "Это свободная программа: её можно изменять и распространять.\n"
           "Гарантий нет в той мере, в какой это допускает закон.\n";
}

std::string UsageErrorText(const UsageError& error) {
    return std::string(kProgram) + ": " + error.message + "\nСправка: " + std::string(kProgram) +
           " --help\n";
}

}  // namespace app
