#include <gtest/gtest.h>

#include <QApplication>

// The widget tests need one application for the whole run, made before any test and
// ended after all of them, while Qt's own objects still exist.
int main(int argc, char** argv) {
    // Listing the tests at build time runs this without the test environment; the tests
    // never need a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
