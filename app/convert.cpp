#include "app/convert.h"

#include <QApplication>
#include <QtGlobal>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "app/file_names.h"
#include "core/paths.h"
#include "platform/forms/message_box.h"
#include "window/form1.h"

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

// Where the last drop filed its picture, when the dated folder holds it.
std::string FiledPicture(const window::Form1& form, const forms::Environment& environment) {
    const std::string path = core::DatedTarget(environment.ProgramFolder(), environment.DateText(),
                                               form.Text1.Text(), form.FileExt);
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

// Qt's own diagnostics would mix into the lines a caller reads from standard error.
void DropQtDiagnostics(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg)
        std::cerr << text.toStdString() << '\n';
}

}  // namespace

int Convert(const ConvertRequest& request, const forms::Environment& environment, std::ostream& out,
            std::ostream& err) {
    forms::MessageBoxRecorder boxes;
    window::Form1 form(environment);
    form.Form_Load();
    form.Image2_Click(std::int16_t(request.format_index));
    if (const std::string startup = TakeMessages(boxes); !startup.empty())
        err << "uzhimchik: " << startup << std::endl;

    int status = kExitConverted;
    const std::vector<std::string> names = AsDroppedNames(request.files);
    for (std::size_t i = 0; i < names.size(); ++i) {
        form.PicRaz_OLEDragDrop(std::int16_t(request.target), {names[i]});
        // A drop that showed no message wrote its picture and filed it.
        std::string why = TakeMessages(boxes);
        const std::string written = why.empty() ? FiledPicture(form, environment) : std::string();
        if (!written.empty()) {
            out << written << std::endl;
            continue;
        }
        if (why.empty())
            why = "рисунок не записан";
        err << request.files[i] << ": " << why << std::endl;
        status = kExitNotConverted;
    }
    return status;
}

int RunConverter(const ConvertRequest& request, int& argc, char** argv) {
    // Nothing is shown, so no display is needed: the converter runs from a file manager,
    // a terminal or a script alike.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropQtDiagnostics);
    QApplication application(argc, argv);
    const forms::SystemEnvironment environment;
    return Convert(request, environment, std::cout, std::cerr);
}

}  // namespace app
