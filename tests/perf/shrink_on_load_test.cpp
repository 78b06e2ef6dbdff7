// Pictures decoded at a reduced scale on a drop must give the outputs a full decode gives:
// the same sizes, pixels close to the exact area average of the full picture, and the full
// picture itself wherever a use needs more than the reduced copy holds.
#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/fitting.h"
#include "core/shrink_on_load.h"
#include "platform/codecs/codecs.h"
#include "platform/gdi/device_context.h"
#include "tests/flow/flow_fixture.h"
#include "window/colours.h"
#include "window/flow.h"
#include "window/held_picture.h"

namespace flow_test {
namespace {

// The output of the full-decode path: the whole picture decoded, the canvas fitted by the
// picture's own size and the area-average stretch of the whole picture into it.
struct Reference {
    codecs::Picture full;
    gdi::Bitmap canvas;
};

codecs::Picture DecodeFull(const fs::path& file) {
    codecs::DecodeOptions options;
    options.background = window::colours::kLightCyan;
    core::Result<codecs::Picture> picture = codecs::DecodeFile(file.string(), options);
    EXPECT_TRUE(picture.ok()) << (picture ? "" : picture.reason());
    return std::move(picture.value());
}

Reference FullDecodeOutput(const fs::path& file, int W, int H) {
    codecs::Picture full = DecodeFull(file);
    forms::PictureBox holder;
    holder.SetBorder(true);
    holder.SetAutoSize(true);
    window::HeldPicture held(holder);
    EXPECT_TRUE(held.Hold(DecodeFull(file)).ok());
    const core::Result<core::Box> fit = window::flow::CanvasFit(held, W, H);
    EXPECT_TRUE(fit.ok());
    auto canvas = gdi::Bitmap::Create(fit->width, fit->height);
    EXPECT_TRUE(canvas.ok());
    gdi::DeviceContext dc(&canvas.value());
    dc.set_stretch_mode(gdi::HALFTONE);
    EXPECT_TRUE(gdi::StretchBlt(&dc, 0, 0, fit->width, fit->height, holder.hDC(), 0, 0, full.width,
                                full.height, gdi::SRCCOPY));
    return {std::move(full), std::move(canvas.value())};
}

// Peak signal to noise over the three channels; infinity for equal pictures.
double Psnr(const QImage& written, gdi::ConstBitmapView expected) {
    EXPECT_EQ(written.size(), QSize(expected.width, expected.height));
    if (written.size() != QSize(expected.width, expected.height))
        return 0;
    double squares = 0;
    for (int y = 0; y < expected.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(written.constScanLine(y));
        for (int x = 0; x < expected.width; ++x) {
            const gdi::Pixel p = expected.row(y)[x];
            for (const int d : {qRed(line[x]) - gdi::RedOf(p), qGreen(line[x]) - gdi::GreenOf(p),
                                qBlue(line[x]) - gdi::BlueOf(p)})
                squares += double(d) * d;
        }
    }
    if (squares == 0)
        return std::numeric_limits<double>::infinity();
    const double mean = squares / (3.0 * expected.width * expected.height);
    return 10 * std::log10(255.0 * 255.0 / mean);
}

// A written BMP read by Qt, not by our decoders.
QImage ReadOutput(const fs::path& file) {
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

class ShrinkOnLoadTest : public FlowTest {
protected:
    ShrinkOnLoadTest() { ChooseFormat(0); }  // BMP: the file is exactly the canvas

    // Soft colour fields with fine detail and grain, as in a photo, written by Qt's JPEG
    // writer; `orientation` (stored pixels as they are, the tag says how to turn them) goes
    // into an EXIF block when not 1.
    fs::path MakePhoto(const std::string& name, int width, int height, int orientation = 1) {
        QImage image(width, height, QImage::Format_RGB32);
        std::uint32_t noise = 99;
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const double u = double(x) / width, v = double(y) / height;
                noise = noise * 1664525u + 1013904223u;
                const int grain = int(noise >> 28) - 8;
                const int stripes = ((x / 3 + y / 5) % 7) * 4;  // detail a shrink averages out
                line[x] =
                    qRgb(std::clamp(int(120 + 90 * std::sin(7.1 * u + 2.3 * v)) + grain, 0, 255),
                         std::clamp(int(110 + 70 * std::cos(5.3 * v - 3.7 * u)) + stripes, 0, 255),
                         std::clamp(int(100 + 80 * std::sin(4.9 * (u + v))) - grain, 0, 255));
            }
        }
        const fs::path path = input_ / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "JPG", 90));
        if (orientation != 1) {
            const std::string tag =
                "exiftool -q -overwrite_original -n -Orientation=" + std::to_string(orientation) +
                " '" + path.string() + "'";
            EXPECT_EQ(std::system(tag.c_str()), 0) << tag;
        }
        return path;
    }

    void NextSecond() { environment_.time += 1; }
};

// The held pixels' side along the side the picture fills.
int HeldSide(const forms::PictureBox& holder) {
    gdi::ConstBitmapView held;
    EXPECT_TRUE(gdi::LookupBitmap(holder.Picture(), &held));
    return holder.PictureWidth() > holder.PictureHeight() ? held.width : held.height;
}

// Each output format keeps its own margin. An exactly written one (BMP) comes within each
// case's bound of the exact area average of the full picture: with its margin of two it
// gives 0.7 to 1 dB above the bound, with a margin of one 1 to 3 dB below it where the box
// decides the scale (the smallest boxes leave it to the preview). A JPEG comes within 1 dB
// of what an encode of that exact average gives, holding pixels of about the box's size.
TEST_F(ShrinkOnLoadTest, DropsOnBoxesGiveTheFullDecodeSizesAndNearlyItsPixels) {
    struct Case {
        const char* name;
        int width, height;  // upright
        int target;         // 0: the custom box 500 × 400
        double exact_psnr;  // the least PSNR of the exactly written output
        int orientation = 1;
    };
    const std::vector<Case> cases = {
        {"landscape", 3200, 2400, 4, 51.5}, {"three-two", 4000, 2667, 4, 50.5},
        {"portrait", 2400, 3200, 4, 52.7},  {"odd-sides", 3001, 2001, 7, 42.7},
        {"tiny-box", 3200, 2400, 11, 57.0}, {"preview-box", 3200, 2400, 8, 54.2},
        {"custom", 3200, 2400, 0, 53.9},    {"turned-portrait", 2400, 3200, 4, 52.7, 6},
    };
    const int custom_width = 500, custom_height = 400;
    struct Output {
        int format_index;
        const char* ext;
    };
    for (const Output output : {Output{0, ".BMP"}, Output{2, ".JPG"}}) {
        SCOPED_TRACE(output.ext);
        ChooseFormat(output.format_index);
        const bool lossy = output.format_index == 2;
        double worst = std::numeric_limits<double>::infinity();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            NextSecond();
            const bool turned = c.orientation >= 5;
            const fs::path photo =
                MakePhoto(std::string(c.name) + ".jpg", turned ? c.height : c.width,
                          turned ? c.width : c.height, c.orientation);
            if (c.target == 0) {
                Form().Text2[0].SetText(std::to_string(custom_width));
                Form().Text2[1].SetText(std::to_string(custom_height));
            }
            ASSERT_TRUE(DropOnTarget(c.target, {photo}));
            // The drop took the fast path: the holder keeps the picture's size, not its
            // pixels.
            EXPECT_FALSE(Form().held_picture.HoldsFullPixels());
            EXPECT_EQ(Form().Picture1.PictureWidth(), c.width);
            EXPECT_EQ(Form().Picture1.PictureHeight(), c.height);

            const core::DropTarget& row = core::DropTargets[std::size_t(c.target)];
            const int W = c.target == 0 ? custom_width : row.box.width;
            const int H = c.target == 0 ? custom_height : row.box.height;
            const Reference reference = FullDecodeOutput(photo, W, H);
            const QImage written = ReadOutput(Dated() / (Form().Text1.Text() + output.ext));
            const double psnr = Psnr(written, reference.canvas.view());
            // Reduced by halves, the held side is under twice what its margin asks, but at
            // the smallest scale.
            const int preview = core::shrink::kPreviewMargin;
            const int side = c.width > c.height ? std::max(W, preview * core::kPreviewAreaWidth)
                                                : std::max(H, preview * core::kPreviewAreaHeight);
            const int full_side = std::max(c.width, c.height);
            const int margin = lossy ? 1 : 2;
            if (HeldSide(Form().Picture1) != (full_side + 7) / 8) {
                EXPECT_LT(HeldSide(Form().Picture1), 2 * margin * side);
            }
            if (lossy) {
                auto encoded =
                    codecs::EncodeToMemory(codecs::Format::Jpeg, reference.canvas.view());
                ASSERT_TRUE(encoded.ok());
                const fs::path exact = MakeFile(std::string(c.name) + "-exact.jpg",
                                                std::string(encoded->begin(), encoded->end()));
                const double best = Psnr(ReadOutput(exact), reference.canvas.view());
                EXPECT_GE(psnr, best - 1.0) << "exact average encoded: " << best << " dB";
                worst = std::min(worst, psnr - best);
            } else {
                EXPECT_GE(psnr, c.exact_psnr);
                worst = std::min(worst, psnr);
            }
        }
        std::printf("%s: worst %s of a reduced-scale output against the full decode: %.2f dB\n",
                    output.ext, lossy ? "loss to the exact average's encode" : "PSNR", worst);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ShrinkOnLoadTest, UsesThatNeedMoreThanTheReducedCopyGetTheFullPicture) {
    const fs::path photo = MakePhoto("photo.jpg", 3200, 2400);
    ASSERT_TRUE(DropOnTarget(11, {photo}));
    ASSERT_FALSE(Form().held_picture.HoldsFullPixels());

    // A larger box than the drop's is drawn from the full decode, exactly.
    Press(Form().PicRaz[2], QPoint(Form().PicRaz[2].widget().width() - 4, 4));
    const Reference large = FullDecodeOutput(photo, 1280, 960);
    EXPECT_EQ(Psnr(ReadOutput(program_ / "50600.BMP"), large.canvas.view()),
              std::numeric_limits<double>::infinity());

    // Keeping the size writes the full picture itself.
    ASSERT_TRUE(DropOnTarget(4, {photo}));  // reduced again, by a new load
    ChooseFormat(3);                        // PNG, lossless, so the press leaves a new file
    Press(Form().PicRaz[1],
          QPoint(Form().PicRaz[1].widget().width() - 4, Form().PicRaz[1].widget().height() - 4));
    // The second drop in the same second took the next free name.
    ASSERT_EQ(Form().Text1.Text(), "50600-2");
    const QImage kept = ReadOutput(program_ / "50600-2.PNG");
    EXPECT_EQ(Psnr(kept, large.full.pixels.view()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ShrinkOnLoadTest, KeepSizeDropsAndSavesWithoutAutoSaveMatchTheFullDecode) {
    const fs::path photo = MakePhoto("photo.jpg", 3200, 2400);
    const Reference reference = FullDecodeOutput(photo, 800, 600);

    ASSERT_TRUE(DropOnTarget(1, {photo}));
    EXPECT_TRUE(Form().held_picture.HoldsFullPixels());
    EXPECT_EQ(Psnr(ReadOutput(Dated() / "50600.BMP"), reference.full.pixels.view()),
              std::numeric_limits<double>::infinity());

    // With auto-save off the drop decodes for its own target, and the button saves that.
    Form().Check1.SetValue(0);
    NextSecond();
    ASSERT_TRUE(DropOnTarget(4, {photo}));
    EXPECT_FALSE(Form().held_picture.HoldsFullPixels());
    Form().Text1.SetText("manual");
    Form().Command1_Click();
    EXPECT_GE(Psnr(ReadOutput(Dated() / "manual.BMP"), reference.canvas.view()), 51.5);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ShrinkOnLoadTest, AFileLoadedEarlierInADropStaysWhole) {
    // Without auto-save, when the last file fails the one before is held, reduced for its
    // target, and keeps its full size for every later use.
    Form().Check1.SetValue(0);
    Form().Check1_Click();
    const fs::path photo = MakePhoto("photo.jpg", 3200, 2400);
    ASSERT_TRUE(DropOnTarget(4, {photo, MakeFile("broken.jpg", "\xFF\xD8\xFF not a picture")}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(Form().held_picture.HoldsFullPixels());
    EXPECT_FALSE(fs::exists(Dated() / "50600.BMP"));

    Form().Text1.SetText("kept");
    Press(Form().PicRaz[1],
          QPoint(Form().PicRaz[1].widget().width() - 4, Form().PicRaz[1].widget().height() - 4));
    EXPECT_EQ(Psnr(ReadOutput(program_ / "kept.BMP"), DecodeFull(photo).pixels.view()),
              std::numeric_limits<double>::infinity());
    Press(Form().PicRaz[4],
          QPoint(Form().PicRaz[4].widget().width() - 4, Form().PicRaz[4].widget().height() - 4));
    EXPECT_GE(
        Psnr(ReadOutput(program_ / "kept.BMP"), FullDecodeOutput(photo, 800, 600).canvas.view()),
        51.5);
}

TEST_F(ShrinkOnLoadTest, TheHeaderTellsTheUprightSizeOfAJpegOnly) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<codecs::PictureSize> size;
    };
    const std::string plain = ReadBytes(MakePhoto("plain.jpg", 320, 200));
    const std::vector<Case> cases = {
        {"plain", plain, codecs::PictureSize{320, 200}},
        {"turned", ReadBytes(MakePhoto("turned.jpg", 320, 200, 6)), codecs::PictureSize{200, 320}},
        {"png", ReadBytes(MakePicture("p.png", 320, 200, "PNG")), std::nullopt},
        {"cut-before-the-frame", plain.substr(0, 12), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
        const std::optional<codecs::PictureSize> size = codecs::ReducibleSize(bytes);
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (size) {
            EXPECT_EQ(size->width, c.size->width);
            EXPECT_EQ(size->height, c.size->height);
        }
    }
}

// The held pixels of one picture while the next decodes: let go when its file gives them
// again, and given back pixel for pixel when the next one fails to load.
TEST_F(ShrinkOnLoadTest, AFailedLoadGivesBackTheHeldPixelsAsTheyWere) {
    const fs::path photo = MakePhoto("photo.jpg", 3200, 2400);
    ASSERT_TRUE(DropOnTarget(4, {photo}));
    ASSERT_FALSE(Form().held_picture.HoldsFullPixels());
    auto pixels_of = [](const forms::PictureBox& holder) {
        gdi::ConstBitmapView held;
        EXPECT_TRUE(gdi::LookupBitmap(holder.Picture(), &held));
        std::vector<gdi::Pixel> all;
        for (int y = 0; y < held.height; ++y)
            all.insert(all.end(), held.row(y), held.row(y) + held.width);
        return std::make_pair(held.width, all);
    };
    const auto before = pixels_of(Form().Picture1);
    ASSERT_EQ(before.first, 1600);  // BMP: twice the box

    NextSecond();
    ASSERT_TRUE(DropOnTarget(4, {MakeFile("broken.jpg", "\xFF\xD8\xFF not a picture")}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(pixels_of(Form().Picture1), before);
    EXPECT_EQ(Form().Picture1.PictureWidth(), 3200);

    // Let go by hand, the pixels stand in as one; restored, they are the same again.
    ASSERT_TRUE(Form().held_picture.ReleaseReducedPixels());
    EXPECT_EQ(pixels_of(Form().Picture1).first, 1);
    EXPECT_EQ(Form().Picture1.PictureWidth(), 3200);
    ASSERT_TRUE(Form().held_picture.RestorePixels().ok());
    EXPECT_EQ(pixels_of(Form().Picture1), before);
    // A picture held at its own size has no file to give it again and keeps its pixels.
    ASSERT_TRUE(DropOnTarget(1, {photo}));
    ASSERT_TRUE(Form().held_picture.HoldsFullPixels());
    EXPECT_FALSE(Form().held_picture.ReleaseReducedPixels());
    EXPECT_EQ(pixels_of(Form().Picture1).first, 3200);
}

TEST(ReducedHolderTest, APictureWithoutItsFileCannotBeMadeFullAndStaysAsItWas) {
    test_support::AppReady app;
    forms::PictureBox holder;
    window::HeldPicture held(holder);
    auto pixels = gdi::Bitmap::Create(50, 40);
    ASSERT_TRUE(pixels.ok());
    pixels->Fill(gdi::Rgb(1, 2, 3));
    ASSERT_TRUE(held.Hold(codecs::Picture{std::move(pixels.value()), 200, 160}).ok());
    EXPECT_TRUE(held.EnsurePixelsFor(25, 20, 2).ok());  // twice the drawing: enough
    EXPECT_FALSE(held.EnsurePixelsFor(100, 80, 2).ok());
    EXPECT_FALSE(held.EnsureFullPixels().ok());
    gdi::ConstBitmapView shown;
    ASSERT_TRUE(gdi::LookupBitmap(holder.Picture(), &shown));
    EXPECT_EQ(shown.width, 50);
    EXPECT_EQ(holder.PictureWidth(), 200);
}

}  // namespace
}  // namespace flow_test
