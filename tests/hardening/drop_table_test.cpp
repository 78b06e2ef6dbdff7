#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/flow/flow_fixture.h"
#include "tests/support/child_test.h"
#include "tests/support/sample_files.h"

namespace hardening {
namespace {

using flow_test::FlowTest;
namespace fs = std::filesystem;

// Each drop runs in a child process of its own, so that a crash, a hang or a large
// allocation shows as that case's result (with its peak memory) and not as the end of the
// whole test program.
constexpr const char* kCaseVariable = "UZH_HARDENING_DROP_CASE";
constexpr unsigned kWatchdogSeconds = 30;  // generous, for sanitizer builds
constexpr long kMb = 1024;                 // VmHWM counts kilobytes

#if defined(__SANITIZE_ADDRESS__)
#define UZH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UZH_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef UZH_ADDRESS_SANITIZER
#define UZH_ADDRESS_SANITIZER 0
#endif
// The memory bounds are the plain build's; AddressSanitizer keeps freed blocks in its
// quarantine and pads every block, so there they are only held to twice as much.
constexpr long kSanitizerMemoryFactor = UZH_ADDRESS_SANITIZER ? 2 : 1;

// What the child saw: the message boxes' texts and the filed picture's size and the colour
// of its pixel (1, 1), when one was filed.
struct DropReport {
    std::vector<std::string> boxes;
    std::optional<QSize> size;
    QColor corner;
};

// The child's side: `case_file` holds, each ended by a NUL, the dropped path, the target's
// index, the address space allowed, a file dropped next, the format's index (0 BMP, 1 GIF,
// 2 JPG, 3 PNG, 4 TIF), "hold" to only load the picture with auto-save off, and the custom
// box's width and height.
class DropChild : public FlowTest {};

TEST_F(DropChild, DISABLED_OneDrop) {
    ::alarm(kWatchdogSeconds);
    const char* case_file = std::getenv(kCaseVariable);
    ASSERT_NE(case_file, nullptr);
    std::ifstream in(case_file, std::ios::binary);
    std::string path, target, limit_mb, then, format, hold, box_width, box_height;
    for (std::string* field :
         {&path, &target, &limit_mb, &then, &format, &hold, &box_width, &box_height})
        std::getline(in, *field, '\0');
    ChooseFormat(std::stoi(format));
    if (hold == "hold") {
        QTest::mouseClick(&Form().Check1.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        ASSERT_EQ(Form().Check1.Value(), 0);
    }
    if (!box_width.empty()) {
        Form().Text2[0].SetText(box_width);
        Form().Text2[1].SetText(box_height);
    }
    if (const long mb = std::stol(limit_mb); mb > 0) {
        // The address space the window already holds, and `mb` more.
        std::ifstream self("/proc/self/status");
        long size_kb = 0;
        for (std::string line; std::getline(self, line);)
            if (line.starts_with("VmSize:"))
                size_kb = std::stol(line.substr(7));
        const rlim_t bytes = rlim_t(size_kb + mb * 1024) * 1024;
        const rlimit limit{bytes, bytes};
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    }
    ASSERT_TRUE(DropOnTarget(std::stoi(target), {fs::path(path)}));
    // The program goes on: a later drop is filed as usual, at its own size.
    if (!then.empty()) {
        ASSERT_TRUE(DropOnTarget(1, {fs::path(then)}));
    }

    std::ofstream out(std::string(case_file) + ".report", std::ios::binary);
    out << Boxes().size() << '\n';
    for (const forms::MessageBoxCall& box : Boxes())
        out << box.text << '\0';
    // VmHWM is this program's own peak: getrusage's maximum would carry the parent's
    // size across the exec.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            out << "peak " << std::stol(line.substr(6)) << '\n';
    static const char* const kEndings[] = {".BMP", ".GIF", ".JPG", ".PNG", ".TIF"};
    const fs::path filed = Dated() / ("50600" + std::string(kEndings[std::stoi(format)]));
    if (fs::exists(filed)) {
        // Read after the peak was taken; the largest outputs are past Qt's default limit.
        QImageReader reader(QString::fromStdString(filed.string()));
        reader.setAllocationLimit(1024);
        const QImage image = reader.read();
        // The PNG keeps any alpha: the colour reported is the pixel as shown over white.
        const QColor straight = image.pixelColor(1, 1);
        const auto over = [a = straight.alpha()](int v) {
            return (a * v + (255 - a) * 255 + 127) / 255;
        };
        const QColor c(over(straight.red()), over(straight.green()), over(straight.blue()));
        out << "filed " << image.width() << ' ' << image.height() << ' ' << c.red() << ' '
            << c.green() << ' ' << c.blue() << '\n';
    }
}

struct ChildEnd {
    bool exited_cleanly = false;
    long peak_kb = 0;
    DropReport report;
};

// How the child is set up beyond the file and the target. PNG by default, so that colours
// come back exact.
struct ChildSetting {
    long limit_mb = 0;
    std::string then;
    int format = 3;
    bool hold = false;  // load only, with auto-save off
    std::optional<QSize> box;
};

ChildEnd DropInAChild(const fs::path& work, const std::string& dropped, int target,
                      const ChildSetting& setting = {}) {
    const fs::path case_file = work / "case";
    {
        std::ofstream out(case_file, std::ios::binary | std::ios::trunc);
        out << dropped << '\0' << target << '\0' << setting.limit_mb << '\0' << setting.then << '\0'
            << setting.format << '\0' << (setting.hold ? "hold" : "") << '\0';
        if (setting.box)
            out << setting.box->width() << '\0' << setting.box->height() << '\0';
    }
    fs::remove(case_file.string() + ".report");
    // The child's own test output would only repeat "PASSED" between the cases.
    ChildEnd end;
    const std::optional<bool> ran = support::RunTestInChild(
        kCaseVariable, case_file.string(), "DropChild.DISABLED_OneDrop", work / "child.log");
    if (!ran)
        return end;
    end.exited_cleanly = *ran;

    std::ifstream in(case_file.string() + ".report", std::ios::binary);
    std::size_t count = 0;
    in >> count;
    in.ignore(1);
    for (std::size_t i = 0; i < count; ++i) {
        std::string text;
        std::getline(in, text, '\0');
        end.report.boxes.push_back(text);
    }
    std::string word;
    if (in >> word >> end.peak_kb && word != "peak")
        end.peak_kb = 0;
    int w = 0, h = 0, r = 0, g = 0, b = 0;
    if (in >> word >> w >> h >> r >> g >> b && word == "filed") {
        end.report.size = QSize(w, h);
        end.report.corner = QColor(r, g, b);
    }
    return end;
}

// The colour of `c` at `alpha` over white, as a JPEG is written and a PNG is shown.
QColor OverWhite(samples::Rgb c, int alpha) {
    const auto over = [alpha](int v) { return (alpha * v + (255 - alpha) * 255 + 127) / 255; };
    return QColor(over(c.r), over(c.g), over(c.b));
}

struct DropCase {
    std::string name;  // the dropped file's name in the input folder
    std::function<bool(const fs::path&)> make;
    int target = 1;
    // Decoded: the filed size and the colour of its pixel (1, 1), within `tolerance`.
    std::optional<QSize> size;
    QColor corner;
    int tolerance = 0;
    // Refused: the start of the one message.
    std::string refusal;
    std::int64_t allocates = 0;  // bytes the case may rightly need beyond a small drop
};

bool Write(const fs::path& path, const samples::Bytes& bytes) {
    return !bytes.empty() && samples::WriteBytes(path, bytes);
}

using Maker = std::function<bool(const fs::path&)>;

DropCase Filed(std::string name, Maker make, int target, QSize size, QColor corner,
               int tolerance = 0, std::int64_t allocates = 0) {
    DropCase c;
    c.name = std::move(name);
    c.make = std::move(make);
    c.target = target;
    c.size = size;
    c.corner = corner;
    c.tolerance = tolerance;
    c.allocates = allocates;
    return c;
}

// Refused with the message that names the file and gives `reason`.
DropCase Refusal(std::string name, Maker make, const std::string& reason) {
    DropCase c;
    c.refusal = "Не удалось открыть рисунок «" + name + "»: " + reason;
    c.name = std::move(name);
    c.make = std::move(make);
    return c;
}

QColor Colour(samples::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

std::string TooLarge(int side) {
    return "Рисунок слишком большой: " + std::to_string(side) + " × " + std::to_string(side) +
           " точек";
}

std::vector<DropCase> Cases(const fs::path& input) {
    const samples::Rgb red{200, 30, 20}, blue{20, 40, 220}, green{30, 180, 60};
    const auto png = [](samples::PngShape shape) {
        return [shape](const fs::path& p) { return Write(p, samples::Png(shape)); };
    };
    const auto bytes = [](std::function<samples::Bytes()> make) {
        return [make](const fs::path& p) { return Write(p, make()); };
    };
    const auto copy_of_plain = [input](const fs::path& p) {
        return fs::copy_file(input / "plain.png", p, fs::copy_options::overwrite_existing);
    };
    using samples::PngKind;
    const QSize plain(40, 30);
    const QColor plain_colour = Colour(green);
    std::vector<DropCase> cases = {
        Filed("plain.png", png({40, 30, PngKind::Rgb8, false, green}), 1, plain, plain_colour),
        Filed("progressive.jpg", bytes([=] { return samples::Jpeg(64, 48, red, true, false); }), 1,
              QSize(64, 48), Colour(red), 10),
        Filed("cmyk.jpg", bytes([=] { return samples::Jpeg(64, 48, red, false, true); }), 1,
              QSize(64, 48), Colour(red), 10),
        Filed("rgba16.png", png({33, 21, PngKind::Rgba16, false, blue, 100}), 1, QSize(33, 21),
              OverWhite(blue, 100), 1),
        // Pixel (1, 1) has the transparent index.
        Filed("palette.png", png({33, 21, PngKind::Palette8, false, blue}), 1, QSize(33, 21),
              QColor(255, 255, 255)),
        Filed("grey-alpha.png", png({33, 21, PngKind::GreyAlpha, true, blue, 60}), 1, QSize(33, 21),
              OverWhite({blue.g, blue.g, blue.g}, 60), 1),
        Filed("interlaced.png", png({37, 29, PngKind::Rgb8, true, red}), 1, QSize(37, 29),
              Colour(red)),
        Filed("animated.gif", bytes([=] {
                  return samples::Gif(37, 23, {red, blue, green});
              }),
              1, QSize(37, 23), Colour(red)),
        Filed(
            "pages.tif",
            [=](const fs::path& p) {
                return samples::WriteTiff(p, 30, 20, {blue, red});
            },
            1, QSize(30, 20), Colour(blue)),
        Filed("photo.webp", bytes([=] { return samples::Webp(48, 32, green); }), 1, QSize(48, 32),
              plain_colour, 8),
        Filed("animated.webp", bytes([=] {
                  return samples::AnimatedWebp(24, 16, {blue, red});
              }),
              1, QSize(24, 16), Colour(blue)),
        Filed(
            "icon.ico",
            [=](const fs::path& p) {
                QImage icon(32, 32, QImage::Format_ARGB32);
                icon.fill(Colour(red));
                return QImageWriter(QString::fromStdString(p.string()), "ico").write(icon);
            },
            1, QSize(32, 32), Colour(red)),
        // 100 megapixels: decoded into the holder, filed in the smallest box.
        Filed("largest.png", png({10000, 10000, PngKind::Palette1, false, red}), 11, QSize(60, 60),
              Colour(red), 0, 400'000'000),
        Refusal("bomb-60000.png", bytes([] { return samples::PngClaiming(60000, 60000); }),
                TooLarge(60000)),
        Refusal("bomb-60000.gif", bytes([] { return samples::GifClaiming(60000, 60000); }),
                TooLarge(60000)),
        Refusal("bomb-20000.png", bytes([] { return samples::PngClaiming(20000, 20000); }),
                TooLarge(20000)),
        Refusal("bomb-20000.gif", bytes([] { return samples::GifClaiming(20000, 20000); }),
                TooLarge(20000)),
        Refusal(
            "sparse.png",
            [](const fs::path& p) {
                std::ofstream(p) << "\x89PNG";
                return ::truncate(p.c_str(), 300LL << 20) == 0;
            },
            "Файл больше 256 МБ"),
        Refusal(
            "dangling.png",
            [](const fs::path& p) {
                fs::create_symlink("nowhere.png", p);
                return true;
            },
            "Не удалось открыть файл: файл или папка не найдены"),
    };
    // Files whose claimed size their data cannot fill, and the largest legal pictures of
    // the kinds that once held two copies of themselves.
    const auto rle_claim = [](const fs::path& p) {
        samples::Bytes b = samples::BmpRle8Claiming(65535, 1525);
        return Write(p, b);
    };
    cases.push_back(Refusal(
        "pipe.jpg", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
        "Это канал, а не файл"));
    cases.push_back(Refusal("claim-65535x1525.bmp", rle_claim,
                            "В файле точек намного меньше заявленного размера 65535 × 1525"));
    cases.push_back(Refusal("claim-10000x10000.webp",
                            bytes([] { return samples::AnimatedWebpOnCanvas(10000, 10000, 1, 1); }),
                            "В файле точек намного меньше заявленного размера 10000 × 10000: "
                            "данных в нём на 1 точку"));
    cases.push_back(Refusal("claim-65535x1525.mng",
                            bytes([] { return samples::MngClaiming(65535, 1525); }),
                            "Файл обрезан или повреждён"));
    cases.push_back(
        Filed("largest-in-icon.ico", bytes([] {
                  return samples::IconHolding(
                      samples::Png({10000, 10000, PngKind::Palette1, false, {200, 30, 20}}), 0);
              }),
              11, QSize(60, 60), Colour(red), 0, 400'000'000));
    cases.push_back(Filed(
        "largest-one-strip.tif",
        [=](const fs::path& p) { return samples::WriteGreyTiffOneStrip(p, 10000, 10000, 90); }, 11,
        QSize(60, 60), QColor(90, 90, 90), 0, 400'000'000));
    // The largest photo, turned a quarter by its EXIF, kept at its size: the turn holds
    // no second copy.
    cases.push_back(Filed("largest-turned.jpg", bytes([=] {
                              return samples::JpegWithOrientation(
                                  samples::Jpeg(10000, 10000, red, false, false), 6);
                          }),
                          1, QSize(10000, 10000), Colour(red), 10, 400'000'000));
    // Stored taller than wide, the turn fills the upright picture a page of every row at a
    // time: no huge page brings in the whole of it at the first band.
    cases.push_back(Filed("largest-turned-tall.jpg", bytes([=] {
                              return samples::JpegWithOrientation(
                                  samples::Jpeg(7000, 14000, red, false, false), 6);
                          }),
                          1, QSize(14000, 7000), Colour(red), 10, 7000LL * 14000 * 4));
    // A 100 MP camera frame, once past the limit, converted at its size.
    cases.push_back(Filed("camera-100mp.jpg",
                          bytes([=] { return samples::Jpeg(11552, 8664, red, false, false); }), 1,
                          QSize(11552, 8664), Colour(red), 10, 11552LL * 8664 * 4));
    // A 100 MP plain bitmap of digits without blanks, decoded by our own reader.
    cases.push_back(Filed(
        "plain-100mp.pbm",
        [](const fs::path& p) {
            std::ofstream out(p, std::ios::binary);
            out << "P1\n10000 10000\n";
            const std::string row(10000, '0');
            for (int y = 0; y < 10000; ++y)
                out << row;
            return bool(out);
        },
        11, QSize(60, 60), QColor(255, 255, 255), 0, 400'000'000));
    // A file is looked at before it is read: zeros are refused from their first bytes, and
    // a JPEG's application data that nothing reads is passed over, not held.
    cases.push_back(Refusal(
        "zeros.jpg",
        [](const fs::path& p) {
            std::ofstream(p).put('\0');
            return ::truncate(p.c_str(), 255LL << 20) == 0;
        },
        "Это не рисунок или формат не поддерживается"));
    cases.push_back(Filed(
        "padded-with-app15.jpg",
        [=](const fs::path& p) {
            const samples::Bytes jpeg = samples::Jpeg(64, 48, red, false, false);
            std::ofstream out(p, std::ios::binary);
            out.write(reinterpret_cast<const char*>(jpeg.data()), 2);  // the start marker
            const std::string segment =
                std::string("\xFF\xEF\xFF\xFF", 4) + std::string(0xFFFF - 2, '\x5A');
            for (int i = 0; i < (249 << 20) / 0xFFFF; ++i)
                out << segment;
            out.write(reinterpret_cast<const char*>(jpeg.data() + 2),
                      std::streamsize(jpeg.size() - 2));
            return bool(out);
        },
        1, QSize(64, 48), Colour(red), 10));
    for (const std::string name : {"with space.png", "quote\"and'apostrophe.png", "new\nline.png",
                                   "Фото ёжика.png", "-leading-dash.png"})
        cases.push_back(Filed(name, copy_of_plain, 1, plain, plain_colour));
    cases.push_back(Filed(
        "link.png",
        [](const fs::path& p) {
            fs::create_symlink("plain.png", p);
            return true;
        },
        1, plain, plain_colour));
    return cases;
}

class DropTableTest : public FlowTest {};

TEST_F(DropTableTest, EveryKindOfFileUsersDropIsFiledOrRefusedWithinItsMemory) {
    long baseline_kb = 0;
    for (const DropCase& c : Cases(input_)) {
        SCOPED_TRACE(c.name);
        const fs::path file = input_ / c.name;
        ASSERT_TRUE(c.make(file));
        fs::remove_all(Dated());
        const ChildEnd end = DropInAChild(root_, file.string(), c.target);
        std::cout << "[ peak RSS ] " << c.name << ": " << end.peak_kb / kMb << " MB\n";
        ASSERT_GT(end.peak_kb, 0) << "the child gave no report";
        ASSERT_TRUE(end.exited_cleanly) << "the drop crashed, hung or failed in its child:\n"
                                        << flow_test::ReadBytes(root_ / "child.log");
        if (c.size) {
            EXPECT_EQ(end.report.boxes, std::vector<std::string>{});
            ASSERT_TRUE(end.report.size.has_value()) << "nothing was filed";
            EXPECT_EQ(*end.report.size, *c.size);
            const QColor got = end.report.corner;
            EXPECT_NEAR(got.red(), c.corner.red(), c.tolerance);
            EXPECT_NEAR(got.green(), c.corner.green(), c.tolerance);
            EXPECT_NEAR(got.blue(), c.corner.blue(), c.tolerance);
        } else {
            ASSERT_EQ(end.report.boxes.size(), 1u);
            EXPECT_EQ(end.report.boxes[0].rfind(c.refusal, 0), 0u) << end.report.boxes[0];
            EXPECT_FALSE(end.report.size.has_value());
        }
        // The first case is a small plain drop: what any drop costs.
        if (baseline_kb == 0)
            baseline_kb = end.peak_kb;
        const long allowed_kb = baseline_kb + 64 * kMb + long(c.allocates * 5 / 4 / 1024);
        EXPECT_LT(end.peak_kb, allowed_kb * kSanitizerMemoryFactor);
    }
}

// The largest outputs are written into the file as they are made: a drop holds the picture,
// the file it came from and a bounded buffer, never a whole encoded file beside them. Noise
// makes every writer's output as large as it gets.
TEST_F(DropTableTest, LargeOutputsStreamIntoTheirFileWithinTheBudget) {
    const fs::path small = input_ / "plain.png";
    ASSERT_TRUE(Write(small, samples::Png({40, 30, samples::PngKind::Rgb8, false, {30, 180, 60}})));
    const ChildEnd plain = DropInAChild(root_, small.string(), 1);
    ASSERT_TRUE(plain.exited_cleanly) << flow_test::ReadBytes(root_ / "child.log");
    const long baseline_kb = plain.peak_kb;

    constexpr int kWidth = 10000, kHeight = 7500;
    const fs::path noise = input_ / "noise.jpg";
    ASSERT_TRUE(Write(noise, samples::NoiseJpeg(kWidth, kHeight, 7)));
    const fs::path photo = input_ / "photo.jpg";
    ASSERT_TRUE(Write(photo, samples::NoiseJpeg(400, 300, 8)));
    // What loading the picture alone costs, with the file it keeps to decode again.
    ChildSetting load_only;
    load_only.hold = true;
    const ChildEnd loaded = DropInAChild(root_, noise.string(), 1, load_only);
    ASSERT_TRUE(loaded.exited_cleanly) << flow_test::ReadBytes(root_ / "child.log");
    const long loaded_kb = loaded.peak_kb - baseline_kb;
    const char* const kFormats[] = {"BMP", "GIF", "JPG", "PNG", "TIF"};
    struct Case {
        fs::path dropped;
        int target;
        int format;
        std::optional<QSize> box;
        long load_kb;  // what loading the dropped file alone costs
    };
    const long picture_kb = long(kWidth) * kHeight * 4 / 1024;
    std::vector<Case> cases;
    for (int format = 0; format < 5; ++format)
        cases.push_back({noise, 1, format, {}, loaded_kb});
    // A small picture loads for almost nothing; its canvas in the box is the picture.
    cases.push_back({photo, 0, 0, QSize(kWidth, kHeight), picture_kb});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kFormats[c.format]) + (c.box ? " in the custom box" : ""));
        fs::remove_all(Dated());
        ChildSetting setting;
        setting.format = c.format;
        setting.box = c.box;
        const ChildEnd end = DropInAChild(root_, c.dropped.string(), c.target, setting);
        ASSERT_TRUE(end.exited_cleanly) << flow_test::ReadBytes(root_ / "child.log");
        EXPECT_EQ(end.report.boxes, std::vector<std::string>{});
        ASSERT_TRUE(end.report.size.has_value()) << "nothing was filed";
        EXPECT_EQ(*end.report.size, QSize(kWidth, kHeight));
        const long rise_kb = end.peak_kb - baseline_kb;
        std::cout << "[ peak RSS ] " << kFormats[c.format] << (c.box ? " box" : "") << ": "
                  << rise_kb / kMb << " MB above a small drop, loading alone " << c.load_kb / kMb
                  << " MB\n";
        // The budget: a quarter above the picture, and 64 MB.
        EXPECT_LT(rise_kb, picture_kb * 5 / 4 + 64 * kMb);
        // Writing adds a bounded buffer to what loading holds, never the encoded file.
        EXPECT_LT(rise_kb, c.load_kb + 40 * kMb);
    }
}

// AddressSanitizer's allocator never throws std::bad_alloc: out of memory it reports and
// ends the process, by design. What the program does when an allocation fails is tested
// where allocations can fail, in the plain build.
#if !UZH_ADDRESS_SANITIZER
// Out of memory while reading a picture, or while making an output of its size: the one
// message naming the file, or the save failure; either way the window goes on to file the
// next drop.
TEST_F(DropTableTest, RunningOutOfAddressSpaceIsAMessageAndTheProgramGoesOn) {
    const fs::path big = input_ / "largest.png";
    const fs::path small = input_ / "plain.png";
    ASSERT_TRUE(
        Write(big, samples::Png({10000, 10000, samples::PngKind::Palette1, false, {1, 2, 3}})));
    ASSERT_TRUE(Write(small, samples::Png({40, 30, samples::PngKind::Rgb8, false, {30, 180, 60}})));
    const struct {
        long limit_mb;  // address space beyond what the window holds
        int target;
        std::optional<QSize> box;
        const char* message;
        const char* reason;  // said after the message's first words
    } cases[] = {
        // 400 MB of pixels do not fit.
        {200, 1, {}, "Не удалось открыть рисунок «largest.png»: ", "Не хватает памяти"},
        // They fit, but not a second picture of that size in the custom box besides: the
        // save failure with the path it failed at and why. (Keep size streams the file out
        // of the picture itself and fits.)
        {600, 0, QSize(10000, 10000), "ERROR!     Нет тямы\n",
         "/50600.PNG: Не хватает памяти для рисунка 10000 × 10000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        fs::remove_all(Dated());
        const ChildEnd end = DropInAChild(root_, big.string(), c.target,
                                          {c.limit_mb, small.string(), 3, false, c.box});
        ASSERT_TRUE(end.exited_cleanly) << flow_test::ReadBytes(root_ / "child.log");
        ASSERT_EQ(end.report.boxes.size(), 1u);
        EXPECT_EQ(end.report.boxes[0].rfind(c.message, 0), 0u) << end.report.boxes[0];
        EXPECT_NE(end.report.boxes[0].find(c.reason), std::string::npos) << end.report.boxes[0];
        ASSERT_TRUE(end.report.size.has_value()) << "the next drop was not filed";
        EXPECT_EQ(*end.report.size, QSize(40, 30));
    }
}
#endif

}  // namespace
}  // namespace hardening
