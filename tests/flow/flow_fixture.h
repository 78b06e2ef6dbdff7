#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/environment.h"
#include "platform/forms/message_box.h"
#include "tests/forms/test_support.h"
#include "window/form1.h"

namespace flow_test {

namespace fs = std::filesystem;

// 14:03:20 on 4 May 2008, whose auto-name is 50600.
inline constexpr float kStartTime = 14 * 3600 + 3 * 60 + 20;

// A clock the test moves by hand; `on_date` sees each reading of the date by its number,
// so a test can change the disk between two steps of the save command.
class TestEnvironment final : public forms::Environment {
public:
    std::string ProgramFolder() const override { return program_folder; }
    std::string DateText() const override {
        ++date_readings;
        if (on_date)
            on_date(date_readings);
        return date;
    }
    // Each reading moves the clock on by `tick` seconds.
    float TimeOfDay() const override {
        const float now = time;
        time += tick;
        return now;
    }
    // The test's own picture folder; empty: the desktop's, found as the program finds it.
    std::string PicturesFolder() const override {
        return pictures_folder.empty() ? forms::Environment::PicturesFolder() : pictures_folder;
    }

    std::string program_folder;
    std::string pictures_folder;
    std::string date = "04.05.2008";
    mutable float time = kStartTime;
    float tick = 0;
    std::function<void(int)> on_date;
    mutable int date_readings = 0;
};

// The colour of the test pictures' edges and of their inside.
inline const QColor kEdge(255, 128, 0);
inline const QColor kInside(60, 90, 160);

// Every regular file under a folder, by relative path, with its bytes.
using Listing = std::map<std::string, std::string>;
Listing ListFiles(const fs::path& folder);
std::string ReadBytes(const fs::path& file);

// A picture decoded by Qt, not by our decoders, with the format Qt found in its content.
struct QtRead {
    QImage image;
    std::string format;
};
QtRead ReadWithQt(const fs::path& file);

// The window started in a temporary program folder that is also the current folder, with
// input pictures in a folder of their own and message boxes recorded.
// The twelve colours after a complete drop on target `marked`: light green, that one light
// red; -1 for none, as at start-up.
std::vector<gdi::Pixel> ColoursMarking(int marked);

class FlowTest : public testing::Test {
protected:
    FlowTest();
    ~FlowTest() override;

    window::Form1& Form();
    // Writes a `width` × `height` picture (a 16-pixel edge of kEdge around kInside) in the
    // input folder with Qt; `format` is a Qt format name.
    fs::path MakePicture(const std::string& name, int width, int height,
                         const char* format = "JPG");
    fs::path MakeFile(const std::string& name, const std::string& bytes);

    // Drags the files onto `target` at `at` (enter, move, drop through the window). True
    // when some control took the drop.
    bool DropFiles(QWidget& target, QPoint at, const std::vector<fs::path>& files);
    bool DropUriList(QWidget& target, QPoint at, const std::string& uri_list);
    // Drops on a free point of PicRaz(i), past its caption.
    bool DropOnTarget(int i, const std::vector<fs::path>& files);
    // Drops on the caption Label4(i).
    bool DropOnCaption(int i, const std::vector<fs::path>& files);
    void Press(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
    void ChooseFormat(int index);
    // The background colours of PicRaz(0) to PicRaz(11).
    std::vector<gdi::Pixel> TargetColours();

    const std::vector<forms::MessageBoxCall>& Boxes() const { return boxes_.calls(); }
    fs::path Dated(const std::string& date = "04.05.2008") const {
        return program_ / ("Pic" + date);
    }

    test_support::AppReady app_;
    fs::path root_;
    fs::path program_;
    fs::path input_;
    fs::path previous_folder_;
    TestEnvironment environment_;
    forms::MessageBoxRecorder boxes_;
    std::unique_ptr<window::Form1> form_;
};

}  // namespace flow_test
