/*
 * Checks message boxes and questions, both as dialogs built directly and as blocking calls. The
 * first test measures the layout for texts from one line to thousands. The others answer real
 * boxes from a timer that is set before the blocking call and fires inside the box's own event
 * loop. The last one also posts work to a queue from a drop, to see that it is held back until the
 * box has closed.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/forms/message_box.h"
#include "platform/forms/message_dialog.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/work_queue.h"
#include "tests/forms/test_support.h"

namespace {

using forms::detail::MessageDialog;
using forms::detail::MsgButtons;

// "Не преобразованы N из N файлов:" and a line for each file, as a drop's summary says it.
std::string RefusedFiles(int count) {
    // The result has count + 1 lines, the heading and one for each file, which the check of the
    // "…и ещё" line relies on.
    std::string text =
        "Не преобразованы " + std::to_string(count) + " из " + std::to_string(count) + " файлов:";
    for (int i = 1; i <= count; ++i)
        text += "\nНе удалось открыть рисунок «заметки-" + std::to_string(i) +
                ".txt»: Это не рисунок или его вид не поддерживается";
    return text;
}

// A name of 250 bytes without a blank: what a line cannot break.
std::string LongName() {
    // The beginning takes 12 bytes and the end 14, as Cyrillic letters have two bytes each, so 224
    // times "x" fills the name up to 250.
    std::string name = "начало";
    while (name.size() < 250 - std::string("конец.jpg").size())
        name += "x";
    return name + "конец.jpg";
}

// Runs `step` once the next box is shown, then goes on with the box's own events.
void WhenShown(std::function<void(QDialog&)> step) {
    // Has to be called before the call that blocks. The timer then fires in the box's event loop,
    // and if no box is up yet it sets itself again. The lambda is mutable so that `step` can be
    // moved on to the next try.
    QTimer::singleShot(5, [step = std::move(step)]() mutable {
        if (QDialog* box = forms::ShownMessageBox())
            step(*box);
        else
            WhenShown(std::move(step));
    });
}

class MessageDialogTest : public testing::Test {
protected:
    test_support::AppReady app_;
};

TEST_F(MessageDialogTest, ABoxOfAnyLengthFitsTheScreenAndShowsLongListsInPart) {
    struct Case {
        const char* what;
        std::string text;
        bool in_part;  // the first lines shown, the rest told by count
    };
    const std::string name = LongName();
    ASSERT_EQ(name.size(), 250u);
    const Case cases[] = {
        {"a short message", "Такое имя уже есть!", false},
        {"40 refused files", RefusedFiles(40), true},
        {"2000 refused files", RefusedFiles(2000), true},
        {"a name of 250 bytes", "Не удалось открыть рисунок «" + name + "»: Файл не найден", false},
        {"a sentence without end",
         [] {
             std::string s;
             // One line of 3000 words: there are no further lines to tell by count, so no details
             // are expected, but the box must still fit the screen.
             for (int i = 0; i < 3000; ++i)
                 s += "слово ";
             return s;
         }(),
         false},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageDialog box(c.text, forms::MsgIcon::Warning, "Ужимчик", MsgButtons::Ok, nullptr);
        box.show();
        // Lets the layout settle before anything is measured.
        QApplication::processEvents();
        EXPECT_TRUE(screen.contains(box.frameGeometry()))
            << box.frameGeometry().width() << " x " << box.frameGeometry().height() << " on "
            << screen.width() << " x " << screen.height();
        EXPECT_LE(box.height(), screen.height() - 40);
        // Every word of what is shown fits on a line of the label: none is cut at its edge.
        const QLabel& shown = box.shown();
        const QFontMetrics metrics(shown.font());
        for (const QString& word : shown.text().split(QRegularExpression(QStringLiteral("[ \n]"))))
            EXPECT_LE(metrics.horizontalAdvance(word), shown.contentsRect().width())
                << word.toStdString();
        // The label is at least as high as its wrapped text needs at this width, so no line is cut
        // off at the bottom.
        EXPECT_GE(shown.height(), shown.heightForWidth(shown.width()));
        const QStringList lines = shown.text().split(u'\n');
        if (!c.in_part) {
            EXPECT_EQ(box.details(), nullptr);
            EXPECT_FALSE(shown.text().contains(QStringLiteral("и ещё")));
        } else {
            const QStringList all = QString::fromStdString(c.text).split(u'\n');
            ASSERT_GE(lines.size(), 3);
            // The last line stands for everything not shown. If 10 lines are shown of the 41 for
            // 40 files, 9 of them are real and the last one says 32.
            EXPECT_EQ(lines.back(), QStringLiteral("…и ещё %1").arg(all.size() - lines.size() + 1));
            for (qsizetype i = 0; i + 1 < lines.size(); ++i)
                EXPECT_EQ(lines[i], all[i]);
            ASSERT_NE(box.details(), nullptr);
            EXPECT_EQ(box.details()->toPlainText().toStdString(), c.text);
            EXPECT_TRUE(box.details()->isVisible());
            // The details field may lie inside other widgets, so its corner is converted to the
            // box's coordinates before the comparison.
            const QRect details(box.details()->mapTo(&box, QPoint(0, 0)), box.details()->size());
            EXPECT_TRUE(box.rect().contains(details))
                << details.bottom() << " in a box " << box.height() << " high";
            // Copying takes the full text, not the part shown.
            box.CopyText();
            EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.text);
        }
    }
    // The long name keeps its beginning and its end, shortened in its middle.
    MessageDialog box("«" + name + "»", forms::MsgIcon::None, "Ужимчик", MsgButtons::Ok, nullptr);
    const QString shown = box.shown().text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("«началоxxx"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("xконец.jpg»"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u'…'));
}

TEST_F(MessageDialogTest, AQuestionIsAnsweredByItsButtonsAndAClosedOneSaysNo) {
    {
        // While this object lives, questions are recorded and answered by it, with yes until
        // set_answer changes that. The block ends before the tests below, which need real boxes.
        forms::MessageBoxRecorder boxes;
        EXPECT_TRUE(forms::AskYesNo("Прервать?"));
        boxes.set_answer(false);
        EXPECT_FALSE(forms::AskYesNo("Прервать?", "Ужимчик"));
        ASSERT_EQ(boxes.calls().size(), 2u);
        EXPECT_TRUE(boxes.calls()[0].question);
        // Questions are asked even while messages are gathered.
        forms::MessageGathering gathered;
        EXPECT_FALSE(forms::AskYesNo("Прервать?"));
        EXPECT_TRUE(gathered.messages().empty());
    }
    // Makes a step that clicks the button with this caption. Only the pointer is kept, so the
    // caption must outlive the step, as a literal does.
    auto press = [](const char* caption) {
        return [caption](QDialog& box) {
            for (QPushButton* button : box.findChildren<QPushButton*>())
                if (button->text() == QString::fromUtf8(caption))
                    QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    WhenShown(press("Да"));
    EXPECT_TRUE(forms::AskYesNo("Прервать?"));
    WhenShown(press("Нет"));
    EXPECT_FALSE(forms::AskYesNo("Прервать?"));
    // Closed from outside without a button being pressed, which has to count as no.
    WhenShown([](QDialog&) { forms::CloseMessageBoxes(); });
    EXPECT_FALSE(forms::AskYesNo("Прервать?"));
    EXPECT_FALSE(forms::MessageBoxShown());
}

TEST_F(MessageDialogTest, WhileABoxIsShownOtherWindowsTakeDropsButNoClicksAndTheirWorkWaits) {
    QWidget window;
    window.resize(300, 200);
    forms::PictureBox target(&window);
    (void)target.Place(10, 10, 200, 100);
    target.SetAcceptsDrops(true);
    forms::WorkQueue work;
    std::vector<std::string> ran;
    int presses = 0;
    target.on_mouse_down = [&] { ++presses; };
    // The drop only posts its work, so accepting the drop and running the work can be observed
    // apart.
    target.on_drop = [&](const forms::DropNames& names) {
        work.Post([&ran, names] { ran.push_back(names.front()); });
    };
    window.show();
    QMimeData data;
    test_support::UriList("file:///home/me/a.jpg\r\n", data);

    bool dropped = false;
    // Set up before MsgBox, which does not return until this step accepts the box.
    WhenShown([&](QDialog& box) {
        QTest::mouseClick(&target.widget(), Qt::LeftButton, {}, QPoint(5, 5));
        dropped = test_support::DropAt(target, QPoint(20, 20), data);
        // Several rounds of events give the posted work every chance to run, so an empty list
        // means that it was held back.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(ran.empty()) << "the work of the drop ran while the box was shown";
        box.accept();
    });
    forms::MsgBox("Справка");  // a box shown by no work of the queue
    EXPECT_TRUE(dropped);
    EXPECT_EQ(presses, 0);
    work.WaitUntilIdle();
    EXPECT_EQ(ran, std::vector<std::string>{"/home/me/a.jpg"});
    // The same click counts now, which shows that the zero above came from the open box and not
    // from a badly placed click.
    QTest::mouseClick(&target.widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(presses, 1);
}

}  // namespace
