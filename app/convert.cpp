#include "app/convert.h"

#include <QApplication>
#include <QByteArray>
#include <QWidget>
#include <QtGlobal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/desktop_report.h"
#include "app/file_names.h"
#include "platform/forms/message_box.h"
#include "platform/forms/plugin_search.h"
#include "platform/kernel/held_names.h"
#include "platform/kernel/terminal.h"
#include "window/flow.h"
#include "window/form1.h"
#include "window/save_report.h"

namespace app {

namespace {

// The texts of the boxes shown since the last call, as one line.
std::string TakeMessages(forms::MessageBoxRecorder& boxes) {
    std::string line;
    for (const forms::MessageBoxCall& call : boxes.calls()) {
        if (!line.empty())
            line += ' ';
        for (const char c : call.text)
            line += c == '\n' ? ' ' : c;
    }
    boxes.clear();
    return line;
}

// Qt's own diagnostics would mix into the lines a caller reads from standard error.
void DropQtDiagnostics(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg)
        std::cerr << text.toStdString() << '\n';
}

// A variable of the environment set while Qt starts, and put back as it was after.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() { Restore(); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Restore() {
        if (restored_)
            return;
        restored_ = true;
        if (had_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray previous_;
    bool restored_ = false;
};

}  // namespace

int Convert(const ConvertRequest& request, const forms::Environment& environment, std::ostream& out,
            std::ostream& err, ConvertTally* tally) {
    // Before start-up: an installed copy enters its folder for pictures there, and a
    // relative name is the caller's.
    const std::vector<std::string> given = AsDroppedNames(request.files);
    // A folder gives its pictures, each its own drop, named on the streams under the folder
    // as it was given.
    std::vector<std::string> names;
    std::vector<std::string> labels;
    std::vector<std::string> notes;
    bool folder_gave_nothing = false;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::size_t noted = notes.size();
        const std::vector<std::string> pictures =
            window::flow::WithFolderPictures({given[i]}, notes);
        const bool folder = notes.size() > noted || pictures.size() != 1 || pictures[0] != given[i];
        folder_gave_nothing = folder_gave_nothing || pictures.empty();
        for (const std::string& picture : pictures) {
            names.push_back(picture);
            labels.push_back(folder ? (std::filesystem::path(request.files[i]) /
                                       std::filesystem::path(picture).filename())
                                          .string()
                                    : request.files[i]);
        }
    }
    forms::MessageBoxRecorder boxes;
    forms::PluginSearchPause pause;
    window::Form1 form(environment);
    pause.Resume();
    // Start-up shows the window; this one is never put on any screen, and nothing of it
    // is painted.
    form.widget().setAttribute(Qt::WA_DontShowOnScreen);
    form.widget().setUpdatesEnabled(false);
    form.Form_Load();
    form.Image2_Click(std::int16_t(request.format_index));
    if (const std::string startup = TakeMessages(boxes); !startup.empty())
        err << "uzhimchik: " << startup << std::endl;

    // The drop's save tells what it did; a drop that stopped before saving (a file that
    // cannot be read) tells it only in its message.
    std::optional<window::SaveReport> saved;
    form.on_saved = [&saved](const window::SaveReport& report) { saved = report; };

    ConvertTally untold;
    ConvertTally& told = tally ? *tally : untold;
    told.total = names.size();
    for (const std::string& note : notes) {
        err << "uzhimchik: " << note << std::endl;
        told.refusals.push_back(note);
    }
    const auto file_done = [&told](std::size_t i) {
        if (told.on_file)
            told.on_file(i + 1, told.total);
    };
    int status = folder_gave_nothing ? kExitNotConverted : kExitConverted;
    // The files are converted ahead, on every core the memory allows, while each drop
    // names, writes and reports its own in turn.
    form.ConvertAheadFor(std::int16_t(request.target), names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        saved.reset();
        // One drop for each file, so that each save's report and messages are its own.
        form.QueueDrop(std::int16_t(request.target), {names[i]});
        form.WaitUntilIdle();
        std::string why = TakeMessages(boxes);
        if (saved && saved->written()) {
            out << saved->path << std::endl;
            if (!why.empty())
                err << labels[i] << ": " << why << std::endl;
            ++told.written;
            told.folder = std::filesystem::path(saved->path).parent_path().string();
            file_done(i);
            continue;
        }
        if (why.empty())
            why = saved && !saved->reason.empty() ? saved->reason : "рисунок не записан";
        err << labels[i] << ": " << why << std::endl;
        // The reason names the file as a rule; only one that does not gets the name first.
        const std::string name = std::filesystem::path(labels[i]).filename().string();
        told.refusals.push_back(why.find(name) != std::string::npos ? why : name + ": " + why);
        status = kExitNotConverted;
        file_done(i);
    }
    return status;
}

int RunConverter(const ConvertRequest& request, int& argc, char** argv) {
    // Nothing is shown, so no display is needed: the converter runs from a file manager,
    // a terminal or a script alike. Qt's minimal platform also sets up no fonts, which
    // nothing the converter draws needs and which would cost it a tenth of its run.
    // Qt's own event loop without GLib's under it: nothing the converter waits for (its
    // threads, D-Bus) needs GLib, and setting its loop up costs a millisecond.
    ScopedEnvironment platform("QT_QPA_PLATFORM", "minimal");
    ScopedEnvironment no_glib("QT_NO_GLIB", "1");
    // Ended by a signal, the converter leaves no part of the file in hand behind.
    kernel::RemoveHeldNamesOnEndingSignals();
    qInstallMessageHandler(DropQtDiagnostics);
    QApplication application(argc, argv);
    // Read by Qt at start only: a file manager the desktop notice opens gets the caller's.
    platform.Restore();
    no_glib.Restore();
    const forms::SystemEnvironment environment;
    // Started by a file manager, nobody reads the lines: the desktop is told at the end.
    if (kernel::ErrorsGoToATerminal())
        return Convert(request, environment, std::cout, std::cerr);
    DesktopReport report;
    ConvertTally tally;
    tally.on_file = [&report](std::size_t done, std::size_t total) {
        report.Progress(done, total);
    };
    const int status = Convert(request, environment, std::cout, std::cerr, &tally);
    std::cout.flush();
    std::cerr.flush();
    report.Finish(tally);
    return status;
}

}  // namespace app
