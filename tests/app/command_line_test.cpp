/*
 * Checks how arguments turn into a conversion, an opening, a help or version request or a usage
 * error, what the printed texts say, and how file names become absolute. The larger parsing tests
 * are tables: each row goes through Parse, the expected kind of request is picked from the
 * variant, and then its contents are compared. Expected messages are the Russian words the user
 * sees, so rewording one means changing its row. The file name tests depend on the process's
 * current folder, which the last one changes and puts back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/file_names.h"
#include "core/tables.h"

namespace {

// Takes a vector so that a test can pass a braced list; the views point at string literals, which
// outlive the request.
app::Request Parse(std::vector<std::string_view> arguments) {
    return app::ParseCommandLine(arguments);
}

using Files = std::vector<std::string>;

struct ConvertCase {
    std::vector<std::string_view> arguments;
    // Rows fill the fields by position, and these two are both int: swapped, they would still
    // compile.
    int target;
    int format_index;
    Files files;
};

TEST(CommandLine, ConvertRequestsTakeTheTargetTheFormatAndTheFilesInOrder) {
    // Format indexes run bmp 0, gif 1, jpg 2, png 3, tif 4, and rows without --format expect 2.
    // The rows also fix that options may stand between files, that format names ignore case, that
    // the last of two targets counts and that "07" is read as 7.
    const std::vector<ConvertCase> cases = {
        {{"--target", "4", "a.jpg"}, 4, 2, {"a.jpg"}},
        {{"--target=11", "a.jpg", "b.png"}, 11, 2, {"a.jpg", "b.png"}},
        {{"a.jpg", "--target", "1", "b.png"}, 1, 2, {"a.jpg", "b.png"}},
        {{"--target", "0", "--format", "bmp", "a"}, 0, 0, {"a"}},
        {{"--format=gif", "--target", "2", "a"}, 2, 1, {"a"}},
        {{"--target", "3", "--format", "PNG", "a"}, 3, 3, {"a"}},
        {{"--target", "3", "--format", "jpeg", "a"}, 3, 2, {"a"}},
        {{"--target", "3", "--format", "tiff", "a"}, 3, 4, {"a"}},
        {{"--target", "3", "--format", "tif", "a"}, 3, 4, {"a"}},
        {{"--target", "5", "--target", "6", "a"}, 6, 2, {"a"}},
        {{"--target", "07", "a"}, 7, 2, {"a"}},
        // After "--" everything is a file, and so is a lone "-".
        {{"--target", "4", "--", "--help", "-x.png"}, 4, 2, {"--help", "-x.png"}},
        {{"--target", "4", "-"}, 4, 2, {"-"}},
        {{"--target", "4", "мой рисунок.jpg"}, 4, 2, {"мой рисунок.jpg"}},
    };
    for (const ConvertCase& c : cases) {
        const app::Request request = Parse(c.arguments);
        const auto* convert = std::get_if<app::ConvertRequest>(&request);
        // Stops the test before a null pointer is used. The message prints arguments[0], so a row
        // in this table needs at least one argument.
        ASSERT_NE(convert, nullptr) << c.arguments[0];
        EXPECT_EQ(convert->target, c.target) << c.arguments[0];
        EXPECT_EQ(convert->format_index, c.format_index) << c.arguments[0];
        EXPECT_EQ(convert->files, c.files) << c.arguments[0];
    }
}

TEST(CommandLine, WithoutATargetTheFilesOpenInTheWindow) {
    // The empty first row fixes that starting with no arguments is an opening without files, not
    // an error.
    const std::vector<std::pair<std::vector<std::string_view>, Files>> cases = {
        {{}, {}},
        {{"a.jpg"}, {"a.jpg"}},
        {{"a.jpg", "/tmp/b c.png"}, {"a.jpg", "/tmp/b c.png"}},
        {{"--", "-style"}, {"-style"}},
    };
    for (const auto& [arguments, files] : cases) {
        const app::Request request = Parse(arguments);
        const auto* open = std::get_if<app::OpenRequest>(&request);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->files, files);
    }
}

TEST(CommandLine, HelpAndVersionWinOverWhateverFollowsThem) {
    EXPECT_TRUE(std::holds_alternative<app::HelpRequest>(Parse({"--help"})));
    // 99 would be a usage error by itself; -h comes first, so it is not reported.
    EXPECT_TRUE(std::holds_alternative<app::HelpRequest>(Parse({"-h", "--target", "99"})));
    // Help also wins when it comes after a conversion that is already complete.
    EXPECT_TRUE(std::holds_alternative<app::HelpRequest>(Parse({"--target", "4", "a", "--help"})));
    EXPECT_TRUE(std::holds_alternative<app::VersionRequest>(Parse({"--version", "--bogus"})));
    // After "--" the same word is a file name, so the request is an opening.
    EXPECT_TRUE(std::holds_alternative<app::OpenRequest>(Parse({"--", "--version"})));
}

struct ErrorCase {
    std::vector<std::string_view> arguments;
    std::string_view says;  // a part of the message that names the fault
};

TEST(CommandLine, BadArgumentsSayWhatIsWrong) {
    // The number rows demand plain digits from 0 to 11: a sign, a space, a trailing letter or
    // nothing at all is refused. The twenty nines do not fit even 64 bits and must end in the same
    // message rather than wrap round to some valid target.
    const std::vector<ErrorCase> cases = {
        {{"--target", "12", "a"}, "«12» — не номер полосы от 0 до 11"},
        {{"--target", "-1", "a"}, "«-1»"},
        {{"--target", "+4", "a"}, "«+4»"},
        {{"--target", "4x", "a"}, "«4x»"},
        {{"--target", " 4", "a"}, "« 4»"},
        {{"--target", "", "a"}, "«»"},
        {{"--target=", "a"}, "«»"},
        {{"--target", "99999999999999999999", "a"}, "не номер полосы"},
        {{"--target"}, "после --target нужно значение"},
        {{"--target", "4", "--format"}, "после --format нужно значение"},
        {{"--target", "4", "--format", "webp", "a"},
         "«webp» — не формат; можно bmp, gif, jpg, png, tif"},
        {{"--target", "4", "--format", "", "a"}, "«» — не формат"},
        {{"--target", "4"}, "хотя бы один файл"},
        {{"--target", "4", "--"}, "хотя бы один файл"},
        {{"--format", "png", "a"}, "только вместе с --target"},
        {{"--bogus", "a"}, "неизвестный параметр «--bogus»"},
        {{"--target", "4", "a", ""}, "пустое имя файла"},
        {{"--", ""}, "пустое имя файла"},
        {{"-x"}, "неизвестный параметр «-x»"},
        {{"--help=1"}, "неизвестный параметр «--help=1»"},
        {{"--targets", "4", "a"}, "неизвестный параметр «--targets»"},
    };
    for (const ErrorCase& c : cases) {
        const app::Request request = Parse(c.arguments);
        const auto* error = std::get_if<app::UsageError>(&request);
        ASSERT_NE(error, nullptr) << c.says;
        // Looks for a part of the message, so a row can quote just the rejected value.
        EXPECT_NE(error->message.find(c.says), std::string::npos) << error->message;
        // The message has to be one line because UsageErrorText puts it between the program's name
        // and a line break of its own.
        EXPECT_EQ(error->message.find('\n'), std::string::npos) << error->message;
    }
}

TEST(CommandLine, AUsageErrorPointsToTheHelp) {
    const std::string text = app::UsageErrorText({"неизвестный параметр «-x»"});
    // Compared whole, so the prefix, both line breaks and the hint are all fixed here.
    EXPECT_EQ(text, "uzhimchik: неизвестный параметр «-x»\nСправка: uzhimchik --help\n");
}

TEST(CommandLine, TheHelpNamesEveryTargetByItsIndexAndEveryFormat) {
    const std::string help = app::HelpText();
    EXPECT_TRUE(help.starts_with("Использование: uzhimchik"));
    EXPECT_TRUE(help.ends_with("\n"));
    for (int i = 0; i < core::kTargetCount; ++i) {
        const core::DropTarget& row = core::DropTargets[std::size_t(i)];
        // Custom rows are not compared with their caption; the line for index 0 is checked by its
        // own words below.
        if (row.kind == core::TargetKind::Custom)
            continue;
        // Built from the table, so a target added there must show up in the help. The closing line
        // break makes sure the caption is not merely the start of a longer one.
        std::string line = std::to_string(i) + "  " + std::string(row.caption) + "\n";
        EXPECT_NE(help.find(line), std::string::npos) << line;
    }
    // Written out by hand, unlike the lines above, so this also fixes the space before a one-digit
    // index.
    EXPECT_NE(help.find(" 4  800 х 600\n"), std::string::npos);
    EXPECT_NE(help.find(" 0  размеры, заданные в окне"), std::string::npos);
    EXPECT_NE(help.find("bmp, gif, jpg, png, tif (по умолчанию jpg)"), std::string::npos);
    for (std::string_view option : {"--target N", "--format", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(CommandLine, TheVersionNamesTheProgramAndItsLicence) {
    const std::string version = app::VersionText();
    // UZH_TEST_VERSION must expand to a string literal, as it is joined to its neighbours at
    // compile time. The line break after it keeps a longer version such as one with a suffix from
    // matching.
    EXPECT_TRUE(version.starts_with("Ужимчик " UZH_TEST_VERSION "\n")) << version;
    EXPECT_NE(version.find("GNU GPL версии 3 или более поздней"), std::string::npos);
}

TEST(FileNames, RelativeNamesBecomeAbsoluteAgainstTheCurrentFolder) {
    const std::filesystem::path here = std::filesystem::current_path();
    const Files names = app::AsDroppedNames({"a.jpg", "./b c.png", "/tmp/./d.gif", ""});
    // The size is asserted first because the lines below index the result.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], (here / "a.jpg").string());
    EXPECT_EQ(names[1], (here / "b c.png").string());
    EXPECT_EQ(names[2], "/tmp/d.gif");
    // An empty name stays empty; joined to the current folder it would name the folder itself.
    EXPECT_EQ(names[3], "");
}

// `link/../photo.jpg`, with `link` a link to a folder elsewhere, names the photo beside
// that folder, as the shell and every other program take it.
TEST(FileNames, AStepUpAfterALinkedFolderIsTheLinkedFoldersParent) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on side by side out of each other's folders; remove_all
    // then clears what an earlier run with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("uzh-names-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "real" / "sub");
    fs::create_directories(root / "here");
    std::ofstream(root / "real" / "photo.jpg") << "x";
    // The link in here/ leads to real/sub, so a step up from it is real/, where the photo lies.
    // Striking out "link/.." as mere text would give here/photo.jpg, which does not exist.
    fs::create_directory_symlink(root / "real" / "sub", root / "here" / "link");
    const fs::path previous = fs::current_path();
    fs::current_path(root / "here");
    const Files names = app::AsDroppedNames({"link/../photo.jpg"});
    // Put back before the checks, because a failed ASSERT leaves the function at once and later
    // tests would run in the wrong folder.
    fs::current_path(previous);
    ASSERT_EQ(names.size(), 1u);
    std::error_code error;
    // Compares the files themselves, not the spelling of their paths, so any path that reaches the
    // photo passes. With the error code a missing file gives false instead of an exception.
    EXPECT_TRUE(fs::equivalent(names[0], root / "real" / "photo.jpg", error)) << names[0];
    fs::remove_all(root);
}

}  // namespace
