// Writes the file-manager actions that convert a selection of pictures from the context
// menu, one per fixed target (the keep-size target and the ten boxes), all made from the
// drop-target table so that each entry's name and its --target number cannot disagree:
// a Dolphin service menu, one Nemo action per target, and a Thunar custom-action file.
// Usage: make_actions DESKTOP_ENTRY OUTPUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables.h"

namespace {

namespace fs = std::filesystem;

// Names the icon in all three formats, and begins the service menu's file name and Thunar's unique
// ids.
constexpr std::string_view kAppId = "org.example.uzhimchik";
constexpr std::string_view kSubmenu = "Ужимчик";

// One menu entry before it is written in any file manager's format. The texts are held unescaped:
// ServiceMenu and NemoAction write them as they are, ThunarActions passes them through Xml.
struct Action {
    int target;
    std::string id;  // unique among the actions, ASCII
    std::string name_en, name_ru;
    std::string comment_en, comment_ru;
    // Each writer adds " %F" itself, which the file manager replaces with the selected files.
    std::string command;  // without the selection
};

// The search goes on after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: an empty text is found at every position.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The row's index becomes both the id and the --target number, so moving rows in the table changes
// what an existing id stands for.
std::vector<Action> Actions() {
    // The actions write the format the window starts with.
    const std::string format(core::OutputFormats[core::kStartFormatIndex].ending.substr(1));
    std::vector<Action> actions;
    for (int i = 0; i < core::kTargetCount; ++i) {
        const core::DropTarget& row = core::DropTargets[std::size_t(i)];
        if (row.kind == core::TargetKind::Custom)
            continue;  // its size is typed into the window
        Action action;
        action.target = i;
        // Padded to two digits, target02 before target11, so the Nemo files, which are named by
        // id, sort in table order.
        action.id = (i < 10 ? "target0" : "target") + std::to_string(i);
        action.command = "uzhimchik --target " + std::to_string(i);
        if (row.kind == core::TargetKind::KeepSize) {
            action.name_en = "Keep the size, convert to " + format;
            action.name_ru = "Размеры не менять, только преобразовать в " + format;
            action.comment_en = "Convert the selected pictures to " + format;
            action.comment_ru = "Преобразовать выбранные рисунки в " + format;
        } else {
            // "800 х 600" becomes "800 × 600" in the English texts, while the Russian ones keep
            // the caption's letter.
            const std::string caption(row.caption);
            action.name_en = Replace(caption, "х", "×");  // the Cyrillic х of the caption
            action.name_ru = caption;
            action.comment_en = "Resize the selected pictures to " + action.name_en + " as " +
                                format + ", as a drop on that target does";
            action.comment_ru = "Записать выбранные рисунки в размере " + caption + " в формате " +
                                format + ", как при перетаскивании на эту полосу";
        }
        actions.push_back(std::move(action));
    }
    return actions;
}

// The MIME types the program opens, as its desktop entry lists them.
std::string MimeTypes(const fs::path& desktop_entry) {
    std::ifstream in(desktop_entry);
    // The first matching line wins, and the nine characters of the key are cut off. A file that
    // cannot be opened yields no lines and ends in the same empty result as a missing key, which
    // main reports.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("MimeType="))
            return line.substr(9);
    return {};
}

// Each character is looked at once, so the "&" of an entity just written is not escaped again.
// Quotes stay as they are, which suits text between tags but not attribute values.
std::string Xml(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// The ids listed under Actions must match the names of the "Desktop Action" sections below, so
// both come from the same vector. Each id is closed by a semicolon: "target01;target02;".
std::string ServiceMenu(const std::vector<Action>& actions, const std::string& mime_types) {
    std::string ids;
    for (const Action& action : actions)
        ids += action.id + ";";
    std::string text =
        "[Desktop Entry]\nType=Service\nName=" + std::string(kSubmenu) +
        "\nIcon=" + std::string(kAppId) + "\nMimeType=" + mime_types +
        "\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\nX-KDE-Submenu=" + std::string(kSubmenu) +
        "\nActions=" + ids + "\n";
    for (const Action& action : actions)
        text += "\n[Desktop Action " + action.id + "]\nName=" + action.name_en +
                "\nName[ru]=" + action.name_ru + "\nIcon=" + std::string(kAppId) +
                "\nExec=" + action.command + " %F\n";
    return text;
}

// Nemo shows its actions without a submenu, so each name says whose it is.
std::string NemoAction(const Action& action, const std::string& mime_types) {
    const std::string prefix = std::string(kSubmenu) + ": ";
    return "[Nemo Action]\nName=" + prefix + action.name_en + "\nName[ru]=" + prefix +
           action.name_ru + "\nComment=" + action.comment_en +
           "\nComment[ru]=" + action.comment_ru + "\nIcon-Name=" + std::string(kAppId) +
           "\nExec=" + action.command +
           " %F\nQuote=double\nSelection=notnone\nMimetypes=" + mime_types +
           "\nUriScheme=file\nDependencies=uzhimchik;\n";
}

// No MIME list is needed here: the image-files element limits each action to pictures. Only the
// Russian name and comment are written.
std::string ThunarActions(const std::vector<Action>& actions) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- Ужимчик's actions for Thunar's context menu. Thunar keeps its custom actions\n"
        "     in ~/.config/Thunar/uca.xml: with Thunar closed (thunar -q), copy this file\n"
        "     there when you have none, or copy the <action> elements into your own. -->\n"
        "<actions>\n";
    // The application id and the action ids skip Xml because they hold no character that it would
    // change.
    for (const Action& action : actions)
        text += "<action>\n\t<icon>" + std::string(kAppId) + "</icon>\n\t<name>" +
                Xml(action.name_ru) + "</name>\n\t<submenu>" + Xml(kSubmenu) +
                "</submenu>\n\t<unique-id>" + std::string(kAppId) + "." + action.id +
                "</unique-id>\n\t<command>" + Xml(action.command) +
                " %F</command>\n\t<description>" + Xml(action.comment_ru) +
                "</description>\n\t<range>*</range>\n\t<patterns>*</patterns>\n"
                "\t<image-files/>\n</action>\n";
    return text + "</actions>\n";
}

bool Write(const fs::path& path, const std::string& text) {
    // Binary mode keeps the line ends as the texts have them, and truncation drops the rest of a
    // longer earlier file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test because buffered text may reach the disk only now; a failure here
    // sets the stream's state as a failed write does.
    out.close();
    if (!out)
        std::cerr << "make_actions: cannot write " << path << '\n';
    return bool(out);
}

}  // namespace

// Returns 2 for a wrong call, 1 when the MIME types are missing or a file could not be written,
// and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_actions DESKTOP_ENTRY OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string mime_types = MimeTypes(argv[1]);
    // Stops before the output folder is touched, so a wrong desktop entry leaves earlier results
    // in place.
    if (mime_types.empty()) {
        std::cerr << "make_actions: no MimeType= in " << argv[1] << '\n';
        return 1;
    }
    const fs::path out = argv[2];
    std::error_code error;
    // Nemo gets one file per action, so files of targets no longer in the table would otherwise
    // remain. The other two folders hold one file of a fixed name, which is overwritten.
    fs::remove_all(out / "nemo", error);
    // The error code only keeps these calls from throwing. A folder that could not be made shows
    // when Write fails to open its file there.
    fs::create_directories(out / "kio", error);
    fs::create_directories(out / "nemo", error);
    fs::create_directories(out / "thunar", error);

    const std::vector<Action> actions = Actions();
    bool ok = Write(out / "kio" / (std::string(kAppId) + ".resize.desktop"),
                    ServiceMenu(actions, mime_types));
    // Write stands before "&& ok" so that it runs even after an earlier failure: every file is
    // tried, and one failure still decides the exit code.
    for (const Action& action : actions)
        ok = Write(out / "nemo" / ("uzhimchik-" + action.id + ".nemo_action"),
                   NemoAction(action, mime_types)) &&
             ok;
    ok = Write(out / "thunar" / "uca.xml", ThunarActions(actions)) && ok;
    return ok ? 0 : 1;
}
