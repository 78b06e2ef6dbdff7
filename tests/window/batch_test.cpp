#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QImage>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/run_ahead.h"
#include "platform/kernel/worker_pool.h"
#include "tests/flow/flow_fixture.h"

extern char** environ;

namespace flow_test {
namespace {

// Everything a batch leaves that the user sees: the files written (names and bytes), the
// progress the status line showed for each file, the boxes, the status line, the name field,
// the holder's picture and the preview's pixels.
struct Seen {
    Listing written;
    std::vector<std::string> progress;
    std::vector<forms::MessageBoxCall> boxes;
    std::string status;
    std::string name;
    int held_width = 0;
    QImage preview;
};

class BatchTest : public FlowTest {
protected:
    Seen DropWith(int workers, int target, const std::vector<fs::path>& files) {
        const kernel::ScopedWorkerCount count(workers);
        form_.reset();
        fs::remove_all(Dated());
        boxes_.clear();
        environment_.time = kStartTime;
        environment_.tick = 1;
        Seen seen;
        Form().on_drop_phase = [&](window::Form1::DropPhase phase) {
            if (phase == window::Form1::DropPhase::Loaded)
                seen.progress.push_back(Form().status_line().Text());
        };
        EXPECT_TRUE(DropOnTarget(target, files));
        seen.written = ListFiles(program_);
        seen.boxes = Boxes();
        seen.status = Form().status_line().Text();
        seen.name = Form().Text1.Text();
        seen.held_width = Form().Picture1.PictureWidth();
        seen.preview = Form().picMove.widget().grab().toImage();
        return seen;
    }
};

TEST_F(BatchTest, ABatchGivesTheSameNamesBytesAndMessagesOnOneTwoAndFifteenWorkers) {
    const std::vector<fs::path> files = {
        MakePicture("a.jpg", 1600, 1200),           MakePicture("b.png", 600, 800, "PNG"),
        MakeFile("notes.txt", "not a picture"),     MakePicture("c.jpg", 2000, 1000),
        MakeFile("broken.jpg", "\xFF\xD8\xFF\xE0"), MakePicture("d.bmp", 500, 500, "BMP"),
        MakePicture("e.png", 300, 200, "PNG"),      MakePicture("f.jpg", 900, 1600)};
    const Seen serial = DropWith(1, 6, files);
    // Named in the order of the drop, one second apart, the unreadable files skipped.
    const std::vector<std::pair<std::string, QSize>> expected = {
        {"50600.JPG", {400, 300}}, {"50601.JPG", {225, 300}}, {"50602.JPG", {400, 200}},
        {"50603.JPG", {300, 300}}, {"50604.JPG", {400, 267}}, {"50605.JPG", {169, 300}}};
    ASSERT_EQ(serial.written.size(), expected.size());
    for (const auto& [name, size] : expected)
        EXPECT_EQ(ReadWithQt(Dated() / name).image.size(), size) << name;
    ASSERT_EQ(serial.progress.size(), 6u);
    EXPECT_EQ(serial.progress[2], "Обработка 4 из 8: «c.jpg»");
    ASSERT_EQ(serial.boxes.size(), 1u);
    EXPECT_LT(serial.boxes[0].text.find("notes.txt"), serial.boxes[0].text.find("broken.jpg"));
    EXPECT_EQ(serial.held_width, 900);

    for (const int workers : {2, 15}) {
        SCOPED_TRACE(workers);
        const Seen parallel = DropWith(workers, 6, files);
        EXPECT_EQ(parallel.written, serial.written);
        EXPECT_EQ(parallel.progress, serial.progress);
        EXPECT_EQ(parallel.boxes, serial.boxes);
        EXPECT_EQ(parallel.status, serial.status);
        EXPECT_EQ(parallel.name, serial.name);
        EXPECT_EQ(parallel.held_width, serial.held_width);
        EXPECT_EQ(parallel.preview, serial.preview);
    }
}

TEST_F(BatchTest, AClosingMidBatchStopsAfterTheFileInHandWithNothingPartialLeft) {
    const kernel::ScopedWorkerCount count(15);
    environment_.tick = 1;
    forms::DropNames names;
    for (int i = 0; i < 12; ++i)
        names.push_back(MakePicture("p" + std::to_string(i) + ".jpg", 2400, 1800).string());
    int loaded = 0;
    Form().on_drop_phase = [&](window::Form1::DropPhase phase) {
        if (phase == window::Form1::DropPhase::Loaded && ++loaded == 3)
            QTimer::singleShot(0, &Form().widget(), [&] { Form().widget().close(); });
    };
    Form().QueueDrop(1, names);
    Form().WaitUntilIdle();
    QTRY_VERIFY(!Form().widget().isVisible());
    EXPECT_EQ(loaded, 3);
    // The three files in hand or done, whole, and not a byte of the others anywhere.
    const Listing left = ListFiles(program_);
    ASSERT_EQ(left.size(), 3u);
    for (const char* name : {"50600.JPG", "50601.JPG", "50602.JPG"})
        EXPECT_EQ(ReadWithQt(Dated() / name).image.size(), QSize(2400, 1800)) << name;
}

// The child's side of the memory test: drops every file of the folder it is given in one
// batch on "keep size" with fifteen workers and the cap it is given, and reports how far
// its peak rose above the window's.
constexpr const char* kChildVariable = "UZH_BATCH_MEMORY_CASE";

long PeakKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return 0;
}

class BatchChild : public FlowTest {};

TEST_F(BatchChild, DISABLED_LargePictures) {
    const char* folder = std::getenv(kChildVariable);
    ASSERT_NE(folder, nullptr);
    std::ifstream in(fs::path(folder) / "cap");
    std::size_t cap_mb = 0;
    in >> cap_mb;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(folder) / "in"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    const kernel::ScopedWorkerCount count(15);
    const kernel::ScopedRunAheadCap cap(cap_mb << 20);
    environment_.tick = 1;
    Form();
    const long idle = PeakKb();
    ASSERT_TRUE(DropOnTarget(1, files));
    std::ofstream(fs::path(folder) / "report")
        << (PeakKb() - idle) << ' ' << ListFiles(Dated()).size() << '\n';
}

TEST_F(BatchTest, ABatchOfLargePicturesStaysWithinTheCapOfWhatRunsAhead) {
    // Eight 12 MP photos kept at their size: 48 MB of pixels each, eight times the cap's
    // share if they all decoded at once.
    constexpr std::size_t kCapMb = 120;
    constexpr long kPictureMb = 4000 * 3000 * 4 >> 20;
    const fs::path big = MakePicture("big.jpg", 4000, 3000);
    const fs::path work = root_ / "child";
    fs::create_directories(work / "in");
    for (int i = 0; i < 8; ++i)
        fs::copy_file(big, work / "in" / ("p" + std::to_string(i) + ".jpg"));
    std::ofstream(work / "cap") << kCapMb << '\n';

    std::vector<std::string> env_texts = {std::string(kChildVariable) + "=" + work.string()};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with(kChildVariable))
            env_texts.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& text : env_texts)
        env.push_back(text.data());
    env.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string all = "--gtest_also_run_disabled_tests";
    std::string filter = "--gtest_filter=BatchChild.DISABLED_LargePictures";
    char* argv[] = {exe.data(), all.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data()), 0);
    ::posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    long rise_kb = 0;
    std::size_t filed = 0;
    std::ifstream(work / "report") >> rise_kb >> filed;
    EXPECT_EQ(filed, 8u);
    // What runs ahead within the cap, the picture in hand and its written copy beside it.
    EXPECT_LE(rise_kb / 1024, long(kCapMb) + 2 * kPictureMb) << "peak rise " << rise_kb << " kB";
}

}  // namespace
}  // namespace flow_test
