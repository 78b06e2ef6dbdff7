/*
 * Covers the way from dropped data to a handler: first the parsing of a URI list into names, then
 * the choice of the control that receives them. The parsing is a table of cases run through one
 * parameterized test. The routing uses a box with two labels inside it, and drops made at chosen
 * points show which handler ran and whether the drop was accepted.
 */
#include "platform/forms/drops.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMimeData>

#include "platform/forms/label.h"
#include "platform/forms/picture_box.h"
#include "tests/forms/test_support.h"

namespace {

// One list and the names expected from it; `what` also becomes the test's name.
struct UriCase {
    const char* what;
    std::string list;
    forms::DropNames names;
};

class UriListTest : public testing::TestWithParam<UriCase> {};

TEST_P(UriListTest, GivesTheNamesInOrder) {
    EXPECT_EQ(forms::NamesFromUriList(GetParam().list), GetParam().names);
}

// Escapes are decoded to bytes, so %D0%AF becomes the two UTF-8 bytes of "Я". An entry that cannot
// be a local file comes back as it was written. Lines may end in CR LF, in LF alone or with the
// end of the list, and those starting with # are skipped.
INSTANTIATE_TEST_SUITE_P(
    Lists, UriListTest,
    testing::Values(
        UriCase{"plain", "file:///tmp/a.jpg\r\n", {"/tmp/a.jpg"}},
        UriCase{"localhost", "file://localhost/tmp/a.jpg\r\n", {"/tmp/a.jpg"}},
        UriCase{"escapes", "file:///tmp/%D0%AF%20b.png\r\n", {"/tmp/Я b.png"}},
        // A name in another character set keeps its bytes, so the file is found.
        UriCase{"latin1 byte", "file:///tmp/%E4.gif\r\n", {"/tmp/\xE4.gif"}},
        UriCase{"escaped slash", "file:///tmp/a%2Fb\r\n", {"/tmp/a/b"}},
        UriCase{"other host", "file://server/share/a.jpg\r\n", {"file://server/share/a.jpg"}},
        UriCase{"sftp", "sftp://host/a.jpg\r\n", {"sftp://host/a.jpg"}},
        // Not "/tmp/a.jpg": a name with a NUL in it names no file.
        UriCase{"nul", "file:///tmp/a.jpg%00.png\r\n", {"file:///tmp/a.jpg%00.png"}},
        UriCase{"comments and order",
                "# a comment\r\nfile:///b\r\n#file:///skipped\r\nfile:///a\nfile:///c",
                {"/b", "/a", "/c"}},
        UriCase{"empty", "", {}}),
    [](const testing::TestParamInfo<UriCase>& test) {
        // Test names may hold only letters, digits and underscores, so "latin1 byte" becomes
        // "latin1_byte". Two cases must not become equal by this.
        std::string name = test.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// A box with a caption that takes drops and a label that takes them without a handler,
// as the drop targets of the window are made.
class DropRoutingTest : public testing::Test {
protected:
    void SetUp() override {
        top.resize(300, 200);
        // Parents are set before the window is shown, because a child added to a shown parent
        // stays hidden until it is shown itself.
        box.widget().setParent(&top);
        (void)box.Place(10, 10, 200, 100);
        box.SetAcceptsDrops(true);
        box.on_drop = [this](const forms::DropNames& names) { box_drops.push_back(names); };
        caption.label().setParent(&box.widget());
        caption.label().setGeometry(5, 5, 60, 16);
        caption.SetAcceptsDrops(true);
        caption.on_drop = [this](const forms::DropNames& names) { caption_drops.push_back(names); };
        silent.label().setParent(&box.widget());
        silent.label().setGeometry(5, 40, 60, 16);
        silent.SetAcceptsDrops(true);
        top.show();
    }

    // Members are constructed in this order, so the application is ready before the first widget.
    test_support::AppReady app;
    // Declared before the controls and so destroyed after them; a parent that still has children
    // deletes them itself.
    QWidget top;
    forms::PictureBox box;
    forms::Label caption;
    forms::Label silent;
    std::vector<forms::DropNames> box_drops;
    std::vector<forms::DropNames> caption_drops;
};

TEST_F(DropRoutingTest, EachControlGetsWhatIsDroppedOnIt) {
    QMimeData data;
    test_support::UriList("file:///x/1.jpg\r\nfile:///x/2.jpg\r\n", data);

    // The point lies in the box but outside both labels, which end at column 64.
    EXPECT_TRUE(test_support::DropAt(box, QPoint(150, 80), data));
    EXPECT_TRUE(test_support::DropAt(caption, QPoint(3, 3), data));
    // One drop is one call with both names in it. The box's list is compared after the second drop
    // too, so the caption did not pass its drop on.
    const std::vector<forms::DropNames> expected = {{"/x/1.jpg", "/x/2.jpg"}};
    EXPECT_EQ(box_drops, expected);
    EXPECT_EQ(caption_drops, expected);
}

TEST_F(DropRoutingTest, AControlWithoutHandlerSwallowsTheDrop) {
    QMimeData data;
    test_support::UriList("file:///x/1.jpg\r\n", data);
    // Accepted although nothing handles it; otherwise the drop would go on to the box beneath,
    // which has a handler.
    EXPECT_TRUE(test_support::DropAt(silent, QPoint(3, 3), data));
    EXPECT_TRUE(box_drops.empty());
    EXPECT_TRUE(caption_drops.empty());
}

TEST_F(DropRoutingTest, DataWithoutFileNamesIsRefused) {
    QMimeData data;
    data.setText(QStringLiteral("just text"));
    EXPECT_FALSE(test_support::DropAt(box, QPoint(150, 80), data));
    EXPECT_TRUE(box_drops.empty());
}

}  // namespace
