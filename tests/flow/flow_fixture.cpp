/*
 * Drives a real window::Form1 inside a throwaway folder tree and reads what it wrote back from
 * disk. The constructor builds the tree and makes the program folder current; Form() creates the
 * window on first use, so a test can still adjust environment_ before that. The drop helpers end
 * in DropUriList, which sends Qt drag events and waits for the queued work, whereas Press returns
 * without waiting.
 */
#include "tests/flow/flow_fixture.h"

#include <unistd.h>

#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QUrl>
#include <fstream>
#include <iterator>
#include <sstream>

#include "window/colours.h"

namespace flow_test {

// The folder must exist, or the iterator throws. Empty sub-folders leave no entry, so comparing
// two listings does not notice them.
Listing ListFiles(const fs::path& folder) {
    Listing files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
    }
    return files;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

QtRead ReadWithQt(const fs::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    // Size and pixels are wanted as stored, not turned by an orientation tag.
    reader.setAutoTransform(false);
    QtRead read;
    // Asked before read(), because once the image is consumed the reader may find no format any
    // more.
    read.format = reader.format().toStdString();
    read.image = reader.read();
    return read;
}

FlowTest::FlowTest() {
    root_ =
        fs::temp_directory_path() / ("uzh-flow-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    program_ = root_ / "program";
    input_ = root_ / "input";
    // A run that died may have left this folder behind, and process ids come round again.
    fs::remove_all(root_);
    fs::create_directories(program_);
    fs::create_directories(input_);
    environment_.program_folder = program_.string();
    environment_.pictures_folder = (root_ / "home" / "Pictures").string();
    // Started from a file manager, the program runs in its own folder.
    previous_folder_ = fs::current_path();
    fs::current_path(program_);
}

FlowTest::~FlowTest() {
    form_.reset();
    // Leaving the tree before deleting it matters: the next fixture asks for the current folder,
    // which fails if that folder is gone.
    fs::current_path(previous_folder_);
    fs::remove_all(root_);
}

window::Form1& FlowTest::Form() {
    if (!form_) {
        form_ = std::make_unique<window::Form1>(environment_);
        form_->Form_Load();
    }
    return *form_;
}

fs::path FlowTest::MakePicture(const std::string& name, int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kEdge);
    QPainter painter(&image);
    // A 64 × 48 picture gets a 32 × 16 inside; both sides must exceed 32 to have one.
    painter.fillRect(16, 16, width - 32, height - 32, kInside);
    painter.end();
    const fs::path path = input_ / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
    return path;
}

fs::path FlowTest::MakeFile(const std::string& name, const std::string& bytes) {
    const fs::path path = input_ / name;
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

bool FlowTest::DropUriList(QWidget& target, QPoint at, const std::string& uri_list) {
    QMimeData data;
    test_support::UriList(uri_list, data);
    QWidget* top = target.window();
    // Forces the native window into being; without it windowHandle() could be null.
    top->winId();
    QWindow* handle = top->windowHandle();
    const QPoint point = target.mapTo(top, at);
    // Qt picks the receiving widget during enter and move, so a drop sent alone would reach no
    // control.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    // The drop event only queues the drop; it runs after it.
    Form().WaitUntilIdle();
    return drop.isAccepted();
}

bool FlowTest::DropFiles(QWidget& target, QPoint at, const std::vector<fs::path>& files) {
    QList<QUrl> urls;
    for (const fs::path& file : files)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    // QMimeData does the encoding, so spaces and Cyrillic letters arrive percent-encoded, as in a
    // real URI list.
    QMimeData encoded;
    encoded.setUrls(urls);
    return DropUriList(target, at, encoded.data("text/uri-list").toStdString());
}

bool FlowTest::DropOnTarget(int i, const std::vector<fs::path>& files) {
    forms::PictureBox& box = Form().PicRaz[std::size_t(i)];
    return DropFiles(box, QPoint(box.widget().width() - 4, box.widget().height() - 4), files);
}

bool FlowTest::DropOnCaption(int i, const std::vector<fs::path>& files) {
    return DropFiles(Form().Label4[std::size_t(i)], QPoint(3, 3), files);
}

void FlowTest::Press(QWidget& widget, QPoint at, Qt::MouseButton button) {
    QTest::mousePress(&widget, button, Qt::NoModifier, at);
    QTest::mouseRelease(&widget, button, Qt::NoModifier, at);
}

// Index 0 is BMP, 1 GIF, 2 JPG and 3 PNG.
void FlowTest::ChooseFormat(int index) {
    QTest::mouseClick(&Form().Image2[std::size_t(index)].widget(), Qt::LeftButton);
}

std::vector<gdi::Pixel> FlowTest::TargetColours() {
    std::vector<gdi::Pixel> colours;
    for (const forms::PictureBox& box : Form().PicRaz)
        colours.push_back(box.BackColor());
    return colours;
}

std::vector<gdi::Pixel> ColoursMarking(int marked) {
    std::vector<gdi::Pixel> colours(core::kTargetCount, window::colours::kLightGreen);
    // There is no upper check: `marked` must stay below kTargetCount.
    if (marked >= 0)
        colours[std::size_t(marked)] = window::colours::kLightRed;
    return colours;
}

}  // namespace flow_test
