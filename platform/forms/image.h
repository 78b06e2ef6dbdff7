#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string_view>

namespace forms {

// A picture shown at its own size, which the control takes, and clicked like a button:
// the click comes when the left button is released over the control after a press on it,
// or with Space or Enter while it has the keyboard focus, which a dotted frame shows. The
// arrow keys move the focus to the previous or next image of the same container.
class Image : public QWidget {
public:
    explicit Image(QWidget* parent = nullptr);

    void SetPicture(QImage picture);
    // The picture read from `file`, and for screens of twice the density or more the same
    // drawing at twice its pixels from `file_2x` (none: the picture is scaled). A file that
    // cannot be read gives no picture.
    void SetPictureFiles(std::string_view file, std::string_view file_2x = {});
    const QImage& picture() const { return picture_; }

    std::function<void()> on_click;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage picture_;
    QImage picture_2x_;
    bool pressed_ = false;
};

}  // namespace forms
