#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"
#include "platform/forms/control.h"
#include "platform/forms/drops.h"
#include "platform/forms/picture_bytes.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"

class QPoint;

namespace forms {

// A child window that can hold a picture, be drawn on and contain other controls. Its
// place and size are those of its outer rectangle in its container, border included.
//
// With auto-redraw on, it keeps a persistent bitmap of its inner size that its device
// context draws into and that it is repainted from; the bitmap lives, and can be read,
// also while the box is out of sight. While a picture is assigned, the picture itself is
// what the device context draws from and what the box shows.
class PictureBox : public Control {
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;
    // The box whose widget `widget` is, or null.
    static const PictureBox* Of(const QWidget* widget);

    // Places the box in whole pixels; the persistent bitmap follows the inner size.
    core::Status Place(int left, int top, int width, int height);
    // Sizes the box in one step where it stands.
    core::Status SetSize(int width, int height) { return Resize(width, height); }

    // Place and size as single-precision pixels. A value set is made whole by round-half-
    // even; the value read back is that whole value. A size that leaves the persistent
    // bitmap no pixel or one past the limits is refused and nothing changes.
    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    core::Status SetLeft(float left);
    core::Status SetTop(float top);

    int InnerWidth() const;
    int InnerHeight() const;

    // A 2-pixel sunken border on every side, or none.
    void SetBorder(bool border);
    bool HasBorder() const { return border_; }
    // Where the inside of the border begins: the places of the controls that the box
    // contains are measured from this point.
    QPoint ClientOrigin() const;

    void SetBackColor(gdi::Pixel colour);
    gdi::Pixel BackColor() const { return back_colour_; }
    // What a bitmap with transparency is shown over (the background colour until set); its
    // pixels keep their alpha.
    void SetMatte(gdi::Pixel colour);

    // Turns the persistent bitmap on (allocated at the inner size and cleared) or off.
    core::Status SetAutoRedraw(bool on);

    // With auto-size on, assigning a picture makes the inner area the picture's size.
    void SetAutoSize(bool on) { auto_size_ = on; }

    // The device context of the persistent bitmap, or of the assigned picture, in which
    // case its logical size is the picture's size even where its pixels are fewer. Null
    // when the box has neither.
    gdi::HDC hDC();
    // Fills the persistent bitmap with the background colour and repaints.
    void Cls();
    // How many of the screen's pixels one of the box's pixels takes (above 1 on a dense
    // screen). Read on the window's thread.
    double ScreenDensity() const;
    // At a `density` above 1, draws the `source_width` × `source_height` rectangle of
    // `source` once more, in HALFTONE, at the screen's own pixels of the whole inner area,
    // which the box then shows in place of its persistent bitmap; the persistent bitmap,
    // all that is read back, stays as it was drawn. Until the next Cls or change of size.
    void DrawForScreen(gdi::HDC source, int source_width, int source_height, double density);
    // Makes `drawing` the persistent bitmap, the box taking its size: as if the box had
    // been sized to it, cleared and drawn into. Refused without auto-redraw or while a
    // picture is assigned, and the box stays as it was.
    core::Status TakeDrawing(gdi::Bitmap drawing);
    // Repaints the box from its persistent bitmap or picture.
    void Refresh();
    // The handle of what the device context draws into: the persistent bitmap, or the
    // assigned picture; null when there is neither.
    gdi::HBITMAP Image() const;

    // Shows `pixels`, which stay their owner's, as the box's picture of `width` × `height`:
    // the pixels may be fewer, at a reduced scale, and are drawn over the whole of it. With
    // auto-size on, the box resizes to it; a size it cannot take is refused and the box
    // keeps what it had.
    core::Status ShowPicture(gdi::Bitmap& pixels, int width, int height);
    // The owner has replaced the pixels shown, for the same picture: they are drawn from
    // anew. Also off the window's thread, while the box is lent.
    void PicturePixelsChanged();
    // The owner lets go of the pixels shown; the box shows its background.
    void ForgetPicture();
    // The handle of the assigned picture, or null.
    gdi::HBITMAP Picture() const;
    // The assigned picture's own size, or 0 × 0.
    int PictureWidth() const { return picture_ ? picture_width_ : 0; }
    int PictureHeight() const { return picture_ ? picture_height_ : 0; }

    // While lent to a job that draws into it off the window's thread (forms::RunOffThread),
    // the box paints only its background; it repaints when it is given back.
    void SetLent(bool lent);

    // Accepts dropped files; without a handler, a drop is taken and ignored.
    void SetAcceptsDrops(bool on);
    DropHandler on_drop;
    ResultDropHandler on_result_drop;
    // While files are dragged over the box (or over what it holds, which says so), its
    // background shows `colour`, its own background colour staying as it is.
    void SetDragHighlight(gdi::Pixel colour) { drag_highlight_ = colour; }
    void SetDraggedOver(bool over);
    bool DraggedOver() const { return dragged_over_; }
    // Any mouse button pressed over the box's own area (not over a child that takes it),
    // or Space or Enter while the box has the focus, which acts as a press.
    std::function<void()> on_mouse_down;
    // Names the file a drag that starts on the box carries out (empty: none), asked once
    // the pointer has moved the desktop's start-drag distance with the left button down,
    // so that a click stays a click.
    std::function<std::string()> drag_file;
    // How that file is read for the program it is dropped on.
    PictureBytes drag_bytes;

private:
    class Widget;  // what Qt paints and sends the box's events to
    Widget& Surface() const;
    int BorderWidth() const;
    core::Status Resize(int width, int height);
    core::Status MakePersistent(int inner_width, int inner_height);
    void SelectDrawingTarget();
    // Asks for a repaint; off the window's thread nothing, as the box is lent then.
    void Changed();

    bool border_ = false;
    bool auto_redraw_ = false;
    bool auto_size_ = false;
    gdi::Pixel back_colour_ = gdi::Rgb(255, 255, 255);
    std::optional<gdi::Pixel> matte_;
    std::optional<gdi::Bitmap> persistent_;
    // The persistent bitmap's drawing at the screen's own pixels, with its density.
    std::optional<gdi::Bitmap> for_screen_;
    double for_screen_density_ = 1.0;
    // The picture shown, its owner's, and its own size.
    gdi::Bitmap* picture_ = nullptr;
    int picture_width_ = 0;
    int picture_height_ = 0;
    gdi::DeviceContext dc_;
    std::atomic<bool> lent_ = false;
    std::optional<gdi::Pixel> drag_highlight_;
    bool dragged_over_ = false;
};

}  // namespace forms
