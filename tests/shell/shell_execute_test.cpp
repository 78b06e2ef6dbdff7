/*
 * Checks what ShellExecuteA hands to the desktop and which numbers it returns. The fixture
 * registers a Recorder as the QDesktopServices handler for https, http and file, so an opened
 * address lands in a list instead of starting a program. Results above 32 mean success, and
 * failures must leave the list empty.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QObject>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/shell/shell.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the desktop's handler of a scheme and remembers what it was handed.
class Recorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this slot by the name "open" given in SetUp, so renaming it means
    // changing that string too.
    void open(const QUrl& url) { opened.append(url); }
};

class ShellExecuteTest : public ::testing::Test {
protected:
    // One application object serves the whole suite. argc and argv are static because
    // QGuiApplication keeps referring to them for as long as it lives.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "shell_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Destroys the application here rather than leaving it to the destruction of statics at
    // program exit.
    static void TearDownTestSuite() { app_.reset(); }
    void SetUp() override {
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::setUrlHandler(scheme, &recorder_, "open");
    }
    // The handlers point at recorder_, which dies with this fixture object, so they are removed
    // before that happens.
    void TearDown() override {
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    Recorder recorder_;
    static std::unique_ptr<QGuiApplication> app_;
};
std::unique_ptr<QGuiApplication> ShellExecuteTest::app_;

TEST_F(ShellExecuteTest, HandsAWebAddressToTheDesktop) {
    const shell::HINSTANCE result = shell::ShellExecuteA(
        nullptr, "Open", "https://example.org/uzhimchik/", "", "c:\\", shell::SW_SHOWNORMAL);
    EXPECT_GT(result, 32);
    ASSERT_EQ(recorder_.opened.size(), 1);
    EXPECT_EQ(recorder_.opened[0], QUrl("https://example.org/uzhimchik/"));
    // A null verb, parameters and folder are accepted as well, and the second address is added to
    // the same list.
    EXPECT_GT(shell::ShellExecuteA(nullptr, nullptr, "http://example.org", nullptr, nullptr, 1),
              32);
    EXPECT_EQ(recorder_.opened.size(), 2);
}

TEST_F(ShellExecuteTest, OpensAnExistingFileRelativeToTheFolder) {
    const fs::path dir = fs::temp_directory_path() / "uzh-shell-test";
    fs::create_directories(dir);
    std::ofstream(dir / "справка.txt") << "x";
    // The name is relative, so it can only be found through the folder argument; the handler must
    // receive the joined path as a file URL.
    EXPECT_GT(shell::ShellExecuteA(nullptr, "open", "справка.txt", "", dir.c_str(), 1), 32);
    ASSERT_EQ(recorder_.opened.size(), 1);
    EXPECT_EQ(recorder_.opened[0],
              QUrl::fromLocalFile(QString::fromStdString((dir / "справка.txt").string())));
    fs::remove_all(dir);
}

TEST_F(ShellExecuteTest, FailuresAreSmallNumbersAndOpenNothing) {
    // The address itself would open, so it is the verb "print" that is refused here.
    EXPECT_EQ(shell::ShellExecuteA(nullptr, "print", "https://example.org", "", "", 1),
              shell::SE_ERR_NOASSOC);
    EXPECT_EQ(shell::ShellExecuteA(nullptr, "Open", "no-such-file.txt", "", "c:\\", 1),
              shell::SE_ERR_FNF);
    // An empty and a null name both count as a file not found.
    EXPECT_EQ(shell::ShellExecuteA(nullptr, "Open", "", "", "c:\\", 1), shell::SE_ERR_FNF);
    EXPECT_EQ(shell::ShellExecuteA(nullptr, "Open", nullptr, "", "c:\\", 1), shell::SE_ERR_FNF);
    EXPECT_TRUE(recorder_.opened.isEmpty());
}

}  // namespace

#include "shell_execute_test.moc"
