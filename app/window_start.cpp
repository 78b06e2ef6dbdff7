#include "app/window_start.h"

#include <QApplication>

#include "app/file_names.h"

namespace app {

void StartWindow(window::Form1& form, const std::vector<std::string>& files) {
    form.Form_Load();
    if (!files.empty())
        form.OpenFiles(AsDroppedNames(files));
}

int RunWindow(const std::vector<std::string>& files, int& argc, char** argv) {
    QApplication application(argc, argv);
    window::Form1 form;
    StartWindow(form, files);
    return application.exec();
}

}  // namespace app
