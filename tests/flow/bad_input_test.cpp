/*
 * Drives the form with input it has to refuse and checks what the user is told and what stays
 * untouched. A test usually prepares files or folders, clears boxes_, acts by a drop or a mouse
 * event, then compares the recorded message boxes, the file listing and the marked target with
 * what it expects. Unreadable pictures come first, then bad sizes and names, then folders that
 * cannot take a file. Steps within a test share one form, so a later step often relies on the
 * picture, mark or auto-save setting an earlier one left.
 */
#include <sys/mount.h>

#include <QImage>
#include <QTest>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/custom_size.h"
#include "platform/forms/folders.h"
#include "platform/forms/services.h"
#include "tests/flow/flow_fixture.h"

namespace flow_test {
namespace {

const std::string kFailure = "ERROR!     Нет тямы";

// Lowest byte first, as BMP stores its numbers: 20000 is 0x4E20 and becomes the bytes 20 4E 00 00.
std::string Le32(std::uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A BMP header for `width` × `height` at 24 bits, without the pixels it announces.
std::string BmpHeaderOnly(std::uint32_t width, std::uint32_t height) {
    // 54 is the 14-byte file header plus the 40-byte info header, and also the offset of the
    // pixels. For 20000 × 20000 the announced size is 1,200,000,054 bytes, which still fits in 32
    // bits.
    std::string b = "BM" + Le32(54 + width * 3 * height) + Le32(0) + Le32(54);
    // The explicit length 4 keeps the zero bytes; without it the string would end after its first
    // byte.
    b += Le32(40) + Le32(width) + Le32(height) + std::string("\x01\x00\x18\x00", 4);
    b += Le32(0) + Le32(0) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
    return b;
}

forms::MessageBoxCall Warning(const std::string& text) {
    return {text, forms::MsgIcon::Warning, "Ужимчик"};
}

// The save-failure message with its second line.
forms::MessageBoxCall SaveFailed(const fs::path& path, const std::string& reason) {
    return {kFailure + "\n" + path.string() + ": " + reason, forms::MsgIcon::None, "Ужимчик"};
}

// After a good picture went to target 4, a later drop on target 6 meets bad input.
class BadInputTest : public FlowTest {
protected:
    // Leaves the state that later checks compare with: target 4 marked, a picture 600 wide in
    // Picture1 and no message box.
    void DropAGoodPicture() {
        ASSERT_TRUE(DropOnTarget(4, {MakePicture("good.png", 600, 800, "PNG")}));
        ASSERT_TRUE(Boxes().empty());
        environment_.time += 1;
    }
    // The click toggles the box, so this expects auto-save to be on beforehand; the check on Value
    // catches the opposite start.
    void TurnAutoSaveOff() {
        QTest::mouseClick(&Form().Check1.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        ASSERT_EQ(Form().Check1.Value(), 0);
    }
    // Every pixel of the preview is its navy background.
    bool PreviewCleared() {
        // With no bitmap to look at the answer is false, so a missing preview does not count as a
        // cleared one.
        gdi::ConstBitmapView view;
        if (!gdi::LookupBitmap(Form().picMove.Image(), &view))
            return false;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                if ((view.row(y)[x] & 0xFFFFFF) != 0x000080)
                    return false;
        return true;
    }
};

// A refused drop still has two effects: SizeIndex moves to 6 and the preview is cleared. The
// files, the mark on target 4 and the picture in Picture1 stay as the good drop left them.
TEST_F(BadInputTest, AFileThatIsNoPictureIsNamedInOneMessageAndNothingChanges) {
    // Half of a genuine JPEG is needed for the truncated case: it starts as a picture should and
    // ends too early. The source file itself is removed once its bytes are read.
    std::string jpeg;
    {
        const fs::path real = MakePicture("real.jpg", 400, 300);
        jpeg = ReadBytes(real);
        fs::remove(real);
    }
    struct Row {
        std::string name;
        std::string bytes;
        std::string reason;
    };
    // One row for each reason: wrong content under a picture's name, a truncated file, no bytes,
    // and too many pixels. 20000 × 20000 keeps both sides under 65535 but makes 400 megapixels, so
    // it is the limit of 268 that refuses it; the header alone is enough to show this.
    const std::vector<Row> rows = {
        {"notes.jpg", "это не картинка, а текст\n", "Это не рисунок или формат не поддерживается"},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), "Файл обрезан или повреждён"},
        {"empty.jpg", "", "Файл пустой"},
        {"huge.bmp", BmpHeaderOnly(20000, 20000),
         "Рисунок слишком большой: 20000 × 20000 точек (не больше 65535 по стороне и 268 "
         "мегапикселей)"},
    };
    DropAGoodPicture();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path bad = MakeFile(row.name, row.bytes);
        // Listed after the bad file is made, so that file is in both listings and any difference
        // comes from the drop.
        const Listing before = ListFiles(root_);
        boxes_.clear();
        ASSERT_TRUE(DropOnTarget(6, {bad}));
        const std::vector<forms::MessageBoxCall> expected = {
            Warning("Не удалось открыть рисунок «" + row.name + "»: " + row.reason)};
        EXPECT_EQ(Boxes(), expected);
        EXPECT_EQ(ListFiles(root_), before);
        EXPECT_EQ(Form().SizeIndex, 6);
        EXPECT_EQ(TargetColours(), ColoursMarking(4));
        EXPECT_EQ(Form().Picture1.PictureWidth(), 600);
        EXPECT_TRUE(PreviewCleared());
        // Put back by hand, so that finding 6 after the next row's drop again proves that the drop
        // moved it.
        Form().SizeIndex = 4;
    }
}

// Three drops build on one another: the first saves two pictures, the second holds one without
// saving, and the third reads nothing. The later file count, picture width and mark are those the
// earlier drops left.
TEST_F(BadInputTest, BadFilesAmongSeveralAreSkippedAndNamedInOneMessage) {
    const fs::path first = MakePicture("first.png", 500, 500, "PNG");
    const fs::path bad = MakeFile("bad.png", "PNG? no");
    const fs::path last = MakePicture("last.png", 1000, 900, "PNG");
    const fs::path empty = MakeFile("empty.jpg", "");
    const std::string not_a_picture = "Это не рисунок или формат не поддерживается";
    environment_.tick = 1;
    ASSERT_TRUE(DropOnTarget(4, {first, bad, last, empty}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].icon, forms::MsgIcon::Warning);
    const std::string& text = Boxes()[0].text;
    // Only the headline is compared whole; the files are then looked for by name in the rest of
    // the text.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Не преобразованы 2 из 4 файлов:");
    EXPECT_NE(text.find("«bad.png»: " + not_a_picture), std::string::npos) << text;
    EXPECT_NE(text.find("«empty.jpg»"), std::string::npos) << text;
    EXPECT_EQ(ListFiles(Dated()).size(), 2u);
    // The names run on from 50600 to 50601, so the bad file between the two pictures leaves no
    // gap. 500 × 500 is enlarged by 1.2 to 600 × 600, and 1000 × 900 is reduced by 0.8 to 800 ×
    // 720.
    EXPECT_EQ(ReadWithQt(Dated() / "50600.JPG").image.size(), QSize(600, 600));
    EXPECT_EQ(ReadWithQt(Dated() / "50601.JPG").image.size(), QSize(800, 720));
    // The last picture that could be read stays in Picture1; the empty file dropped after it does
    // not displace it.
    EXPECT_EQ(Form().Picture1.PictureWidth(), 1000);
    EXPECT_EQ(TargetColours(), ColoursMarking(4));

    // Without auto-save the last file that reads is held and previewed; every file that is
    // no picture is named, before it or after it.
    boxes_.clear();
    TurnAutoSaveOff();
    ASSERT_TRUE(DropOnTarget(6, {bad, first, empty}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.substr(0, Boxes()[0].text.find('\n')),
              "Не преобразованы 2 из 3 файлов:");
    EXPECT_NE(Boxes()[0].text.find("«bad.png»: " + not_a_picture), std::string::npos);
    EXPECT_NE(Boxes()[0].text.find("«empty.jpg»"), std::string::npos);
    EXPECT_EQ(Form().Picture1.PictureWidth(), 500);
    EXPECT_FALSE(PreviewCleared());
    // Still the two files of the first drop: this one saved nothing, yet the mark moves to 6
    // because a picture was read.
    EXPECT_EQ(ListFiles(Dated()).size(), 2u);
    EXPECT_EQ(TargetColours(), ColoursMarking(6));

    // When none reads, nothing changes but the cleared preview.
    boxes_.clear();
    ASSERT_TRUE(DropOnTarget(5, {bad, empty}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.substr(0, Boxes()[0].text.find('\n')),
              "Не преобразованы 2 из 2 файлов:");
    EXPECT_EQ(Form().Picture1.PictureWidth(), 500);
    EXPECT_TRUE(PreviewCleared());
    EXPECT_EQ(TargetColours(), ColoursMarking(6));
}

// The status line counts whatever is not held, readable or not: of three files one is held and two
// are counted, even when one of those two is also named in a message box as unreadable.
TEST_F(BadInputTest, WithoutAutoSaveTheLastPictureIsHeldAndTheOthersAreCountedAndNamed) {
    const fs::path bad = MakeFile("bad.png", "PNG? no");
    const fs::path one = MakePicture("one.png", 500, 400, "PNG");
    const fs::path two = MakePicture("two.png", 700, 500, "PNG");
    // A PNG's signature with nothing of a picture after it: a file before the held one is
    // only looked at, by its first bytes, so this one is not found out.
    const fs::path broken = MakeFile("broken.png", "\x89PNG\r\n\x1A\n and no picture");
    const std::string held_two =
        "Открыто: «two.png» — 700 × 500 — ещё 2 файла не открыты: "
        "без автосохранения держится один рисунок";
    const std::string held_one =
        "Открыто: «one.png» — 500 × 400 — ещё 2 файла не открыты: "
        "без автосохранения держится один рисунок";
    const std::string bad_named =
        "Не удалось открыть рисунок «bad.png»: Это не рисунок или формат не поддерживается";
    struct Case {
        std::vector<fs::path> files;
        std::string status;
        std::string box;  // empty: none
    };
    // The bad file stands first, in the middle and last, with the same status and box each time,
    // so its place does not matter. The next case has one file left over and needs the singular
    // wording. In the last, broken.png is counted but raises no box, since its first bytes pass
    // for a PNG.
    const Case cases[] = {
        {{bad, one, two}, held_two, bad_named},
        {{one, bad, two}, held_two, bad_named},
        {{one, two, bad}, held_two, bad_named},
        {{two, one},
         "Открыто: «one.png» — 500 × 400 — ещё 1 файл не открыт: без "
         "автосохранения держится один рисунок",
         ""},
        {{broken, two, one}, held_one, ""},
    };
    // Done once for the whole loop: the cases share one form, and each drop replaces the picture
    // held from the case before.
    TurnAutoSaveOff();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        boxes_.clear();
        ASSERT_TRUE(DropOnTarget(6, c.files));
        EXPECT_EQ(Form().status_line().Text(), c.status);
        if (c.box.empty()) {
            EXPECT_TRUE(Boxes().empty());
        } else {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].text, c.box);
        }
        // With auto-save off a drop only holds the picture, while the mark still moves to the
        // target it fell on.
        EXPECT_TRUE(ListFiles(Dated()).empty());
        EXPECT_EQ(TargetColours(), ColoursMarking(6));
    }
}

// The second address uses the file scheme but names another host, so the host counts as well as
// the scheme. The message repeats the address as it was dropped, without the line ending.
TEST_F(BadInputTest, FilesOfAnotherComputerAreRefusedByTheirAddress) {
    for (const std::string url :
         {"sftp://server/photos/x.jpg", "file://otherhost/photos/x.jpg", "smb://nas/share/y.png"}) {
        boxes_.clear();
        // A line in a dropped list of addresses ends with CR LF; that ending must not show up in
        // the message.
        ASSERT_TRUE(DropUriList(Form().PicRaz[4], QPoint(160, 20), url + "\r\n"));
        EXPECT_EQ(Boxes(),
                  std::vector<forms::MessageBoxCall>{Warning("Не удалось открыть рисунок «" + url +
                                                             "»: Файл не на этом компьютере")});
    }
    EXPECT_TRUE(ListFiles(program_).empty());
    // No picture has been read in this test, so no target is marked, which -1 stands for here.
    EXPECT_EQ(TargetColours(), ColoursMarking(-1));
}

// The same sizes go through both ways of saving: a drop on target 0 with auto-save on, then the
// save button with it off. Each must give one box and leave the files as they were.
TEST_F(BadInputTest, ABadCustomSizeIsExplainedOnceAndWritesNothing) {
    // Each pair has one bad side and a good 100 on the other, so the reason can only come from the
    // bad one. Forms that a lenient number parser might accept are refused too: an exponent, a
    // decimal comma, hexadecimal and "1.0".
    const std::vector<std::pair<std::string, std::string>> sizes = {
        {"abc", "100"}, {"0", "100"},   {"-5", "100"},   {"100", "99999"}, {"", "100"},
        {"1e3", "100"}, {"100", "1,5"}, {"0x10", "100"}, {"1.0", "100"}};
    DropAGoodPicture();
    const fs::path square = MakePicture("square.png", 500, 500, "PNG");
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(width + " × " + height);
        // The expected text is taken from the parser itself, so the test checks that its reason is
        // shown unchanged, not how it is worded.
        const std::string reason = core::ReadCustomSize(width, height).reason();
        Form().Text2[0].SetText(width);
        Form().Text2[1].SetText(height);
        const Listing before = ListFiles(root_);
        boxes_.clear();
        ASSERT_TRUE(DropOnTarget(0, {square}));
        EXPECT_EQ(Boxes(), std::vector<forms::MessageBoxCall>{Warning(reason)});
        EXPECT_EQ(ListFiles(root_), before);
        EXPECT_EQ(TargetColours(), ColoursMarking(4));
    }
    TurnAutoSaveOff();
    // A name that is acceptable, so that the size is the only thing left for the save to refuse.
    Form().Text1.SetText("manual");
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE("button " + width + " × " + height);
        Form().Text2[0].SetText(width);
        Form().Text2[1].SetText(height);
        const Listing before = ListFiles(root_);
        boxes_.clear();
        QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
        EXPECT_EQ(Boxes(), std::vector<forms::MessageBoxCall>{
                               Warning(core::ReadCustomSize(width, height).reason())});
        EXPECT_EQ(ListFiles(root_), before);
    }
}

// Eight names meet six ways of saving, 48 refusals in all, and each must give exactly the message
// of its row with no change on disk. The good picture dropped at the start is held throughout and
// is written at the end under a name that just fits.
TEST_F(BadInputTest, ANameThatCannotBeAFileNameIsRefusedBeforeAnythingIsWritten) {
    DropAGoodPicture();
    TurnAutoSaveOff();
    // The limit counts the extension: 252 + 4 is one byte over 255, while the 251 letters used at
    // the end of the test make exactly 255.
    const std::string too_long(252, 'a');  // 256 bytes with ".JPG"
    struct Row {
        std::string name;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"", "Имя файла не может быть пустым или состоять из одних пробелов. Введите имя."},
        {"   ", "Имя файла не может быть пустым или состоять из одних пробелов. Введите имя."},
        {".", "Имя файла не может быть «.»: так называются папки. Введите другое имя."},
        {"..", "Имя файла не может быть «..»: так называются папки. Введите другое имя."},
        {"нет такой папки/x",
         "В имени файла не может быть знака «/»: он разделяет папки. Уберите его."},
        {"../up", "В имени файла не может быть знака «/»: он разделяет папки. Уберите его."},
        {std::string("a\0b", 3), "В имени файла не может быть нулевого символа. Уберите его."},
        {too_long, "Имя файла «" + too_long +
                       ".JPG» слишком длинное: 256 байт вместе с окончанием, а можно не больше "
                       "255. Сократите имя."},
    };
    // The save button for three kinds of target, and a press on each kind.
    const std::vector<std::pair<const char*, std::function<void()>>> saves = {
        {"button on 4",
         [this] {
             Form().SizeIndex = 4;
             QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
         }},
        {"button on 0",
         [this] {
             Form().SizeIndex = 0;
             QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
         }},
        {"button on 1",
         [this] {
             Form().SizeIndex = 1;
             QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
         }},
        {"press on 4",
         [this] {
             QTest::mousePress(&Form().PicRaz[4].widget(), Qt::LeftButton, {}, {150, 20});
         }},
        {"press on 0",
         [this] {
             QTest::mousePress(&Form().PicRaz[0].widget(), Qt::LeftButton, {}, {150, 60});
         }},
        {"press on 1",
         [this] {
             QTest::mousePress(&Form().PicRaz[1].widget(), Qt::LeftButton, {}, {150, 40});
         }},
    };
    for (const Row& row : rows) {
        for (const auto& [how, save] : saves) {
            SCOPED_TRACE(std::string(how) + " «" + row.name + "»");
            Form().Text1.SetText(row.name);
            // Makes sure the field kept the name as given, zero byte and length included;
            // otherwise the message would be about some other name.
            ASSERT_EQ(Form().Text1.Text(), row.name);
            const Listing before = ListFiles(root_);
            boxes_.clear();
            save();
            EXPECT_EQ(Boxes(), std::vector<forms::MessageBoxCall>{Warning(row.message)});
            EXPECT_EQ(ListFiles(root_), before);
        }
    }
    // The longest name that fits is written.
    Form().Text1.SetText(std::string(251, 'b'));
    Form().SizeIndex = 4;
    boxes_.clear();
    QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
    // The held picture is 600 × 800, and scaled by 0.75 it becomes 450 × 600. That it can still be
    // written shows that the refusals did not drop it.
    EXPECT_EQ(ReadWithQt(Dated() / (std::string(251, 'b') + ".JPG")).image.size(), QSize(450, 600));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(BadInputTest, ADatedFolderThatIsAPlainFileIsReportedAtStartUpAndEachSaveSaysWhy) {
    // The plain file has to exist before the first call of Form(), which is where the start-up
    // warning comes from. The temporary stream closes at the end of this statement, so the text is
    // on disk by then.
    std::ofstream(Dated(), std::ios::binary) << "not a folder";
    Form();
    EXPECT_EQ(Boxes(), std::vector<forms::MessageBoxCall>{Warning(
                           "Вместо папки для рисунков «" + Dated().string() +
                           "» лежит файл с тем же именем.\nПока он там, рисунки не сохраняются.")});
    boxes_.clear();
    ASSERT_TRUE(DropOnTarget(4, {MakePicture("photo.jpg", 1024, 768)}));
    // The file in the way is neither replaced nor changed, and it remains the only one in the
    // program's folder.
    EXPECT_EQ(ReadBytes(Dated()), "not a folder");
    EXPECT_EQ(ListFiles(program_).size(), 1u);
    EXPECT_EQ(Boxes(),
              std::vector<forms::MessageBoxCall>{SaveFailed(
                  (Dated() / "50600.JPG"), "папка недоступна: часть пути не является папкой")});
    // The mark follows the picture being read, not the save: it moves to 4 although nothing was
    // filed, whereas an unreadable picture leaves it where it was.
    EXPECT_EQ(TargetColours(), ColoursMarking(4));
}

// Two pictures that cannot be saved and one file that cannot be read share a single box and a
// single count, 3 of 3.
TEST_F(BadInputTest, SavesThatFailInADropOfSeveralFilesAreToldInOneBoxAtTheEnd) {
    std::ofstream(Dated(), std::ios::binary) << "not a folder";
    Form();
    // Removes the start-up warning about the plain file, so the one box counted below is the
    // drop's own.
    boxes_.clear();
    environment_.tick = 1;
    ASSERT_TRUE(DropOnTarget(4, {MakePicture("a.jpg", 1024, 768), MakeFile("b.txt", "text"),
                                 MakePicture("c.jpg", 640, 480)}));
    ASSERT_EQ(Boxes().size(), 1u);
    const std::string& text = Boxes()[0].text;
    const std::string why = "папка недоступна: часть пути не является папкой";
    EXPECT_EQ(text.substr(0, text.find('\n')), "Не преобразованы 3 из 3 файлов:");
    const std::vector<std::string> lines = {"«a.jpg»:", "Не удалось открыть рисунок «b.txt»",
                                            "«c.jpg»:", why};
    // Each search starts where the last match was found, so the names must appear in the order of
    // the drop, with the reason after the last of them. Once one is missing, the searches after it
    // fail as well.
    std::size_t at = 0;
    for (const std::string& line : lines) {
        at = text.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << " in\n" << text;
    }
    // rfind from position 0 can match only at the very start, so this checks the beginning of the
    // status line.
    EXPECT_EQ(Form().status_line().Text().rfind("Не сохранено: ", 0), 0u);
}

TEST_F(BadInputTest, WhenNoFolderForThePicturesCanBeMadeStartUpSaysSoAndSavesSayWhy) {
    // Neither the program's folder nor the user's picture folder can hold a folder: both
    // lie under a plain file.
    const fs::path plain = root_ / "plain";
    std::ofstream(plain) << "x";
    // Both paths run through a plain file, so making either fails whatever rights the test has,
    // root's included.
    environment_.program_folder = (plain / "program").string();
    environment_.pictures_folder = (plain / "Pictures").string();
    Form();
    // The two messages name different things: start-up names the folder that could not be made,
    // one level above this one, while a failed save names the full path the picture would have had
    // and repeats the start-up reason after it.
    const fs::path pictures = plain / "Pictures" / "Ужимчик";
    EXPECT_EQ(Boxes(), std::vector<forms::MessageBoxCall>{Warning(
                           "Не удалось создать папку «" + (plain / "Pictures").string() +
                           "»: часть пути не является папкой.\nПока этой папки нет, рисунки не "
                           "сохраняются.")});
    boxes_.clear();
    ASSERT_TRUE(DropOnTarget(4, {MakePicture("photo.jpg", 1024, 768)}));
    EXPECT_EQ(Boxes(), std::vector<forms::MessageBoxCall>{
                           SaveFailed((pictures / "Pic04.05.2008" / "50600.JPG"),
                                      "Не удалось создать папку «" + (plain / "Pictures").string() +
                                          "»: часть пути не является папкой")});
    EXPECT_TRUE(ListFiles(program_).empty());
    EXPECT_EQ(TargetColours(), ColoursMarking(4));
}

// A read-only file system mounted over the dated folder, for as long as the test runs.
class ReadOnlyMount {
public:
    // Mounts on construction and unmounts on destruction. As a local of the test body it goes
    // before the fixture is torn down, so the mount is no longer in the way of removing the test's
    // folders. Mounting needs the right to do so, hence the mounted() check before use.
    explicit ReadOnlyMount(const fs::path& at) : at_(at) {
        // An empty tmpfs with MS_RDONLY refuses new files even to root, which taking away write
        // permission would not do.
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", MS_RDONLY, "size=1m") == 0;
    }
    ~ReadOnlyMount() {
        if (mounted_)
            ::umount(at_.c_str());
    }
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

TEST_F(BadInputTest, ADatedFolderThatCannotBeWrittenFilesNothingAndSaysWhy) {
    // Start-up makes the dated folder, and a mount point has to exist before anything can be
    // mounted on it.
    Form();
    const ReadOnlyMount read_only(Dated());
    if (!read_only.mounted())
        FAIL() << "no right to mount a read-only file system here";
    ASSERT_TRUE(DropOnTarget(4, {MakePicture("photo.jpg", 1024, 768)}));
    // This looks into the mounted file system, so it shows that no partial file was left there
    // either.
    EXPECT_TRUE(fs::is_empty(Dated()));
    EXPECT_EQ(ListFiles(program_).size(), 0u);
    EXPECT_EQ(Boxes(), std::vector<forms::MessageBoxCall>{
                           SaveFailed((Dated() / "50600.JPG"),
                                      "не удалось создать файл: диск доступен только для чтения")});
}

}  // namespace
}  // namespace flow_test
