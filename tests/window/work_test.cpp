#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <functional>
#include <new>
#include <stdexcept>

#include "platform/forms/off_thread.h"
#include "platform/forms/stop_signals.h"
#include "platform/forms/work_queue.h"
#include "platform/gdiplus/started.h"
#include "tests/flow/flow_fixture.h"

namespace flow_test {
namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Runs `step` once the next message box is shown, from the events that run while it waits.
void WhenABoxIsShown(std::function<void(QDialog&)> step) {
    QTimer::singleShot(5, [step = std::move(step)]() mutable {
        if (QDialog* box = forms::ShownMessageBox())
            step(*box);
        else
            WhenABoxIsShown(std::move(step));
    });
}

class WorkTest : public FlowTest {
protected:
    // Noise, which a GIF's palette search and compression find hard.
    fs::path MakeNoise(const std::string& name, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < height; ++y)
            random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), width);
        const fs::path path = input_ / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG", 100));
        return path;
    }
    int Filed() { return int(ListFiles(Dated()).size()); }
};

TEST_F(WorkTest, ADropDuringAConversionIsQueuedAndRunsAfterItWhileTheWindowPaints) {
    const fs::path large = MakeNoise("large.png", 1600, 1200);
    const fs::path small = MakePicture("small.png", 640, 480, "PNG");
    ChooseFormat(1);  // GIF
    PaintCounter status_paints(Form().status_line());
    int saved = 0, paints_at_preview = -1, paints_at_save = -1, filed_when_dropped = -1;
    bool nested_drop_taken = false;
    Qt::CursorShape cursor_during_work = Qt::ArrowCursor;
    Form().on_drop_phase = [&](window::Form1::DropPhase phase) {
        if (phase == window::Form1::DropPhase::Saved && ++saved == 1)
            paints_at_save = status_paints.paints;
        if (phase != window::Form1::DropPhase::Previewed || saved > 0)
            return;
        paints_at_preview = status_paints.paints;
        Form().status_line().label().update();
        // Runs while the large picture is written, from the events the window keeps handling.
        QTimer::singleShot(0, &Form().widget(), [&] {
            cursor_during_work = Form().widget().cursor().shape();
            nested_drop_taken = DropOnTarget(6, {small});
            filed_when_dropped = Filed();
        });
    };
    ASSERT_TRUE(DropOnTarget(1, {large}));
    EXPECT_TRUE(nested_drop_taken);
    EXPECT_EQ(filed_when_dropped, 0);
    EXPECT_EQ(cursor_during_work, Qt::BusyCursor);
    EXPECT_GT(paints_at_save, paints_at_preview);
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(Form().widget().cursor().shape(), Qt::ArrowCursor);
    // In the order of the drops: the same second's second name is numbered.
    EXPECT_EQ(ReadWithQt(Dated() / "50600.GIF").image.size(), QSize(1600, 1200));
    EXPECT_EQ(ReadWithQt(Dated() / "50600-2.GIF").image.size(), QSize(400, 300));
    EXPECT_EQ(TargetColours(), ColoursMarking(6));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(WorkTest, ABatchShowsItsProgressAndAClosingFinishesTheFileInHand) {
    environment_.tick = 1;
    const std::vector<fs::path> files = {MakePicture("a.png", 640, 480, "PNG"),
                                         MakePicture("b.png", 640, 480, "PNG"),
                                         MakePicture("c.png", 640, 480, "PNG")};
    std::vector<std::string> progress;
    bool closed_at_once = true;
    Form().on_drop_phase = [&](window::Form1::DropPhase phase) {
        if (phase != window::Form1::DropPhase::Loaded)
            return;
        progress.push_back(Form().status_line().Text());
        if (progress.size() == 2)
            QTimer::singleShot(0, &Form().widget(), [&] {
                closed_at_once = Form().widget().close();
                // A drop that comes while the window closes is not taken.
                EXPECT_TRUE(DropOnTarget(5, {files[0]}));
            });
    };
    Form().QueueDrop(4, {files[0].string(), files[1].string(), files[2].string()});
    Form().QueueDrop(6, {files[0].string()});
    Form().WaitUntilIdle();
    const std::vector<std::string> expected = {"Обработка 1 из 3: «a.png»",
                                               "Обработка 2 из 3: «b.png»"};
    EXPECT_EQ(progress, expected);
    // The close asked first, counting the third file and the queued drop's; the answer "Да"
    // finished the second file, in hand, and forgot the rest, the summary too.
    const std::vector<forms::MessageBoxCall> asked = {
        {"Обработка не закончена: осталось 2 файла. Прервать?", forms::MsgIcon::Warning, "Ужимчик",
         true}};
    EXPECT_EQ(Boxes(), asked);
    EXPECT_FALSE(closed_at_once);
    EXPECT_EQ(Filed(), 2);
    QTRY_VERIFY(!Form().widget().isVisible());
    EXPECT_FALSE(gdiplus::Started());
}

TEST_F(WorkTest, AClosingAnsweredNoGoesOnAndOneWithNothingWaitingClosesAtOnce) {
    environment_.tick = 1;
    std::vector<fs::path> files;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"})
        files.push_back(MakePicture(name, 320, 240, "PNG"));
    boxes_.set_answer(false);
    int loaded = 0;
    bool closed = true;
    Form().on_drop_phase = [&](window::Form1::DropPhase phase) {
        if (phase == window::Form1::DropPhase::Loaded && ++loaded == 1)
            QTimer::singleShot(0, &Form().widget(), [&] { closed = Form().widget().close(); });
    };
    forms::DropNames names;
    for (const fs::path& file : files)
        names.push_back(file.string());
    Form().QueueDrop(4, names);
    Form().WaitUntilIdle();
    EXPECT_FALSE(closed);
    const std::vector<forms::MessageBoxCall> asked = {
        {"Обработка не закончена: осталось 5 файлов. Прервать?", forms::MsgIcon::Warning, "Ужимчик",
         true}};
    EXPECT_EQ(Boxes(), asked);
    EXPECT_EQ(Filed(), 6);
    EXPECT_TRUE(Form().widget().isVisible());
    EXPECT_FALSE(Form().CloseRequested());

    // One file left, then none: the question's noun follows the number, and with nothing
    // waiting the window closes without a word.
    boxes_.clear();
    loaded = 0;
    Form().on_drop_phase = [&](window::Form1::DropPhase phase) {
        if (phase == window::Form1::DropPhase::Loaded && ++loaded == 1)
            QTimer::singleShot(0, &Form().widget(), [&] { closed = Form().widget().close(); });
    };
    Form().QueueDrop(4, {names[0], names[1]});
    Form().WaitUntilIdle();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Обработка не закончена: осталось 1 файл. Прервать?");
    boxes_.clear();
    EXPECT_TRUE(Form().widget().close());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(Form().widget().isVisible());
}

TEST_F(WorkTest, TermIntAndHupEndTheWindowAsAClosingAnsweredYes) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        form_.reset();
        fs::remove_all(Dated());
        boxes_.clear();
        environment_.tick = 1;
        std::vector<fs::path> files = {
            MakePicture("a.png", 640, 480, "PNG"), MakeFile("заметки.txt", "не рисунок"),
            MakePicture("b.png", 640, 480, "PNG"), MakePicture("c.png", 640, 480, "PNG")};
        Form();
        int stops = 0;
        const forms::StopSignals stop_signals([&](int) {
            ++stops;
            Form().Stop();
        });
        int loaded = 0;
        Form().on_drop_phase = [&](window::Form1::DropPhase phase) {
            // While the third file is in hand, from the events that run meanwhile.
            if (phase == window::Form1::DropPhase::Loaded && ++loaded == 2)
                ::raise(signal);
        };
        Form().QueueDrop(
            4, {files[0].string(), files[1].string(), files[2].string(), files[3].string()});
        Form().QueueDrop(6, {files[0].string()});
        Form().WaitUntilIdle();
        EXPECT_EQ(stops, 1);
        // The file in hand was finished; no question was asked, and the refusal of the
        // second file was not told.
        EXPECT_EQ(Filed(), 2);
        EXPECT_TRUE(Boxes().empty());
        QTRY_VERIFY(!Form().widget().isVisible());
        EXPECT_FALSE(gdiplus::Started());
    }
    // A signal while a box is shown closes the box, and the window with it.
    form_.reset();
    boxes_.set_showing(true);
    {
        const forms::StopSignals stop_signals([&](int) { Form().Stop(); });
        WhenABoxIsShown([](QDialog&) { ::raise(SIGTERM); });
        Form().QueueDrop(4, {MakeFile("ещё заметки.txt", "не рисунок").string()});
        Form().WaitUntilIdle();
        EXPECT_EQ(Boxes().size(), 1u);
        EXPECT_FALSE(forms::MessageBoxShown());
        QTRY_VERIFY(!Form().widget().isVisible());
    }
    // Once it is gone, each signal has its handler as before; one that was ignored (nohup)
    // stays ignored meanwhile.
    struct sigaction now = {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    ::signal(SIGHUP, SIG_IGN);
    {
        const forms::StopSignals stop_signals([](int) {});
        ::sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        ::sigaction(SIGTERM, nullptr, &now);
        EXPECT_NE(now.sa_handler, SIG_DFL);
    }
    ::signal(SIGHUP, SIG_DFL);
}

TEST_F(WorkTest, DropsWhileABoxIsShownAreTakenAndRunInOrderOnceItIsClosed) {
    boxes_.set_showing(true);
    const fs::path bad = MakeFile("заметки.txt", "не рисунок");
    const fs::path a = MakePicture("a.png", 640, 480, "PNG");
    const fs::path b = MakePicture("b.png", 640, 480, "PNG");
    const fs::path c = MakePicture("c.png", 640, 480, "PNG");
    // The summary at the end of a batch: the drops made while it is shown are taken, and
    // wait for it, as do the clicks, which go nowhere.
    bool taken_b = false, taken_c = false;
    int filed_while_shown = -1;
    std::string status_while_shown;
    WhenABoxIsShown([&](QDialog& box) {
        environment_.time = kStartTime + 100;  // the queued drops are named when they run
        taken_b = DropOnTarget(6, {b});
        taken_c = DropOnCaption(5, {c});
        Press(Form().PicRaz[3], QPoint(100, 10));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        filed_while_shown = Filed();
        status_while_shown = Form().status_line().Text();
        box.accept();
    });
    ASSERT_TRUE(DropOnTarget(4, {bad, a}));
    EXPECT_TRUE(taken_b);
    EXPECT_TRUE(taken_c);
    EXPECT_EQ(filed_while_shown, 1);
    EXPECT_EQ(status_while_shown.rfind("Сохранено: Pic04.05.2008/50600.JPG", 0), 0u)
        << status_while_shown;
    EXPECT_EQ(ReadWithQt(Dated() / "50600.JPG").image.size(), QSize(800, 600));
    EXPECT_EQ(ReadWithQt(Dated() / "50700.JPG").image.size(), QSize(400, 300));
    EXPECT_EQ(ReadWithQt(Dated() / "50700-2.JPG").image.size(), QSize(600, 450));
    EXPECT_EQ(Filed(), 3);
    for (const auto& [file, bytes] : ListFiles(program_))
        EXPECT_EQ(file.rfind("Pic04.05.2008/", 0), 0u) << file << ": a press went through the box";
    EXPECT_EQ(TargetColours(), ColoursMarking(5));

    // The "Занято" warning of the save button: a drop made while it is shown is held once
    // it is closed.
    QTest::mouseClick(&Form().Check1.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    ASSERT_EQ(Form().Check1.Value(), 0);
    ASSERT_TRUE(DropOnTarget(4, {a}));
    Form().Text1.SetText("50600");
    boxes_.clear();
    WhenABoxIsShown([&](QDialog& box) {
        taken_b = DropOnTarget(6, {b});
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        status_while_shown = Form().status_line().Text();
        box.accept();
    });
    QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
    Form().WaitUntilIdle();
    EXPECT_TRUE(taken_b);
    const std::vector<forms::MessageBoxCall> taken = {
        {"Такое имя уже есть!", forms::MsgIcon::Warning, "Занято"}};
    EXPECT_EQ(Boxes(), taken);
    EXPECT_EQ(status_while_shown.find("b.png"), std::string::npos) << status_while_shown;
    EXPECT_EQ(Form().status_line().Text(), "Открыто: «b.png» — 640 × 480");
    EXPECT_EQ(Filed(), 3);
}

TEST_F(WorkTest, AJobThatThrowsIsToldInABoxAndTheStatusLineAndTheNextDropIsDone) {
    boxes_.set_showing(true);
    environment_.tick = 1;
    const fs::path a = MakePicture("a.png", 640, 480, "PNG");
    const fs::path b = MakePicture("b.png", 640, 480, "PNG");
    struct Case {
        std::function<void()> fail;
        std::string told;
    };
    const std::vector<Case> cases = {
        {[] { throw std::bad_alloc(); }, "Действие прервано: не хватило памяти"},
        {[] { throw std::out_of_range("vector::_M_range_check"); },
         "Действие прервано из-за ошибки в программе: vector::_M_range_check"},
        {[] { throw 7; }, "Действие прервано из-за ошибки в программе"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].told);
        boxes_.clear();
        // The first drop's picture is on show when its job on the worker thread throws; the
        // throw comes back into the drop, on the window's thread.
        bool thrown = false;
        Form().on_drop_phase = [&](window::Form1::DropPhase phase) {
            if (phase == window::Form1::DropPhase::Previewed && !thrown) {
                thrown = true;
                forms::RunOffThread(cases[i].fail);
            }
        };
        std::string status_while_shown;
        int filed_while_shown = -1;
        WhenABoxIsShown([&](QDialog& box) {
            status_while_shown = Form().status_line().Text();
            filed_while_shown = Filed();
            box.accept();
        });
        ASSERT_TRUE(DropOnTarget(6, {a}));
        ASSERT_TRUE(DropOnTarget(3, {b}));
        Form().WaitUntilIdle();
        EXPECT_TRUE(thrown);
        const std::vector<forms::MessageBoxCall> told = {
            {cases[i].told, forms::MsgIcon::Warning, "Ужимчик"}};
        EXPECT_EQ(Boxes(), told);
        EXPECT_EQ(status_while_shown, cases[i].told);
        // The failed drop wrote nothing; the one queued behind it ran once the box closed.
        EXPECT_EQ(filed_while_shown, int(i));
        EXPECT_EQ(Filed(), int(i) + 1);
        EXPECT_EQ(Form().status_line().Text().rfind("Сохранено: Pic04.05.2008/", 0), 0u)
            << Form().status_line().Text();
        EXPECT_EQ(TargetColours(), ColoursMarking(3));
        EXPECT_EQ(Form().widget().cursor().shape(), Qt::ArrowCursor);
    }
}

TEST(WorkQueueTest, RunsEachPieceInTurnAndNeverInsideAnother) {
    test_support::AppReady app;
    forms::WorkQueue queue;
    std::vector<std::string> ran;
    std::vector<bool> busy;
    queue.on_busy = [&](bool now) { busy.push_back(now); };
    // Nothing waits: runs at once.
    queue.RunOrPost([&] { ran.push_back("at once"); });
    EXPECT_EQ(ran, std::vector<std::string>{"at once"});
    queue.Post([&] {
        ran.push_back("first");
        // Arrives while work is in hand: waits, also when asked to run at once.
        queue.RunOrPost([&] { ran.push_back("third"); });
        queue.Post([&] { ran.push_back("fourth"); });
        queue.WaitUntilIdle();  // from inside: returns at once
        forms::RunOffThread([] {});
        ran.push_back("first ends");
    });
    queue.Post([&] { ran.push_back("second"); });
    EXPECT_FALSE(queue.Idle());
    queue.WaitUntilIdle();
    const std::vector<std::string> expected = {"at once", "first", "first ends",
                                               "second",  "third", "fourth"};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(busy, (std::vector<bool>{true, false, true, false}));

    queue.Post([&] { ran.push_back("dropped"); });
    queue.DropWaiting();
    queue.WaitUntilIdle();
    EXPECT_EQ(ran.back(), "fourth");
}

TEST(OffThreadTest, AnswersTheJobsValueOnOneLastingThreadAndPassesItsExceptionOn) {
    test_support::AppReady app;
    EXPECT_EQ(forms::OffThread([] { return 6 * 7; }), 42);
    EXPECT_THROW(forms::RunOffThread([] { throw std::runtime_error("job"); }), std::runtime_error);
    // Every job runs on the same thread, which is not the window's: a thread made afresh for
    // each job starts cold and slows the decode it runs.
    // (Kernel thread ids, which a new thread does not take over from an ended one.)
    const pid_t first = forms::OffThread([] { return gettid(); });
    EXPECT_NE(first, gettid());
    EXPECT_EQ(forms::OffThread([] { return gettid(); }), first);
    // The events keep running meanwhile: a timer fires before the job, which waits for it,
    // ends.
    std::atomic<bool> fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    const bool seen = forms::OffThread([&] {
        for (int i = 0; i < 10000 && !fired; ++i)
            QThread::msleep(1);
        return bool(fired);
    });
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace flow_test
