#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "app/window_start.h"
#include "tests/flow/flow_fixture.h"

namespace flow_test {
namespace {

// The window started as main starts it, with files from the command line.
class OpenTest : public FlowTest {
protected:
    window::Form1& Start(const std::vector<fs::path>& files) {
        std::vector<std::string> names;
        for (const fs::path& file : files)
            names.push_back(file.string());
        form_ = std::make_unique<window::Form1>(environment_);
        app::StartWindow(*form_, names);
        form_->WaitUntilIdle();
        return *form_;
    }

    // What the preview shows, as it is painted on the screen.
    QImage Shown() { return form_->picMove.widget().grab().toImage(); }
};

int Distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

const QColor kNavy(0, 0, 128);

TEST_F(OpenTest, TheFileOfTheCommandLineIsPreviewedAndNoTargetIsMarked) {
    window::Form1& form = Start({MakePicture("photo.jpg", 1024, 768)});
    EXPECT_TRUE(form.widget().isVisible());
    EXPECT_TRUE(Boxes().empty());
    // The preview fit of a 4:3 picture, centred on the preview area.
    EXPECT_EQ(form.picMove.widget().geometry(), QRect(362, 8, 240, 180));
    const QImage shown = Shown();
    ASSERT_EQ(shown.size(), QSize(240, 180));
    EXPECT_LE(Distance(shown.pixelColor(120, 90), kInside), 12);
    EXPECT_LE(Distance(shown.pixelColor(1, 1), kEdge), 24);
    EXPECT_EQ(TargetColours(), ColoursMarking(-1));
    EXPECT_EQ(form.SizeIndex, 0);
    // Loading is all it does: nothing is written.
    EXPECT_TRUE(ListFiles(program_).empty());
}

TEST_F(OpenTest, TheSaveButtonAsksForASizeFirstAndWritesNothing) {
    window::Form1& form = Start({MakePicture("photo.jpg", 1024, 768)});
    QTest::mouseClick(&form.Check1.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    ASSERT_EQ(form.Check1.Value(), 0);
    const std::string ask = "Сначала выберите размер: нажмите на рамку с нужным размером.";
    QTest::mouseClick(&form.Command1.widget(), Qt::LeftButton);
    form.Text1.edit().setFocus();
    QTest::keyClick(&form.Text1.widget(), Qt::Key_Return);
    form.WaitUntilIdle();
    const std::vector<forms::MessageBoxCall> asked(2, {ask, forms::MsgIcon::Warning, "Ужимчик"});
    EXPECT_EQ(Boxes(), asked);
    EXPECT_EQ(form.status_line().Text(), ask);
    EXPECT_TRUE(ListFiles(program_).empty());
    EXPECT_TRUE(form.WaitsForTarget());
}

// What a drop of the same file on the same target files, in a run of its own.
struct Filed {
    std::string name;  // relative to the program folder
    QSize size;
    std::vector<gdi::Pixel> colours;
};

TEST_F(OpenTest, TheFirstPressOnATargetDoesWhatADropThereDoesAndLaterPressesReSave) {
    const fs::path photo = MakePicture("photo.jpg", 1024, 768);
    for (const int target : {4, 2, 0, 1}) {
        boxes_.clear();
        fs::remove_all(Dated());
        DropOnTarget(target, {photo});
        const Listing dropped = ListFiles(program_);
        ASSERT_EQ(dropped.size(), 1u) << target;
        const Filed by_drop{dropped.begin()->first,
                            ReadWithQt(program_ / dropped.begin()->first).image.size(),
                            TargetColours()};
        fs::remove_all(Dated());
        form_.reset();

        window::Form1& form = Start({photo});
        ASSERT_TRUE(form.WaitsForTarget());
        // A press beside the caption, where the custom box has no size field.
        forms::PictureBox& box = form.PicRaz[std::size_t(target)];
        Press(box, QPoint(box.widget().width() - 4, box.widget().height() - 4));
        const Listing pressed = ListFiles(program_);
        ASSERT_EQ(pressed.size(), 1u) << target;
        EXPECT_EQ(pressed.begin()->first, by_drop.name) << target;
        EXPECT_EQ(ReadWithQt(program_ / pressed.begin()->first).image.size(), by_drop.size)
            << target;
        EXPECT_EQ(TargetColours(), by_drop.colours) << target;
        EXPECT_EQ(form.SizeIndex, target) << target;
        EXPECT_FALSE(form.WaitsForTarget()) << target;

        // The next press is a re-save under the name, into the current folder.
        Press(form.PicRaz[5],
              QPoint(form.PicRaz[5].widget().width() - 4, form.PicRaz[5].widget().height() - 4));
        EXPECT_EQ(ReadWithQt(program_ / "50600.JPG").image.size(), QSize(600, 450)) << target;
        EXPECT_EQ(TargetColours(), by_drop.colours) << target;
        EXPECT_TRUE(Boxes().empty()) << target << ": " << Boxes()[0].text;
        fs::remove(program_ / "50600.JPG");
        form_.reset();
    }
}

TEST_F(OpenTest, ADropOfNothingReadableLeavesThePictureWaitingAndAGoodDropEndsTheWait) {
    window::Form1& form = Start({MakePicture("photo.jpg", 1024, 768)});
    ASSERT_TRUE(DropOnTarget(4, {MakeFile("bad.jpg", "not a picture")}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(form.WaitsForTarget());
    Press(form.PicRaz[5],
          QPoint(form.PicRaz[5].widget().width() - 4, form.PicRaz[5].widget().height() - 4));
    EXPECT_EQ(ReadWithQt(Dated() / "50600.JPG").image.size(), QSize(600, 450));
    EXPECT_EQ(TargetColours(), ColoursMarking(5));

    Start({input_ / "photo.jpg"});
    ASSERT_TRUE(DropOnTarget(6, {MakePicture("other.png", 640, 480, "PNG")}));
    EXPECT_FALSE(form_->WaitsForTarget());
    EXPECT_EQ(ReadWithQt(Dated() / "50600-2.JPG").image.size(), QSize(400, 300));
}

TEST_F(OpenTest, WithAutoSaveOffTheFirstPressMarksTheTargetAndOffersTheFilesName) {
    window::Form1& form = Start({MakePicture("photo.jpg", 1024, 768)});
    EXPECT_EQ(form.status_line().Text(),
              "Открыто: «photo.jpg» — 1024 × 768. Выберите размер: "
              "нажмите на рамку с нужным размером.");
    QTest::mouseClick(&form.Check1.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    ASSERT_EQ(form.Check1.Value(), 0);
    Press(form.PicRaz[5],
          QPoint(form.PicRaz[5].widget().width() - 4, form.PicRaz[5].widget().height() - 4));
    EXPECT_TRUE(ListFiles(program_).empty());
    EXPECT_EQ(form.status_line().Text(), "Открыто: «photo.jpg» — 1024 × 768");
    EXPECT_EQ(TargetColours(), ColoursMarking(5));
    EXPECT_EQ(form.Text1.Text(), "photo");
    EXPECT_EQ(form.Text1.edit().selectedText(), QString("photo"));
    // Enter in the name field, which has the focus, saves it at the marked target's size.
    ASSERT_EQ(form.widget().focusWidget(), &form.Text1.widget());
    QTest::keyClick(&form.Text1.widget(), Qt::Key_Return);
    form.WaitUntilIdle();
    EXPECT_EQ(ReadWithQt(Dated() / "photo.JPG").image.size(), QSize(600, 450));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(OpenTest, AnInstalledCopyFindsARelativeNameWhereItWasStarted) {
    MakePicture("photo.jpg", 1024, 768);
    // A program folder it cannot write: start-up enters the user's picture folder.
    environment_.program_folder = (root_ / "installed" / "bin").string();
    environment_.pictures_folder = (root_ / "Pictures").string();
    fs::current_path(input_);
    window::Form1& form = Start({"photo.jpg"});
    EXPECT_EQ(fs::current_path(), root_ / "Pictures" / "Ужимчик");
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0].text;
    EXPECT_EQ(form.picMove.widget().geometry(), QRect(362, 8, 240, 180));
    EXPECT_LE(Distance(Shown().pixelColor(120, 90), kInside), 12);
}

struct OpenCase {
    const char* what;
    std::vector<std::string> files;       // names in the input folder; "bad" is not a picture
    std::vector<std::string> unreadable;  // the files the one message names, in order
    QRect preview;                        // where the preview is; empty: none is drawn
    QColor inside;                        // the colour in the middle of the preview
};

TEST_F(OpenTest, TheLastReadableFileIsHeldAndTheUnreadableOnesAfterItAreReported) {
    MakePicture("wide.png", 1024, 768, "PNG");
    MakePicture("tall.jpg", 600, 900);
    MakeFile("bad.jpg", "not a picture at all");
    const QRect wide(362, 8, 240, 180);
    const QRect tall(422, 8, 120, 180);
    // As a drop with auto-save off: every file that is no picture is named, and those before
    // the one held are only looked at.
    const std::vector<OpenCase> cases = {
        {"the last of two", {"wide.png", "tall.jpg"}, {}, tall, kInside},
        {"a bad one first", {"bad.jpg", "wide.png"}, {"bad.jpg"}, wide, kInside},
        {"a bad one last", {"tall.jpg", "bad.jpg"}, {"bad.jpg"}, tall, kInside},
        {"two after it",
         {"wide.png", "missing.jpg", "bad.jpg"},
         {"missing.jpg", "bad.jpg"},
         wide,
         kInside},
        {"none readable", {"bad.jpg", "missing.png"}, {"bad.jpg", "missing.png"}, QRect(), kNavy},
    };
    for (const OpenCase& c : cases) {
        boxes_.clear();
        std::vector<fs::path> files;
        for (const std::string& name : c.files)
            files.push_back(input_ / name);
        window::Form1& form = Start(files);
        ASSERT_EQ(Boxes().size(), c.unreadable.empty() ? 0u : 1u) << c.what;
        std::size_t at = 0;
        for (const std::string& name : c.unreadable) {
            at = Boxes().empty() ? std::string::npos : Boxes()[0].text.find("«" + name + "»", at);
            EXPECT_NE(at, std::string::npos) << c.what << ": " << name;
        }
        if (!c.preview.isEmpty()) {
            EXPECT_EQ(form.picMove.widget().geometry(), c.preview) << c.what;
        }
        const QImage shown = Shown();
        EXPECT_LE(Distance(shown.pixelColor(shown.width() / 2, shown.height() / 2), c.inside), 12)
            << c.what;
        EXPECT_EQ(TargetColours(), ColoursMarking(-1)) << c.what;
        EXPECT_TRUE(ListFiles(program_).empty()) << c.what;
    }
}

}  // namespace
}  // namespace flow_test
