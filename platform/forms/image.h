#pragma once

#include <functional>
#include <string_view>

#include "platform/forms/control.h"

class QImage;

namespace forms {

// A picture shown at its own size, which the control takes, and clicked like a button:
// the click comes when the left button is released over the control after a press on it,
// or with Space or Enter while it has the keyboard focus, which a dotted frame shows. The
// arrow keys move the focus to the previous or next image of the same container.
class Image : public Control {
public:
    explicit Image(QWidget* parent = nullptr);
    ~Image() override;

    void SetPicture(QImage picture);
    // The picture read from `file`, and for screens of twice the density or more the same
    // drawing at twice its pixels from `file_2x` (none: the picture is scaled). A file that
    // cannot be read gives no picture.
    void SetPictureFiles(std::string_view file, std::string_view file_2x = {});
    const QImage& picture() const;

    std::function<void()> on_click;

private:
    class Widget;  // what Qt paints and sends the image's events to, with its pictures
    Widget& Shown() const;
};

}  // namespace forms
