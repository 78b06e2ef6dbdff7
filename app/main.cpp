#include <QApplication>

#include "window/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    window::Form1 form;
    form.Form_Load();
    return app.exec();
}
