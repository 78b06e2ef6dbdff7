/*
 * Checks what a mouse press on a target writes, as opposed to a drop. A drop files its output in
 * the dated folder, while a press writes the current picture into the program folder, under the
 * current name and the chosen format's extension. Most tests therefore drop one picture, press,
 * and read the file back at once, then compare listings, marks and message boxes to show that
 * nothing else moved. Two tests press with nothing loaded, where the name is still \"Я\".
 */
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "tests/flow/flow_fixture.h"

namespace flow_test {
namespace {

using ResaveTest = FlowTest;
using window::SaveReport;

// A free point of PicRaz(i), past its caption and the custom target's fields.
QPoint FreePoint(const forms::PictureBox& box) {
    return QPoint(box.widget().width() - 4, box.widget().height() - 4);
}

TEST_F(ResaveTest, APressWritesTheCurrentPictureAgainUnderTheCurrentNameWithoutMovingIt) {
    // The clock stands still at 14 × 3600 + 3 × 60 + 20 = 50600, which gives the name; 1024 × 768
    // fitted to target 5 becomes 600 × 450.
    ASSERT_TRUE(DropOnTarget(5, {MakePicture("photo.jpg", 1024, 768)}));
    ASSERT_EQ(ReadWithQt(Dated() / "50600.JPG").image.size(), QSize(600, 450));
    const Listing dated = ListFiles(Dated());

    struct Step {
        int format;  // chosen before the press, so each press leaves its own file
        int target;
        Qt::MouseButton button;
        const char* written;
        QSize size;
    };
    // Target 0 writes the canvas of the last resampling (box 4's), not the 100 × 100 of
    // its fields; target 1 the picture at its own size.
    const std::vector<Step> presses = {
        {2, 4, Qt::LeftButton, "50600.JPG", {800, 600}},
        {3, 0, Qt::LeftButton, "50600.PNG", {800, 600}},
        {0, 1, Qt::RightButton, "50600.BMP", {1024, 768}},
        {1, 11, Qt::MiddleButton, "50600.GIF", {80, 60}},
    };
    // The steps share one window, so their order counts: the second expects 800 × 600 only because
    // the first has just resampled for target 4.
    for (const Step& press : presses) {
        SCOPED_TRACE(press.written);
        ChooseFormat(press.format);
        forms::PictureBox& box = Form().PicRaz[std::size_t(press.target)];
        Press(box, FreePoint(box), press.button);
        // Read without waiting, so the file must be complete by the time the press returns.
        EXPECT_EQ(ReadWithQt(program_ / press.written).image.size(), press.size);
    }
    EXPECT_EQ(ListFiles(Dated()), dated);
    // The choice made by the drop survives four presses on other targets.
    EXPECT_EQ(Form().SizeIndex, 5);
    EXPECT_EQ(TargetColours(), ColoursMarking(5));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ResaveTest, PressingTargetsInTurnLeavesOneFileOfTheLastSize) {
    ASSERT_TRUE(DropOnTarget(5, {MakePicture("photo.jpg", 1024, 768)}));
    std::vector<SaveReport> reports;
    // Hooked up after the drop, so that only the four presses are reported.
    Form().on_saved = [&reports](const SaveReport& report) { reports.push_back(report); };
    for (const int target : {4, 6, 1, 6}) {
        SCOPED_TRACE(target);
        Press(Form().PicRaz[std::size_t(target)], FreePoint(Form().PicRaz[std::size_t(target)]));
    }
    EXPECT_EQ(ReadWithQt(program_ / "50600.JPG").image.size(), QSize(400, 300));
    EXPECT_EQ(ListFiles(program_).size(), 2u);  // with the dated folder's 600 × 450
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(reports.size(), 4u);
    // The third press gives 1024 × 768 right after a 400 × 300 one: each press scales the picture
    // as loaded, not the previous result.
    const std::vector<core::Box> sizes = {{800, 600}, {400, 300}, {1024, 768}, {400, 300}};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_TRUE(reports[i].written());
        EXPECT_TRUE(reports[i].resave);
        EXPECT_EQ(reports[i].path, (program_ / "50600.JPG").string());
        EXPECT_EQ(reports[i].size, sizes[i]);
    }
    EXPECT_EQ(Summary(reports.back()), "Сохранено: 50600.JPG — 400 × 300");
}

TEST_F(ResaveTest, AFileThisRunDidNotWriteIsNeverReplaced) {
    ASSERT_TRUE(DropOnTarget(5, {MakePicture("photo.jpg", 1024, 768)}));
    // Compared as a whole list, so a second box or a different icon fails too.
    const std::vector<forms::MessageBoxCall> taken = {
        {"Такое имя уже есть!", forms::MsgIcon::Warning, "Занято"}};
    // There before the press.
    std::ofstream(program_ / "50600.PNG", std::ios::binary) << "the user's own picture";
    ChooseFormat(3);
    Press(Form().PicRaz[4], FreePoint(Form().PicRaz[4]));
    EXPECT_EQ(ReadBytes(program_ / "50600.PNG"), "the user's own picture");
    EXPECT_EQ(Boxes(), taken);

    // Written by this run, then replaced by another program: that file is not ours.
    boxes_.clear();
    // A format not yet used in this test, so the name 50600.BMP is free and the first press
    // succeeds.
    ChooseFormat(0);
    Press(Form().PicRaz[4], FreePoint(Form().PicRaz[4]));
    ASSERT_EQ(ReadWithQt(program_ / "50600.BMP").image.size(), QSize(800, 600));
    // Removed and created anew, so the path now leads to a different file from the one the press
    // wrote, though the name is the same.
    fs::remove(program_ / "50600.BMP");
    std::ofstream(program_ / "50600.BMP", std::ios::binary) << "another program's picture";
    // Target 6 would have given 400 × 300, had the press gone through.
    Press(Form().PicRaz[6], FreePoint(Form().PicRaz[6]));
    EXPECT_EQ(ReadBytes(program_ / "50600.BMP"), "another program's picture");
    EXPECT_EQ(Boxes(), taken);
    // Covers the whole tree: neither the saves nor the refusals may leave a temporary file in any
    // folder.
    const Listing left = ListFiles(root_);
    for (const auto& [name, bytes] : left)
        EXPECT_FALSE(fs::path(name).filename().string().ends_with(".part")) << name;
}

TEST_F(ResaveTest, BeforeAnyPictureTarget1FailsAndTarget0WritesTheStartUpCanvas) {
    Form();
    // Target 1 writes the picture at its own size, and there is none yet, so the press ends in a
    // message and no file.
    Press(Form().PicRaz[1], FreePoint(Form().PicRaz[1]));
    const std::vector<forms::MessageBoxCall> failed = {
        {"ERROR!     Нет тямы\n" + (program_ / "Я.JPG").string() + ": нет рисунка для записи",
         forms::MsgIcon::None, "Ужимчик"}};
    EXPECT_EQ(Boxes(), failed);
    EXPECT_TRUE(ListFiles(program_).empty());

    Press(Form().PicRaz[0], FreePoint(Form().PicRaz[0]));
    // The same name the failed press had reported: that failure neither used it up nor blocked it.
    EXPECT_EQ(ReadWithQt(program_ / "Я.JPG").image.size(), QSize(82, 30));
    EXPECT_EQ(Boxes(), failed);
}

TEST_F(ResaveTest, WithNothingLoadedAFixedBoxStretchesTheHoldersInnerArea) {
    Form();
    // PNG is lossless, so the colours below can be compared exactly.
    ChooseFormat(3);
    // The width decides the scale: 80 / 93 is about 0.86, well under 60 / 26, about 2.3, and 26 ×
    // 0.86 gives the 22.4.
    Press(Form().PicRaz[11], FreePoint(Form().PicRaz[11]));
    // 93 × 26 into 80 × 60: the box's width and the height 22.4 made whole; all of it
    // light cyan.
    const QtRead read = ReadWithQt(program_ / "Я.PNG");
    // Must hold before the pixels are read, as (79, 21) is the last pixel of an 80 × 22 image.
    ASSERT_EQ(read.image.size(), QSize(80, 22));
    EXPECT_EQ(read.image.pixelColor(79, 21), QColor(128, 255, 255));
    EXPECT_EQ(read.image.pixelColor(0, 0), QColor(128, 255, 255));
}

TEST_F(ResaveTest, PressesOnCaptionsLabelsAndTextBoxesWriteNothing) {
    // With a picture held, a press that slipped through a caption to its target would have
    // something to write.
    ASSERT_TRUE(DropOnTarget(4, {MakePicture("photo.jpg", 1024, 768)}));
    // Taken from the root, so a stray file in the program, dated or input folder would show up.
    const Listing before = ListFiles(root_);
    Press(Form().Label4[4], QPoint(3, 3));
    Press(Form().Label4[0], QPoint(3, 3));
    Press(Form().Label4[1], QPoint(3, 3), Qt::RightButton);
    Press(Form().Label7[0], QPoint(3, 3));
    Press(Form().Label7[1], QPoint(3, 3));
    Press(Form().Text2[0], QPoint(3, 3));
    Press(Form().Text2[1], QPoint(3, 3));
    EXPECT_EQ(ListFiles(root_), before);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace flow_test
