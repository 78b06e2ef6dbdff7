/*
 * Runs app::Convert inside the test process on files made on disk, then checks the returned
 * status, the text on both streams and the pictures written. Most tests go through the Convert
 * helper, which turns paths, a target and a format index into a request and supplies a fixed
 * clock; the installed-copy test builds its own environment because it needs other folders.
 * Results are read back through ReadWithQt to compare sizes and formats. Output files stay on disk
 * between calls within a test, so loops that repeat a conversion empty the dated folder first.
 */
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/convert.h"
#include "platform/kernel/worker_pool.h"
#include "tests/flow/flow_fixture.h"

namespace flow_test {
namespace {

// The converter in this process, over a temporary program folder that is also the current
// folder, with a clock that gives each drop its own second from 14:03:20 on.
class ConvertTest : public FlowTest {
protected:
    struct Run {
        int status;
        std::string out;
        std::string err;
    };

    // 14:03:20 is 14 × 3600 + 3 × 60 + 20 = 50600 seconds after midnight, which is the number in
    // the expected file names. The defaults cover three converted files; a test with more passes
    // its own times.
    Run Convert(int target, int format_index, const std::vector<fs::path>& files,
                std::vector<float> times = {kStartTime, kStartTime + 1, kStartTime + 2}) {
        app::ConvertRequest request{target, format_index, {}};
        for (const fs::path& file : files)
            request.files.push_back(file.string());
        forms::FixedEnvironment clock(program_.string(), {"04.05.2008"}, std::move(times));
        std::ostringstream out;
        std::ostringstream err;
        const int status = app::Convert(request, clock, out, err);
        return {status, out.str(), err.str()};
    }
};

TEST_F(ConvertTest, ThreeFilesOneBadWriteTwoPicturesAndOneLineEach) {
    const fs::path wide = MakePicture("wide.jpg", 1024, 768);
    const fs::path bad = MakeFile("bad.jpg", "not a picture");
    const fs::path tall = MakePicture("tall.png", 600, 900, "PNG");
    const Run run = Convert(4, 2, {wide, bad, tall});

    // One failed file is enough for this status, even though the other two are written.
    EXPECT_EQ(run.status, app::kExitNotConverted);
    // An unreadable file takes no auto-name, so the next picture has the next second.
    EXPECT_EQ(run.out,
              (Dated() / "50600.JPG").string() + "\n" + (Dated() / "50601.JPG").string() + "\n");
    // The line starts with the full path, while the message after it quotes only the file name.
    EXPECT_EQ(run.err, bad.string() +
                           ": Не удалось открыть рисунок «bad.jpg»: Это не рисунок или формат не "
                           "поддерживается\n");
    // Target 4 fits a picture inside 800 × 600. The wide one scales by 800/1024 to fill it; the
    // tall one is limited by its height, 600/900, which gives 400 × 600.
    EXPECT_EQ(ReadWithQt(Dated() / "50600.JPG").image.size(), QSize(800, 600));
    EXPECT_EQ(ReadWithQt(Dated() / "50601.JPG").image.size(), QSize(400, 600));
    // Nothing else is written, and the picture the user saw in no window was never asked
    // about in a message box.
    EXPECT_EQ(ListFiles(program_).size(), 2u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConvertTest, ManyFilesGiveTheSameLinesInTheirOrderOnOneAndFifteenWorkers) {
    std::vector<fs::path> files;
    std::vector<float> times;
    for (int i = 0; i < 9; ++i) {
        // The bad file sits in the middle, so good files before and after it show whether order
        // and naming hold around a failure.
        files.push_back(i == 4 ? MakeFile("bad.jpg", "not a picture")
                               : MakePicture("p" + std::to_string(i) + ".jpg", 640 + 80 * i, 480));
        times.push_back(kStartTime + float(i));
    }
    std::optional<Run> serial;
    // The single-worker run goes first and becomes the reference for the run with fifteen.
    for (const int workers : {1, 15}) {
        SCOPED_TRACE(workers);
        // Files left by the first run would make the second take suffixed names such as 50600-2,
        // and the outputs would differ.
        fs::remove_all(Dated());
        const kernel::ScopedWorkerCount count(workers);
        const Run run = Convert(4, 2, files, times);
        EXPECT_EQ(run.status, app::kExitNotConverted);
        if (!serial) {
            serial = run;
            continue;
        }
        EXPECT_EQ(run.out, serial->out);
        EXPECT_EQ(run.err, serial->err);
    }
    // One line a file, in the order given: the bad one takes no name.
    std::string expected;
    for (const char* name :
         {"50600", "50601", "50602", "50603", "50604", "50605", "50606", "50607"})
        expected += (Dated() / (std::string(name) + ".JPG")).string() + "\n";
    EXPECT_EQ(serial->out, expected);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(serial->err.rfind(files[4].string() + ": ", 0), 0u);
    // The last name went to the ninth file, 1280 × 480.
    EXPECT_EQ(ReadWithQt(Dated() / "50607.JPG").image.size(), QSize(800, 300));
}

TEST_F(ConvertTest, FilesConvertedWithinOneSecondTakeNumberedNames) {
    const fs::path photo = MakePicture("photo.jpg", 640, 480);
    // With a single time in the list both files get the same second, so the second one needs the
    // suffix.
    const Run run = Convert(6, 2, {photo, photo}, {kStartTime});
    EXPECT_EQ(run.status, app::kExitConverted);
    EXPECT_EQ(run.out,
              (Dated() / "50600.JPG").string() + "\n" + (Dated() / "50600-2.JPG").string() + "\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ConvertTest, AnInstalledCopyFilesIntoThePictureFolderFromRelativeNames) {
    MakePicture("photo.jpg", 1024, 768);
    forms::FixedEnvironment installed((root_ / "installed" / "bin").string(), {"04.05.2008"},
                                      {kStartTime});
    installed.set_pictures_folder((root_ / "Pictures").string());
    // The request holds a bare file name, so the current folder must be the input folder before
    // Convert runs.
    fs::current_path(input_);
    std::ostringstream out;
    std::ostringstream err;
    const int status = app::Convert({4, 2, {"photo.jpg"}}, installed, out, err);
    const fs::path filed = root_ / "Pictures" / "Ужимчик" / "Pic04.05.2008" / "50600.JPG";
    EXPECT_EQ(status, app::kExitConverted) << err.str();
    EXPECT_EQ(out.str(), filed.string() + "\n");
    EXPECT_EQ(ReadWithQt(filed).image.size(), QSize(800, 600));
}

struct TargetCase {
    int target;
    int format_index;
    const char* ending;
    const char* qt_format;
    QSize size;
};

TEST_F(ConvertTest, EachTargetAndFormatWritesWhatADropThereWrites) {
    const fs::path photo = MakePicture("photo.png", 1024, 768, "PNG");
    // The source is 4:3, and so is each expected size. Target 2 enlarges it, 1024 × 1.25 = 1280,
    // so a target is not merely an upper limit.
    const std::vector<TargetCase> cases = {
        {1, 3, ".PNG", "png", QSize(1024, 768)},  // the picture's own size
        {11, 1, ".GIF", "gif", QSize(80, 60)},   {2, 4, ".TIF", "tiff", QSize(1280, 960)},
        {0, 0, ".BMP", "bmp", QSize(100, 75)},  // the custom box as the window starts
        {6, 2, ".JPG", "jpeg", QSize(400, 300)},
    };
    for (const TargetCase& c : cases) {
        fs::remove_all(Dated());
        // Each call builds a new clock that starts again at kStartTime, hence the same 50600 in
        // each case.
        const Run run = Convert(c.target, c.format_index, {photo});
        const fs::path written = Dated() / (std::string("50600") + c.ending);
        EXPECT_EQ(run.status, app::kExitConverted) << c.target;
        EXPECT_EQ(run.out, written.string() + "\n") << c.target;
        EXPECT_EQ(run.err, "") << c.target;
        const QtRead read = ReadWithQt(written);
        EXPECT_EQ(read.format, c.qt_format) << c.target;
        EXPECT_EQ(read.image.size(), c.size) << c.target;
    }
}

}  // namespace
}  // namespace flow_test
