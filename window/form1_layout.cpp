/*
 * Builds the window's controls at fixed positions, styles them and sets the order in which Tab
 * visits them. BuildLayout runs the builders in stacking order, and within each builder a
 * container is put in its parent before anything is placed inside it. The tables at the top hold
 * the places of the size targets and format pictures, indexed like the matching tables in core.
 * Starting values set here, such as the ticked box, the size fields and the hidden panel, are what
 * the event handlers and the save code later read or change. SetTabOrder is separate from
 * BuildLayout and names the controls explicitly.
 */
#include <string_view>

#include "core/tables.h"
#include "platform/forms/placing.h"
#include "window/colours.h"
#include "window/form1.h"
#include "window/pictures.h"

namespace window {

namespace {

// One size target: its box in the window, then its caption's offset inside that box. The left edge
// is shared, so it is not stored. A row missing from the table would still compile, as a box of
// zero size.
struct TargetPlace {
    int top;
    int width;
    int height;
    int caption_left;
    int caption_top;
};

// From the top of the window down, the staircase of light-green bars: PicRaz(11) is the
// narrowest, PicRaz(0) the custom target at the bottom.
constexpr std::array<TargetPlace, core::kTargetCount> kTargets = {{
    {310, 304, 48, 6, 2},  // 0
    {270, 262, 38, 6, 2},  // 1
    {244, 222, 24, 6, 4},  // 2
    {218, 195, 24, 6, 4},  // 3
    {192, 169, 24, 6, 4},  // 4
    {166, 152, 24, 6, 4},  // 5
    {140, 133, 24, 6, 4},  // 6
    {114, 116, 24, 6, 4},  // 7
    {88, 99, 24, 6, 4},    // 8
    {62, 83, 24, 6, 4},    // 9
    {36, 69, 24, 6, 4},    // 10
    {10, 57, 24, 6, 4},    // 11
}};
constexpr int kTargetLeft = 12;

struct ImagePlace {
    int image_left;
    int image_top;
    int shape_left;
};
// Positions inside Frame1, one row per output format, in the order of core::OutputFormats, because
// Image2_Click uses the same index for both. Frames are 63 wide, so the first spans 4 to 67 and
// the next starts at 70; the last ends at 331, just short of the hint at 338.
constexpr std::array<ImagePlace, core::kFormatCount> kFormatButtons = {{
    {4, 6, 4},
    {72, 6, 70},
    {134, 6, 136},
    {204, 4, 202},
    {268, 4, 268},
}};

// The labels' texts break their lines with "\n"; the doubled spaces are the wording's own.
constexpr std::string_view kInstruction0 = "Тащите выбранный рисунок на нужный  вам  размер.";
// Quotes the check box's caption and says it is ticked by default, so it has to change together
// with kAutoSaveCaption and the starting value of Check1.
constexpr std::string_view kInstruction1 =
    "Отпустите и дело  сделано, при поставленной по умолчанию галочке \n\"При перетаскивании "
    "рисунка называть  и сохранять его   автоматически \"!!!";
constexpr std::string_view kInstruction2 =
    "В противном случае не забывайте нажимать кнопку (Сохранить)";
constexpr std::string_view kFormatHint =
    "Выберите формат рисунка для конвертирования. \nРекомендованный формат  . JPG\n";
constexpr std::string_view kAutoSaveCaption =
    "При перетаскивании рисунка называть  и сохранять его автоматически.";

// A template because labels go into different kinds of container: the client area, a picture box
// or the frame. Left and top count from that container.
template <class Container>
void PlaceLabel(forms::Label& label, Container& parent, int left, int top, int width, int height,
                const forms::Font& font, std::string_view caption, bool fits_text) {
    forms::Place(label, parent, left, top, width, height);
    label.SetFont(font);
    label.SetFitsText(fits_text);
    label.SetCaption(caption);
}

}  // namespace

void Form1::BuildLayout() {
    SetIcon(kIconFiles);
    SetBackColor(colours::kNavy);
    // Windowless controls first: the later sibling lies on top, and labels and shapes lie
    // beneath the child windows of their container.
    BuildInstructions();
    BuildTargets();
    BuildPreviewAndSavePanel();
    BuildFormatStrip();
    BuildWorkSurfaces();
}

// The labels start further right the lower they stand, at 124, 150 and 176, since the staircase of
// targets beside them widens downwards.
void Form1::BuildInstructions() {
    auto& form = client();
    forms::Place(Shape1, form, 6, 8, 333, 359);
    Shape1.SetBorderColor(colours::kYellow);
    Shape1.SetBorderWidth(3);

    PlaceLabel(Label1[0], form, 124, 12, 195, 41, forms::kCaptionRegular, kInstruction0, false);
    PlaceLabel(Label1[1], form, 150, 44, 183, 113, forms::kCaptionRegular, kInstruction1, false);
    PlaceLabel(Label1[2], form, 176, 156, 161, 55, forms::kCaptionRegular, kInstruction2, false);
    Label1[2].SetAlignment(forms::Alignment::Center);
    for (forms::Label& label : Label1)
        label.SetForeColor(colours::kWhite);
}

void Form1::BuildTargets() {
    auto& form = client();
    for (int i = 0; i < core::kTargetCount; ++i) {
        const TargetPlace& place = kTargets[std::size_t(i)];
        forms::PictureBox& box = PicRaz[std::size_t(i)];
        forms::PutIn(box, form);
        box.SetBorder(true);
        box.SetBackColor(colours::kLightGreen);
        (void)box.Place(kTargetLeft, place.top, place.width, place.height);
        box.SetAcceptsDrops(true);
        forms::SetTabStop(box, true);
        forms::Label& caption = Label4[std::size_t(i)];
        const std::string_view text = core::DropTargets[std::size_t(i)].caption;
        // Target 1 has a caption given a fixed area of 246 by 32 and centred in it, while the
        // other captions fit their own text.
        if (i == 1) {
            PlaceLabel(caption, box, place.caption_left, place.caption_top, 246, 32,
                       forms::kCaptionBold, text, false);
            caption.SetAlignment(forms::Alignment::Center);
        } else {
            PlaceLabel(caption, box, place.caption_left, place.caption_top, 64, 16,
                       forms::kCaptionBold, text, true);
        }
        // A caption covers part of its box, so it has to accept drops too; Label4_OLEDragDrop
        // passes them on to the box with the same index.
        caption.SetAcceptsDrops(true);
    }
    // The caption of the custom target is centred in its box.
    forms::CentreAcross(Label4[0], 2);

    // The width and height labels and fields are children of the custom target's box, so they can
    // only be placed once the loop above has put that box in the form.
    PlaceLabel(Label7[0], PicRaz[0], 12, 24, 67, 16, forms::kCaptionBold, "Ширина -", true);
    PlaceLabel(Label7[1], PicRaz[0], 176, 24, 64, 16, forms::kCaptionBold, "Высота -", true);
    for (forms::Label& label : Label7)
        label.SetAcceptsDrops(true);
    for (int i = 0; i < 2; ++i) {
        forms::TextBox& size = Text2[std::size_t(i)];
        // Each field starts just past its label: the width label ends at 12 + 67 = 79 and its
        // field begins at 82; the height label ends at 240 and its field begins at 244.
        forms::Place(size, PicRaz[0], i == 0 ? 82 : 244, 24, 40, 19);
        size.SetFont(forms::kFieldBold);
        size.SetCentered(true);
        size.SetText("100");
    }
}

void Form1::BuildPreviewAndSavePanel() {
    auto& form = client();
    forms::PutIn(picMove, form);
    picMove.SetBackColor(colours::kNavy);
    picMove.SetMatte(colours::kWhite);
    (void)picMove.Place(360, 12, 240, 180);
    (void)picMove.SetAutoRedraw(true);
    picMove.SetAutoSize(true);
    picMove.SetAcceptsDrops(true);
    // The preview takes no keys, so Tab passes it by and it never shows the focus.
    forms::SetTabStop(picMove, false);

    forms::PutIn(Picture2, form);
    Picture2.SetBorder(true);
    Picture2.SetBackColor(colours::kLightRed);
    (void)Picture2.Place(356, 252, 243, 57);
    forms::SetTabStop(Picture2, false);  // a panel: its button and field take the keys
    PlaceLabel(Label2, Picture2, 36, 4, 174, 16, forms::kCaptionBold, "Сохранить под именем.",
               true);
    Label2.SetForeColor(colours::kWhite);
    forms::Place(Command1, Picture2, 2, 28, 107, 23);
    Command1.SetFont(forms::kCaptionBold);
    Command1.SetCaption("Сохранить-->");
    forms::Place(Text1, Picture2, 114, 28, 120, 22);
    Text1.SetText("Я");
    // Hidden to match the box ticked below; Check1_Click shows the panel when the tick is removed.
    // Text1 matters even while hidden, because SaveCommand takes the file name from it in both
    // modes.
    forms::SetVisible(Picture2, false);

    forms::PutIn(Check1, form);
    Check1.Place(356, 316, 243, 51);
    Check1.SetBackColor(colours::kLightGreen);
    Check1.SetFont(forms::kCaptionRegular);
    Check1.SetCaption(kAutoSaveCaption);
    Check1.SetValue(1);
}

void Form1::BuildFormatStrip() {
    forms::Place(Frame1, client(), 6, 376, 595, 65);
    Frame1.SetBackColor(colours::kCyan);
    // Images first, then their frames over their edges, then the hint on top.
    for (int i = 0; i < core::kFormatCount; ++i) {
        const ImagePlace& place = kFormatButtons[std::size_t(i)];
        forms::Image& image = Image2[std::size_t(i)];
        forms::PlaceAt(image, Frame1, place.image_left, place.image_top);
        image.SetPictureFiles(FormatPictureFile(i, 1), FormatPictureFile(i, 2));
    }
    for (int i = 0; i < core::kFormatCount; ++i) {
        forms::Shape& frame = Shape9[std::size_t(i)];
        forms::Place(frame, Frame1, kFormatButtons[std::size_t(i)].shape_left, 4, 63, 57);
        frame.SetBorderColor(colours::kRed);
        frame.SetBorderWidth(4);
    }
    PlaceLabel(Label8, Frame1, 338, 10, 259, 47, forms::kCaptionBold, kFormatHint, false);
    Label8.SetAlignment(forms::Alignment::Center);
}

void Form1::BuildWorkSurfaces() {
    // The two work surfaces lie below the client area's bottom edge, out of sight, and
    // take no focus.
    auto& form = client();
    // Holds the picture that was loaded: FormatFoto stretches from this surface, and a target that
    // keeps the size writes its picture directly.
    forms::PutIn(Picture1, form);
    Picture1.SetBorder(true);
    Picture1.SetBackColor(colours::kLightCyan);
    (void)Picture1.Place(34, 512, 97, 30);
    (void)Picture1.SetAutoRedraw(true);
    Picture1.SetAutoSize(true);
    Picture1.SetAcceptsDrops(true);

    // The canvas for resampled output. The size given here is only a start, as FormatFoto sizes
    // the canvas for each result. A re-save on the custom target writes whatever the last
    // resampling left on it.
    forms::PutIn(picBack, form);
    picBack.SetBackColor(colours::kBlue);
    (void)picBack.Place(170, 512, 82, 30);
    (void)picBack.SetAutoRedraw(true);
}

void Form1::SetTabOrder() {
    forms::TabOrder order;
    order.Then(picMove).Then(Check1.box()).Then(Picture2).Then(Command1).Then(Text1);
    // PicRaz(0) ends the list so that Tab goes from the custom target straight into its width and
    // height fields; PicRaz(11) follows them. The indices are written out, so a new target needs
    // its own entry here.
    for (int i : {3, 4, 5, 6, 7, 8, 9, 10, 2, 1, 0})
        order.Then(PicRaz[std::size_t(i)]);
    order.Then(Text2[0]).Then(Text2[1]).Then(PicRaz[11]);
    // The format pictures come last.
    for (forms::Image& format : Image2)
        order.Then(format);
    order.Apply();
}

}  // namespace window
