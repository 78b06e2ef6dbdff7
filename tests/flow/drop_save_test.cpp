/*
 * Drops generated pictures on the window's numbered size targets and checks what comes out: the
 * file in the dated folder, its name, size and format, the preview's geometry, the marked target
 * and the message boxes. A drop loads the picture and, while auto-save is on, files it at once;
 * with auto-save off the name waits in Text1 for Command1 or Enter. environment_ supplies the date
 * that names the folder and the time that becomes the auto-name, so tests step it by hand to get
 * fresh names. The first Form() call runs the window's start-up, which makes that day's folder, so
 * what a test does before or after that call matters.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/flow/flow_fixture.h"
#include "window/colours.h"

namespace flow_test {
namespace {

// The largest difference of a channel from `colour` along the last column and the last
// row: what a strip of the holder's or the canvas's background would show up in.
int RightAndBottomDistance(const QImage& image, const QColor& colour) {
    // Stays 0 for a null image, which would read as a perfect match, so callers also compare the
    // image's size.
    int farthest = 0;
    auto take = [&](int x, int y) {
        const QColor seen = image.pixelColor(x, y);
        // Keeps the worst single channel, not a sum: a pixel that is off by 30 in each of red,
        // green and blue counts as 30, which still passes a limit of 40.
        farthest = std::max({farthest, std::abs(seen.red() - colour.red()),
                             std::abs(seen.green() - colour.green()),
                             std::abs(seen.blue() - colour.blue())});
    };
    // Both loops take the bottom-right corner; a maximum is not changed by seeing it twice.
    for (int y = 0; y < image.height(); ++y)
        take(image.width() - 1, y);
    for (int x = 0; x < image.width(); ++x)
        take(x, image.height() - 1);
    return farthest;
}

// Adds one shared check to the fixture. It clicks the auto-save box as a toggle and not as a
// setter, so a caller that has already switched auto-save off would switch it back on and stop at
// the value test.
class DropTest : public FlowTest {
protected:
    // Switches auto-save off (it must be on), types `name`, presses the save button and
    // expects the name-taken warning alone, with no file written anywhere.
    void ExpectTypedNameRefusedAsTaken(const std::string& name) {
        QTest::mouseClick(&Form().Check1.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        // A failed ASSERT leaves this helper only; the calling test runs on, so callers make this
        // their last step.
        ASSERT_EQ(Form().Check1.Value(), 0);
        Form().Text1.SetText(name);
        // Listed after the name is typed and over the whole of root_, so that a file written
        // beside the program, in the working folder or among the inputs would show up as well as
        // one in the dated folder.
        const Listing before = ListFiles(root_);
        QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
        EXPECT_EQ(ListFiles(root_), before);
        const std::vector<forms::MessageBoxCall> taken = {
            {"Такое имя уже есть!", forms::MsgIcon::Warning, "Занято"}};
        EXPECT_EQ(Boxes(), taken);
    }
};

// A 1024 × 768 picture on target 4 must fill 800 × 600 to the last pixel. The size is asserted
// before the edge is measured, since the distance means nothing on an image that failed to load.
TEST_F(DropTest, TheOverviewDropFilesAnExactlyResizedPictureInTheDatedFolder) {
    const fs::path photo = MakePicture("photo.jpg", 1024, 768);
    ASSERT_TRUE(DropOnTarget(4, {photo}));

    const fs::path filed = Dated() / "50600.JPG";
    ASSERT_TRUE(fs::is_regular_file(filed));
    // The dated folder lies inside program_, so a save that lost the folder part of the path would
    // land here.
    EXPECT_FALSE(fs::exists(program_ / "50600.JPG"));
    const QtRead read = ReadWithQt(filed);
    EXPECT_EQ(read.format, "jpeg");
    ASSERT_EQ(read.image.size(), QSize(800, 600));
    // JPEG moves colours a little; the holder's light cyan or the canvas's blue would
    // differ by 255 in blue.
    EXPECT_LE(RightAndBottomDistance(read.image, kEdge), 40);
    EXPECT_EQ(Form().Text1.Text(), "50600");
    EXPECT_EQ(Form().SizeIndex, 4);
    EXPECT_EQ(TargetColours(), ColoursMarking(4));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DropTest, ADropOnACaptionDoesWhatADropOnItsBoxDoes) {
    const fs::path photo = MakePicture("photo.jpg", 1024, 768);
    ASSERT_TRUE(DropOnCaption(5, {photo}));
    EXPECT_EQ(ReadWithQt(Dated() / "50600.JPG").image.size(), QSize(600, 450));
    EXPECT_EQ(Form().SizeIndex, 5);
    EXPECT_EQ(TargetColours(), ColoursMarking(5));
    // The custom target's caption, above its two size fields.
    environment_.time += 1;
    ASSERT_TRUE(DropOnCaption(0, {photo}));
    EXPECT_EQ(ReadWithQt(Dated() / "50601.JPG").image.size(), QSize(100, 75));
    EXPECT_EQ(TargetColours(), ColoursMarking(0));
    EXPECT_TRUE(Boxes().empty());
}

// One output format: the extension the window shows and writes, the first bytes of such a file,
// and the name Qt's reader gives the format. The magic is a std::string because the TIFF one holds
// a zero byte, at which a plain C string would end.
struct FormatRow {
    const char* ext;
    std::string magic;
    const char* qt_format;
};

// Runs each format against each target. The position in `formats` is the number given to
// ChooseFormat and the position in `sizes` is the target's number, so both tables must keep that
// order and have a row for every value up to kFormatCount and kTargetCount; the indexing is not
// range-checked.
TEST_F(DropTest, EveryTargetInEveryFormatWritesItsSizeInThatFormat) {
    const std::vector<FormatRow> formats = {
        {".BMP", "BM", "bmp"},
        {".GIF", "GIF8", "gif"},
        {".JPG", "\xFF\xD8\xFF", "jpeg"},
        {".PNG", "\x89PNG\r\n\x1A\n", "png"},
        {".TIF", std::string("II*\0", 4), "tiff"},
    };
    // From a 4:3 picture; the custom box is the 100 × 100 of start-up.
    const std::vector<QSize> sizes = {
        {100, 75},  {1024, 768}, {1280, 960}, {1152, 864}, {800, 600}, {600, 450},
        {400, 300}, {320, 240},  {240, 180},  {160, 120},  {120, 90},  {80, 60},
    };
    const fs::path photo = MakePicture("photo.jpg", 1024, 768);
    Form();
    for (int f = 0; f < core::kFormatCount; ++f) {
        ChooseFormat(f);
        // Ties the table's order to the window's: if the formats were renumbered, the test stops
        // here and does not go on to compare files with the wrong row.
        ASSERT_EQ(Form().FileExt, formats[std::size_t(f)].ext);
        for (int i = 0; i < core::kTargetCount; ++i) {
            // A new second for each drop keeps the expected name a plain number; otherwise the
            // second target of a format would get the suffix -2.
            environment_.time += 1;
            SCOPED_TRACE(std::string(formats[std::size_t(f)].ext) + " target " + std::to_string(i));
            ASSERT_TRUE(DropOnTarget(i, {photo}));
            const fs::path filed =
                Dated() / (std::to_string(int(environment_.time)) + formats[std::size_t(f)].ext);
            const std::string bytes = ReadBytes(filed);
            EXPECT_EQ(bytes.substr(0, formats[std::size_t(f)].magic.size()),
                      formats[std::size_t(f)].magic);
            const QtRead read = ReadWithQt(filed);
            EXPECT_EQ(read.format, formats[std::size_t(f)].qt_format);
            EXPECT_EQ(read.image.size(), sizes[std::size_t(i)]);
        }
    }
    // One file for each pair of target and format: a smaller count would mean an overwritten file,
    // a larger one a stray second copy.
    EXPECT_EQ(ListFiles(program_).size(), std::size_t(core::kTargetCount * core::kFormatCount));
    EXPECT_TRUE(Boxes().empty());
}

// A picture's size with the saved size and the preview's rectangle that must follow from it.
struct ShapeRow {
    QSize picture;
    QSize output;   // into 800 × 600
    QRect preview;  // picMove's place and size
};

// The longer side takes the box's side and the other follows the picture's shape, even past the
// box: 1000 × 900 into 800 × 600 gives 800 × 720. A square goes by the height, so 500 × 500 gives
// 600 × 600. The preview does the same with a 240 × 180 box and stays centred on (482, 98): a
// height of 216 puts its top at 98 - 108 = -10.
TEST_F(DropTest, OutputAndPreviewFollowThePicturesShape) {
    const std::vector<ShapeRow> rows = {
        {{600, 800}, {450, 600}, {414, 8, 135, 180}},  // 414.5 made whole to even
        {{500, 500}, {600, 600}, {392, 8, 180, 180}},
        {{1000, 900}, {800, 720}, {362, -10, 240, 216}},
        {{2000, 100}, {800, 40}, {362, 92, 240, 12}},
        {{1024, 768}, {800, 600}, {362, 8, 240, 180}},
    };
    for (const ShapeRow& row : rows) {
        const std::string name =
            std::to_string(row.picture.width()) + "x" + std::to_string(row.picture.height());
        SCOPED_TRACE(name);
        // Rows share the target and the format, so without a new second the later files would
        // carry a suffix that the name built below lacks.
        environment_.time += 1;
        ASSERT_TRUE(DropOnTarget(
            4, {MakePicture(name + ".png", row.picture.width(), row.picture.height(), "PNG")}));
        const QtRead read = ReadWithQt(Dated() / (std::to_string(int(environment_.time)) + ".JPG"));
        EXPECT_EQ(read.image.size(), row.output);
        EXPECT_LE(RightAndBottomDistance(read.image, kEdge), 40);
        EXPECT_EQ(Form().picMove.widget().geometry(), row.preview);
        EXPECT_EQ(Form().picBack.widget().size(), row.output);
    }
    EXPECT_TRUE(Boxes().empty());
}

// Target 1 keeps the picture's own size, so 2000 × 1 comes out unchanged there, while target 4
// scales it. In the preview 240 ÷ 2000 = 0.12 is raised to a height of 1, for a side of zero would
// leave nothing to draw.
TEST_F(DropTest, PicturesOnePixelThickConvertWithASideOfAtLeastOne) {
    struct Row {
        QSize picture;
        int target;
        QSize output;
        QRect preview;
    };
    const std::vector<Row> rows = {
        {{2000, 1}, 1, {2000, 1}, {362, 98, 240, 1}},  // 97.5 made whole to even
        {{1, 400}, 1, {1, 400}, {482, 8, 1, 180}},     // 481.5 likewise
        // 800 ÷ 2000 = 0.4 high becomes 1; 0.0025 × 600 = 1.5 wide is 2, and the height
        // is the box's, as for any picture.
        {{2000, 1}, 4, {800, 1}, {362, 98, 240, 1}},
        {{1, 400}, 4, {2, 600}, {482, 8, 1, 180}},
    };
    for (const Row& row : rows) {
        const std::string name =
            std::to_string(row.picture.width()) + "x" + std::to_string(row.picture.height());
        SCOPED_TRACE(name + " on " + std::to_string(row.target));
        environment_.time += 1;
        ASSERT_TRUE(DropOnTarget(row.target, {MakePicture(name + ".png", row.picture.width(),
                                                          row.picture.height(), "PNG")}));
        // After an auto-save Text1 holds the name just used, so the file is found through it and
        // not worked out from the time.
        EXPECT_EQ(ReadWithQt(Dated() / (Form().Text1.Text() + ".JPG")).image.size(), row.output);
        EXPECT_EQ(Form().picMove.widget().geometry(), row.preview);
        EXPECT_EQ(TargetColours(), ColoursMarking(row.target));
    }
    EXPECT_TRUE(Boxes().empty());
}

// The side the picture takes from the box is the box's own on every target, the custom box
// as the window starts (100 × 100) included; 451 × 300 once gave 1279 × 851 and 101 × 67.
TEST_F(DropTest, EveryTargetGivesThePictureExactlyItsSide) {
    // Landscape and portrait forms of one awkward ratio. The given side must come out exact and
    // the other rounded to the nearest whole: 451 × 300 on the 1280 box has a height of 1280 × 300
    // ÷ 451 = 851.4, so 851, and on the 100 box 66.5, so 67. Target 1 has no row because it does
    // not scale.
    const struct {
        QSize picture;
        std::vector<QSize> outputs;  // targets 0 and 2 to 11
    } rows[] = {
        {{451, 300},
         {{100, 67},
          {1280, 851},
          {1152, 766},
          {800, 532},
          {600, 399},
          {400, 266},
          {320, 213},
          {240, 160},
          {160, 106},
          {120, 80},
          {80, 53}}},
        {{300, 451},
         {{67, 100},
          {639, 960},
          {575, 864},
          {399, 600},
          {299, 450},
          {200, 300},
          {160, 240},
          {120, 180},
          {80, 120},
          {60, 90},
          {40, 60}}},
    };
    for (const auto& row : rows) {
        const std::string name =
            std::to_string(row.picture.width()) + "x" + std::to_string(row.picture.height());
        const fs::path picture =
            MakePicture(name + ".png", row.picture.width(), row.picture.height(), "PNG");
        for (std::size_t i = 0; i < row.outputs.size(); ++i) {
            // Closes the gap left by target 1: index 0 is target 0, index 1 is target 2, and index
            // 10 is target 11.
            const int target = i == 0 ? 0 : int(i) + 1;
            SCOPED_TRACE(name + " on " + std::to_string(target));
            environment_.time += 1;
            ASSERT_TRUE(DropOnTarget(target, {picture}));
            EXPECT_EQ(ReadWithQt(Dated() / (Form().Text1.Text() + ".JPG")).image.size(),
                      row.outputs[i]);
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

// Four saves, four reports, in order: two drops within one second, a typed name that is taken, and
// a typed name with a slash. A refused save must report too, so that on_saved tells about failures
// as well as files.
TEST_F(DropTest, EachSaveReportsWhatItDid) {
    std::vector<window::SaveReport> reports;
    Form().on_saved = [&reports](const window::SaveReport& report) { reports.push_back(report); };
    const fs::path photo = MakePicture("photo.jpg", 1024, 768);
    ASSERT_TRUE(DropOnTarget(4, {photo}));
    ASSERT_TRUE(DropOnTarget(6, {photo}));
    QTest::mouseClick(&Form().Check1.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    Form().Text1.SetText("50600");
    QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
    Form().Text1.SetText("a/b");
    QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
    // Asserted, not expected, because the lines below index into `reports`.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].path, (Dated() / "50600.JPG").string());
    // The report's path is absolute and its folder is the program's; the summary shows the path
    // from that folder on, as Pic04.05.2008/50600.JPG.
    EXPECT_EQ(reports[0].folder, program_.string());
    EXPECT_FALSE(reports[0].resave);
    const std::vector<std::string> lines = {
        "Сохранено: Pic04.05.2008/50600.JPG — 800 × 600",
        "Сохранено: Pic04.05.2008/50600-2.JPG — 400 × 300",
        "Не сохранено: имя Pic04.05.2008/50600.JPG уже занято",
        "Не сохранено: В имени файла не может быть знака «/»: он разделяет папки. Уберите его.",
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(window::Summary(reports[i]), lines[i]);
}

// 1000 × 900 makes a preview of 240 × 216, higher than the usual 180, so a bitmap drawn for the
// 4:3 shape would leave a strip of background at the bottom.
TEST_F(DropTest, ThePreviewShowsThePictureWithoutTheHoldersBackground) {
    ASSERT_TRUE(DropOnTarget(6, {MakePicture("photo.png", 1000, 900, "PNG")}));
    gdi::ConstBitmapView preview;
    ASSERT_TRUE(gdi::LookupBitmap(Form().picMove.Image(), &preview));
    ASSERT_EQ(preview.width, 240);
    ASSERT_EQ(preview.height, 216);
    const QColor& edge = kEdge;
    // Three corners cover both ends of the last column and of the last row. The match is exact
    // here, with no allowance as for JPEG, because the source is a PNG and the preview is read
    // straight from its bitmap.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{239, 215}, {239, 0}, {0, 215}}) {
        const gdi::Pixel seen = preview.row(y)[x];
        EXPECT_EQ(gdi::Rgb(gdi::RedOf(seen), gdi::GreenOf(seen), gdi::BlueOf(seen)),
                  gdi::Rgb(edge.red(), edge.green(), edge.blue()));
    }
    // The centre must have the inner colour; otherwise a preview filled with the edge colour alone
    // would pass the corner checks.
    const gdi::Pixel middle = preview.row(108)[120];
    EXPECT_EQ(gdi::Rgb(gdi::RedOf(middle), gdi::GreenOf(middle), gdi::BlueOf(middle)),
              gdi::Rgb(kInside.red(), kInside.green(), kInside.blue()));
}

// The file that is no picture stands third of four, so the test shows both that the drop goes on
// after a failure and that a failure uses up no auto-name: the square after it is 50602, not
// 50603.
TEST_F(DropTest, EveryPictureOfADropIsSavedInTurnAndTheOthersAreNamedOnce) {
    environment_.tick = 1;  // each file's auto-name is read a second after the one before
    const fs::path portrait = MakePicture("portrait.png", 600, 800, "PNG");
    const fs::path photo = MakePicture("photo.jpg", 1024, 768);
    const fs::path text = MakeFile("notes.txt", "not a picture at all");
    const fs::path square = MakePicture("square.bmp", 500, 500, "BMP");
    ASSERT_TRUE(DropOnTarget(6, {portrait, photo, text, square}));
    const Listing filed = ListFiles(program_);
    EXPECT_EQ(filed.size(), 3u);
    // Target 6 is 400 × 300: the portrait gets 300 × 600 ÷ 800 = 225 wide, the photo fills the
    // box, and the square goes by the height.
    const std::vector<std::pair<std::string, QSize>> expected = {
        {"50600.JPG", {225, 300}}, {"50601.JPG", {400, 300}}, {"50602.JPG", {300, 300}}};
    for (const auto& [name, size] : expected)
        EXPECT_EQ(ReadWithQt(Dated() / name).image.size(), size) << name;
    const std::vector<forms::MessageBoxCall> refused = {
        {"Не удалось открыть рисунок «notes.txt»: Это не рисунок или формат не поддерживается",
         forms::MsgIcon::Warning, "Ужимчик"}};
    EXPECT_EQ(Boxes(), refused);
    // The preview and the holder end on the last file, and the target is marked.
    EXPECT_EQ(Form().Picture1.PictureWidth(), 500);
    EXPECT_EQ(Form().picMove.widget().geometry(), QRect(392, 8, 180, 180));
    EXPECT_EQ(Form().Text1.Text(), "50602");
    EXPECT_EQ(TargetColours(), ColoursMarking(6));
}

// An empty file list means the picture already held. The second output is named by the new second,
// and the preview keeps its place because the shape has not changed.
TEST_F(DropTest, ADropWithoutFilesSavesTheHeldPictureAgainAtTheNewSize) {
    ASSERT_TRUE(DropOnTarget(4, {MakePicture("photo.jpg", 1024, 768)}));
    environment_.time += 1;
    ASSERT_TRUE(DropOnTarget(6, {}));
    EXPECT_EQ(ReadWithQt(Dated() / "50601.JPG").image.size(), QSize(400, 300));
    EXPECT_EQ(Form().picMove.widget().geometry(), QRect(362, 8, 240, 180));
    EXPECT_EQ(TargetColours(), ColoursMarking(6));
    EXPECT_TRUE(Boxes().empty());
}

// The time is left alone, so all three drops ask for 50600; the suffix starts at 2 and counts on.
// Text1 must show the name really used, not the one first tried.
TEST_F(DropTest, DropsWithinOneSecondTakeTheNextFreeNames) {
    const fs::path photo = MakePicture("photo.jpg", 1024, 768);
    const std::vector<std::pair<int, QSize>> drops = {
        {4, {800, 600}}, {7, {320, 240}}, {11, {80, 60}}};
    const std::vector<std::string> names = {"50600", "50600-2", "50600-3"};
    for (std::size_t i = 0; i < drops.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(DropOnTarget(drops[i].first, {photo}));
        EXPECT_EQ(Form().Text1.Text(), names[i]);
        EXPECT_EQ(TargetColours(), ColoursMarking(drops[i].first));
    }
    const Listing filed = ListFiles(program_);
    // Three files for three drops: none replaced another.
    ASSERT_EQ(filed.size(), 3u);
    for (std::size_t i = 0; i < drops.size(); ++i)
        EXPECT_EQ(ReadWithQt(Dated() / (names[i] + ".JPG")).image.size(), drops[i].second);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DropTest, AFileAlreadyInTheDatedFolderIsNeverReplaced) {
    // Start-up has to come first, because it makes the dated folder and an ofstream does not
    // create missing folders; the older file would silently not be written.
    Form();
    std::ofstream(Dated() / "50600.JPG", std::ios::binary) << "older picture";
    const fs::path photo = MakePicture("photo.jpg", 1024, 768);
    // An auto-name moves on to the next free one.
    ASSERT_TRUE(DropOnTarget(4, {photo}));
    EXPECT_EQ(ReadBytes(Dated() / "50600.JPG"), "older picture");
    EXPECT_EQ(ReadWithQt(Dated() / "50600-2.JPG").image.size(), QSize(800, 600));
    EXPECT_TRUE(Boxes().empty());

    // A typed name is the user's: it is refused with the warning.
    ExpectTypedNameRefusedAsTaken("50600");
}

// Guards the user's originals against a small copy of the same name. Copies lie in the two places
// a path without the dated folder could reach: the program's folder and the working folder.
TEST_F(DropTest, TheCameraFileOfTheSameNameIsNeverTouched) {
    // The user's original lies where the program runs, and in the program folder too; the
    // name typed for the small copy is the original's own.
    const fs::path elsewhere = root_ / "camera";
    fs::create_directory(elsewhere);
    const fs::path original = MakePicture("IMG_0001.JPG", 1200, 675);
    fs::copy_file(original, program_ / "IMG_0001.JPG");
    fs::copy_file(original, elsewhere / "IMG_0001.JPG");
    const std::string bytes = ReadBytes(original);
    // The window starts before the working folder changes, so the saves themselves run with a
    // working folder other than the one at start-up.
    Form();
    fs::current_path(elsewhere);
    // The order matters: auto-save is on at the start, so the first round's click turns it off and
    // the second's turns it on again, which is also the state the helper at the end needs.
    for (const bool auto_save : {false, true}) {
        SCOPED_TRACE(auto_save ? "auto-save" : "typed");
        if (!auto_save) {
            QTest::mouseClick(&Form().Check1.widget(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(8, 8));
            ASSERT_TRUE(DropOnTarget(4, {elsewhere / "IMG_0001.JPG"}));
            Form().Text1.SetText("IMG_0001");
            QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
        } else {
            QTest::mouseClick(&Form().Check1.widget(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(8, 8));
            ASSERT_EQ(Form().Check1.Value(), 1);
            ASSERT_TRUE(DropOnTarget(4, {program_ / "IMG_0001.JPG"}));
        }
        EXPECT_EQ(ReadBytes(program_ / "IMG_0001.JPG"), bytes);
        EXPECT_EQ(ReadBytes(elsewhere / "IMG_0001.JPG"), bytes);
        // The originals' bytes could be intact with a new file beside them; a count of one rules
        // that out for the working folder.
        EXPECT_EQ(ListFiles(elsewhere).size(), 1u);
    }
    EXPECT_EQ(ReadWithQt(Dated() / "IMG_0001.JPG").image.size(), QSize(800, 450));
    // The time never moved and the typed save took no auto-name, so the second round still gets
    // 50600. 1200 × 675 on an 800 wide box is 450 high.
    EXPECT_EQ(ReadWithQt(Dated() / "50600.JPG").image.size(), QSize(800, 450));
    EXPECT_TRUE(Boxes().empty());
    // Typed once more, now that the dated folder holds it: the warning, nothing written.
    ExpectTypedNameRefusedAsTaken("IMG_0001");
}

// The name test finds 50600 free, then the file appears before the write. The write must notice
// this by itself and move on to 50600-2; relying on the earlier test would destroy the other
// program's file.
TEST_F(DropTest, AnAutomaticNameThatAppearsBeforeTheWriteIsKeptAndTheNextNumberTaken) {
    Form();
    const fs::path photo = MakePicture("photo.jpg", 1024, 768);
    // The save command reads the date for the folder, the name test and the write; another
    // program (another copy of this one) takes the name between the test and the write.
    const int readings = environment_.date_readings;
    environment_.on_date = [&](int reading) {
        // The third reading belongs to the write. If the save command comes to read the date more
        // or fewer times, this number must change with it, or the file appears at another moment
        // and the test no longer covers the gap.
        if (reading == readings + 3)
            std::ofstream(Dated() / "50600.JPG", std::ios::binary) << "other program";
    };
    ASSERT_TRUE(DropOnTarget(4, {photo}));
    EXPECT_EQ(ReadBytes(Dated() / "50600.JPG"), "other program");
    EXPECT_EQ(ReadWithQt(Dated() / "50600-2.JPG").image.size(), QSize(800, 600));
    // The other program's file and the new one, with no leftover from the failed first try.
    EXPECT_EQ(ListFiles(program_).size(), 2u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Form().Text1.Text(), "50600-2");
    EXPECT_EQ(TargetColours(), ColoursMarking(4));
}

TEST_F(DropTest, WithAutoSaveOffADropOnlyLoadsPreviewsAndMarks) {
    Form();
    QTest::mouseClick(&Form().Check1.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    ASSERT_EQ(Form().Check1.Value(), 0);
    ASSERT_TRUE(Form().Picture2.widget().isVisible());
    // Taken before the drop, whose argument creates the input picture; that file accounts for the
    // one extra entry expected below.
    const Listing before = ListFiles(root_);
    ASSERT_TRUE(DropOnTarget(5, {MakePicture("photo.jpg", 1024, 768)}));
    const Listing loaded = ListFiles(root_);
    EXPECT_EQ(loaded.size(), before.size() + 1);  // only the new input picture
    EXPECT_EQ(Form().Text1.Text(), "photo");
    EXPECT_EQ(Form().Picture1.PictureWidth(), 1024);
    EXPECT_EQ(Form().picMove.widget().geometry(), QRect(362, 8, 240, 180));
    EXPECT_EQ(TargetColours(), ColoursMarking(5));

    // The drop has put "photo" into the field, and the keys below must make up the whole name.
    Form().Text1.edit().clear();
    // Typed as a keyboard with a Russian layout sends it; QTest's key clicks know ASCII only.
    for (const QChar c : QString::fromUtf8("Ёлка зимой")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        // sendEvent handles the event before it returns, so an event on the stack will do;
        // postEvent would need one from the heap.
        QCoreApplication::sendEvent(&Form().Text1.widget(), &press);
    }
    ASSERT_EQ(Form().Text1.Text(), "Ёлка зимой");
    QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
    // The target marked by the drop is remembered until the button is pressed: target 5, so 600 ×
    // 450.
    EXPECT_EQ(ReadWithQt(Dated() / "Ёлка зимой.JPG").image.size(), QSize(600, 450));
    EXPECT_FALSE(fs::exists(program_ / "Ёлка зимой.JPG"));
    EXPECT_TRUE(Boxes().empty());
}

// The offered name is the file's own if free in the chosen format, else the auto-name, else that
// with the next free suffix. It is selected and has the focus, so Enter accepts it and typing
// replaces it.
TEST_F(DropTest, WithAutoSaveOffADropOffersTheNextFreeNameSelectedForEnterToSave) {
    // One state of the dated folder before a drop, with the format's number (2 writes .JPG, 3
    // writes .PNG) and the name that must be offered.
    struct Case {
        const char* what;
        std::vector<std::string> taken;  // in the dated folder before the drop
        int format;
        std::string offered;
    };
    const std::vector<Case> cases = {
        {"the file's own name", {}, 2, "photo"},
        {"its own name taken: the auto-name", {"photo.JPG"}, 2, "50600"},
        {"that taken too: the next free auto-name",
         {"photo.JPG", "50600.JPG", "50600-2.JPG"},
         2,
         "50600-3"},
        {"taken in another format only", {"photo.JPG"}, 3, "photo"},
    };
    const fs::path photo = MakePicture("photo.jpg", 1024, 768);
    // Once, outside the loop, as a click in each round would turn auto-save on again every second
    // time.
    QTest::mouseClick(&Form().Check1.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    ASSERT_EQ(Form().Check1.Value(), 0);
    for (const Case& c : cases) {
        // Each case starts from an empty folder; the picture saved by the case before would
        // otherwise count as a taken name. The folder is made again at once because the files
        // below need it.
        fs::remove_all(Dated());
        fs::create_directory(Dated());
        for (const std::string& name : c.taken)
            std::ofstream(Dated() / name) << "taken";
        ChooseFormat(c.format);
        // A known other text, so that the offered name must come from this drop and cannot be left
        // from the last case, which may have offered the same one.
        Form().Text1.SetText("last one");
        ASSERT_TRUE(DropOnTarget(4, {photo})) << c.what;
        EXPECT_EQ(Form().Text1.Text(), c.offered) << c.what;
        EXPECT_EQ(Form().Text1.edit().selectedText().toStdString(), c.offered) << c.what;
        ASSERT_EQ(Form().widget().focusWidget(), &Form().Text1.widget()) << c.what;
        QTest::keyClick(&Form().Text1.widget(), Qt::Key_Return);
        // Enter only sets the save going; the file is read after the window has finished.
        Form().WaitUntilIdle();
        const std::string ending = c.format == 3 ? ".PNG" : ".JPG";
        EXPECT_EQ(ReadWithQt(Dated() / (c.offered + ending)).image.size(), QSize(800, 600))
            << c.what;
        // The streamed text is evaluated only when the check fails, and then there is at least one
        // box, so index 0 exists.
        EXPECT_TRUE(Boxes().empty()) << c.what << ": " << Boxes()[0].text;
    }
}

TEST_F(DropTest, AnotherCopyMakingTheDatedFolderFirstIsNoFailure) {
    // Start-up tests for the folder, then makes it; the other copy makes it in between.
    environment_.on_date = [this](int reading) {
        if (reading == 2)
            fs::create_directory(Dated());
    };
    Form();
    environment_.on_date = nullptr;
    // A folder that already exists when start-up tries to make it serves just as well, so no
    // message may appear.
    EXPECT_TRUE(Boxes().empty());
    ASSERT_TRUE(DropOnTarget(4, {MakePicture("photo.jpg", 1024, 768)}));
    EXPECT_EQ(ReadWithQt(Dated() / "50600.JPG").image.size(), QSize(800, 600));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DropTest, PastMidnightTheNewDaysFolderIsMadeAndUsed) {
    // Start-up under the old date makes the folder of 04.05.2008, so the new day's folder can only
    // come from the save itself.
    Form();
    environment_.date = "05.05.2008";
    // The auto-name is the plain number without leading zeros: 30 gives 30.JPG.
    environment_.time = 30;
    ASSERT_TRUE(DropOnTarget(9, {MakePicture("photo.jpg", 1024, 768)}));
    EXPECT_EQ(ReadWithQt(Dated("05.05.2008") / "30.JPG").image.size(), QSize(160, 120));
    EXPECT_TRUE(fs::is_directory(Dated("04.05.2008")));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DropTest, StartedFromAnotherFolderThePictureIsFiledAndThatFolderIsNotWritten) {
    Form();
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directory(elsewhere);
    fs::current_path(elsewhere);
    ASSERT_TRUE(DropOnTarget(4, {MakePicture("photo.jpg", 1024, 768)}));
    EXPECT_EQ(ReadWithQt(Dated() / "50600.JPG").image.size(), QSize(800, 600));
    // A file name used without its folder would be resolved against the working folder and leave a
    // file here.
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(TargetColours(), ColoursMarking(4));
}

TEST_F(DropTest, AnExifRotatedPhotoComesOutUpright) {
    // A missing tool fails the test and does not skip it, so the orientation check cannot drop out
    // unnoticed.
    if (std::system("exiftool -ver >/dev/null 2>&1") != 0)
        FAIL() << "exiftool is not installed";
    // Stored sideways: a red block in the stored top-left corner, which orientation 6
    // (turn 90° clockwise to view) brings to the top-right.
    QImage stored(640, 480, QImage::Format_RGB32);
    stored.fill(kInside);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the image is saved.
    QPainter(&stored).fillRect(0, 0, 160, 160, QColor(255, 0, 0));
    const fs::path photo = input_ / "sideways.jpg";
    ASSERT_TRUE(stored.save(QString::fromStdString(photo.string()), "JPG"));
    // The # and -n make exiftool take 6 as the raw tag value and not as a description to look up.
    const std::string tag = "exiftool -q -overwrite_original -Orientation#=6 -n '" +
                            photo.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(tag.c_str()), 0);

    // Target 1 does not scale, so the pixel positions below can be worked out directly from the
    // stored picture.
    ASSERT_TRUE(DropOnTarget(1, {photo}));
    const QtRead read = ReadWithQt(Dated() / "50600.JPG");
    ASSERT_EQ(read.image.size(), QSize(480, 640));
    // Turned upright, the stored point (x, y) goes to (479 - y, x), so the red block covers x 320
    // to 479 and y 0 to 159. (400, 60) lies in it and (60, 60), where an unturned picture has its
    // block, does not. The limits leave room for the colour shifts of two JPEG passes.
    EXPECT_GT(qRed(read.image.pixel(400, 60)), 200);
    EXPECT_LT(qRed(read.image.pixel(60, 60)), 100);
}

}  // namespace
}  // namespace flow_test
