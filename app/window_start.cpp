#include "app/window_start.h"

#include <QApplication>

#include "app/file_names.h"
#include "platform/forms/plugin_search.h"
#include "platform/forms/qt_texts.h"
#include "platform/forms/stop_signals.h"

namespace app {

void StartWindow(window::Form1& form, const std::vector<std::string>& files) {
    // Before start-up: an installed copy enters its folder for pictures there, and a
    // relative name is the caller's.
    std::vector<std::string> names = AsDroppedNames(files);
    form.Form_Load();
    if (!names.empty())
        form.OpenFiles(std::move(names));
}

int RunWindow(const std::vector<std::string>& files, int& argc, char** argv) {
    // The desktop entry's name: a Wayland compositor finds the program's icon and name by
    // it, and so do the desktops that group windows by their entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.uzhimchik"));
    QApplication application(argc, argv);
    const forms::RussianQtTexts qt_texts;
    forms::PluginSearchPause pause;
    window::Form1 form;
    pause.Resume();
    // Told to end, the window ends as a close answered "yes" does: the file in hand is
    // finished and nothing is left half-written.
    const forms::StopSignals stop_signals([&form](int) { form.Stop(); });
    StartWindow(form, files);
    return application.exec();
}

}  // namespace app
