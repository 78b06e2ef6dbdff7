#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QImage>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/run_ahead.h"
#include "platform/kernel/worker_pool.h"
#include "tests/flow/flow_fixture.h"
#include "tests/support/child_test.h"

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
    // A window afresh, on an empty dated folder (or its contents removed where it is a
    // mount), writing `format` (-1: the window's first choice).
    void Afresh(int format) {
        form_.reset();
        if (fs::exists(Dated()))
            for (const fs::directory_entry& entry : fs::directory_iterator(Dated()))
                fs::remove_all(entry.path());
        boxes_.clear();
        environment_.time = kStartTime;
        environment_.tick = 1;
        if (format >= 0)
            ChooseFormat(format);
    }
    Seen DropWith(int workers, int target, const std::vector<fs::path>& files, int format = -1) {
        const kernel::ScopedWorkerCount count(workers);
        Afresh(format);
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
    // What the files leave when each is dropped alone, converted in its turn only.
    Listing DropOneByOne(int target, const std::vector<fs::path>& files) {
        Afresh(-1);
        for (const fs::path& file : files)
            EXPECT_TRUE(DropOnTarget(target, {file}));
        return ListFiles(program_);
    }
};

// A noisy picture, whose files are as large as its pixels.
fs::path MakeNoise(const fs::path& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, 0xFF000000u | (state >> 8));
        }
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    return path;
}

// A small tmpfs over `at` for as long as it lives.
class SmallDisk {
public:
    SmallDisk(fs::path at, std::size_t bytes) : at_(std::move(at)) {
        const std::string size = "size=" + std::to_string(bytes);
        std::error_code ignored;
        fs::create_directories(at_, ignored);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, size.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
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
    // Drawn and encoded ahead, each file comes out as it does dropped alone.
    EXPECT_EQ(DropOneByOne(6, files), serial.written);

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

TEST_F(BatchTest, AFileThatFillsTheDiskInTheMiddleIsRefusedInItsPlaceAsOneAfterTheOther) {
    // Kept at their size as BMP: 300 x 300 takes 66 pages, 100 x 100 takes 8. The disk
    // holds the large one and two small ones, as the files one after the other fill it;
    // written ahead all at once, the small ones would leave the large one no room.
    constexpr std::size_t kPage = 4096;
    const SmallDisk disk(Dated(), (66 + 2 * 8 + 1) * kPage);
    ASSERT_TRUE(disk.mounted()) << "no right to mount a tmpfs here";
    std::vector<fs::path> files = {MakeNoise(input_ / "large.png", 300, 300)};
    for (int i = 1; i <= 6; ++i)
        files.push_back(MakeNoise(input_ / ("small" + std::to_string(i) + ".png"), 100, 100));
    const std::string full = "ошибка записи: на диске нет места";
    for (const int workers : {1, 15}) {
        SCOPED_TRACE(workers);
        const Seen seen = DropWith(workers, 1, files, 0);
        std::vector<std::pair<std::string, QSize>> filed;
        for (const auto& [name, bytes] : seen.written)
            filed.emplace_back(name, ReadWithQt(program_ / name).image.size());
        const std::vector<std::pair<std::string, QSize>> expected = {
            {"Pic04.05.2008/50600.BMP", {300, 300}},
            {"Pic04.05.2008/50601.BMP", {100, 100}},
            {"Pic04.05.2008/50602.BMP", {100, 100}}};
        EXPECT_EQ(filed, expected);
        // Each of the four refused named in the summary, in the drop's order.
        ASSERT_EQ(seen.boxes.size(), 1u);
        std::size_t at = 0;
        for (int i = 3; i <= 6; ++i) {
            const std::string name = "small" + std::to_string(i) + ".png";
            const std::size_t found = seen.boxes[0].text.find(name, at);
            ASSERT_NE(found, std::string::npos) << name << " in " << seen.boxes[0].text;
            EXPECT_NE(seen.boxes[0].text.find(full, found), std::string::npos);
            at = found;
        }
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
    // Nor any of the files written ahead without a name, still open.
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = fs::read_symlink(fd.path(), error).string();
        EXPECT_FALSE(target.starts_with(Dated().string())) << target;
    }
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

    ASSERT_EQ(
        support::RunTestInChild(kChildVariable, work.string(), "BatchChild.DISABLED_LargePictures"),
        std::optional<bool>(true));

    long rise_kb = 0;
    std::size_t filed = 0;
    std::ifstream(work / "report") >> rise_kb >> filed;
    EXPECT_EQ(filed, 8u);
    // What runs ahead within the cap, the picture in hand and its written copy beside it.
    EXPECT_LE(rise_kb / 1024, long(kCapMb) + 2 * kPictureMb) << "peak rise " << rise_kb << " kB";
}

}  // namespace
}  // namespace flow_test
