#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/limits.h"
#include "core/plural.h"
#include "platform/codecs/decode_colour.h"
#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/codecs/decode_support.h"
#include "platform/codecs/jpeg_bands.h"
#include "platform/codecs/jpeg_decode.h"
#include "platform/codecs/jpeg_markers.h"
#include "platform/codecs/jpeg_prune.h"
#include "platform/codecs/jpeg_session.h"
#include "platform/codecs/jpeg_split.h"
#include "platform/kernel/worker_pool.h"

namespace codecs::decode {

namespace {

using jpeg::Failure;
using jpeg::Layout;
using jpeg::Session;

std::string Size(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " × " + std::to_string(height) + " точек";
}

std::string ProcessName(int frame_marker) {
    switch (frame_marker) {
        case 0xC3:
        case 0xC7:
        case 0xCB:
        case 0xCF:
            return "JPEG без потерь";
        case 0xC5:
        case 0xC6:
        case 0xCD:
        case 0xCE:
            return "иерархический JPEG";
        default:
            return "процесс сжатия SOF" + std::to_string(frame_marker - 0xC0);
    }
}

core::Error FailureReason(const Session& s, const std::optional<Layout>& layout) {
    switch (s.errors.failure) {
        case Failure::TooManyScans:
            return core::Fail(core::Failure::TooComplex,
                              "Слишком много проходов в прогрессивном JPEG (больше " +
                                  std::to_string(core::limits::kMaxJpegScans) + ")");
        case Failure::Precision:
            return core::Fail(core::Failure::Unsupported,
                              Unsupported("JPEG").text + ": " +
                                  std::to_string(s.info.data_precision) + " бит на канал (" +
                                  s.errors.text + ")");
        case Failure::Process:
            return core::Fail(core::Failure::Unsupported,
                              Unsupported("JPEG").text + ": " +
                                  (layout ? ProcessName(layout->frame_marker) : "другой процесс") +
                                  " (" + s.errors.text + ")");
        case Failure::HeightInDnl:
            return core::Fail(core::Failure::Unsupported,
                              Unsupported("JPEG").text +
                                  ": высота рисунка задана после первого прохода, маркером DNL");
        case Failure::TooWide:
            return core::Fail(
                core::Failure::TooLarge,
                "JPEG слишком большой: " + Size(s.info.image_width, s.info.image_height) +
                    " (libjpeg читает не больше " +
                    core::CountOf(JPEG_MAX_DIMENSION, "точки", "точек", "точек") + " по стороне)");
        case Failure::Damaged:
        case Failure::None:
            break;
    }
    return Corrupt();
}

// What the markers tell before anything is decoded: too many scans, or scans whose passes
// over the picture add up past the bound.
core::Status CheckScans(const Layout& layout) {
    if (layout.scans_cut)
        return core::Fail(core::Failure::TooComplex,
                          "Слишком много проходов в прогрессивном JPEG (больше " +
                              std::to_string(core::limits::kMaxJpegScans) + ")");
    const int max_h = layout.MaxH(), max_v = layout.MaxV();
    std::int64_t passes = 0;
    for (const jpeg::Scan& scan : layout.scans)
        for (int index : scan.components) {
            const jpeg::Component& c = layout.components[std::size_t(index)];
            passes += std::int64_t(layout.width) * c.h / max_h * layout.height * c.v / max_v;
        }
    if (passes > core::limits::kMaxJpegScanPixels)
        return core::Fail(core::Failure::TooComplex,
                          "Прогрессивный JPEG слишком сложный: " +
                              core::CountOf(layout.scans.size(), "проход", "прохода", "проходов") +
                              " по " + Size(layout.width, layout.height) + " (не больше " +
                              core::CountOf(core::limits::kMaxJpegScanPixels / 1'000'000,
                                            "мегапикселя", "мегапикселей", "мегапикселей") +
                              " на все проходы)");
    return core::Status::Ok();
}

int OrientationOf(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && m->data[0] == 'E' &&
            m->data[1] == 'x' && m->data[2] == 'i' && m->data[3] == 'f')
            return ExifOrientation({m->data, m->data_length});
    return 1;
}

SrgbConverter ConverterFor(const jpeg_decompress_struct& info, bool cmyk) {
    std::vector<std::span<const std::uint8_t>> segments;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 2)
            segments.emplace_back(m->data, m->data_length);
    if (segments.empty())
        return {};
    const PixelLayout layout = !cmyk                   ? PixelLayout::Bgra
                               : info.saw_Adobe_marker ? PixelLayout::CmykInverted
                                                       : PixelLayout::Cmyk;
    return SrgbConverter::FromIcc(IccFromJpegSegments(segments), layout);
}

// The largest of libjpeg's scale factors 1/2, 1/4, 1/8 whose output, rounded up, is still
// at least the asked size in the upright orientation.
unsigned ScaleDenominator(int width, int height, int orientation, const DecodeOptions& options) {
    if (options.min_width <= 0 || options.min_height <= 0)
        return 1;
    const bool swap = SwapsSides(orientation);
    const int upright_width = swap ? height : width;
    const int upright_height = swap ? width : height;
    for (int d : {8, 4, 2})
        if ((upright_width + d - 1) / d >= options.min_width &&
            (upright_height + d - 1) / d >= options.min_height)
            return unsigned(d);
    return 1;
}

// The zero bytes to put after a scan of arithmetic-coded data. Its decoder reads zeros past
// the end of a scan's data anyway (that is how every such scan ends: the coder drops the
// zero bytes its last symbols would make), so the pixels stay the same; but a scan cut
// short needs far more of them, and reaching the marker then tells the cut. How many the
// dropped bytes of a whole scan can be grows with its blocks of one colour: measured, up to
// 2 bits a block for a progressive scan and an eighth of a bit for a sequential one. A cut
// needs a hundred times that in a sequential file, a few times in a progressive one (one
// cut in the last percent of its data can pass).
std::size_t ZeroPadding(const Layout& layout, const jpeg::Scan& scan) {
    const int max_h = layout.MaxH(), max_v = layout.MaxV();
    std::int64_t blocks = 0;
    for (int index : scan.components) {
        const jpeg::Component& c = layout.components[std::size_t(index)];
        const std::int64_t width = (std::int64_t(layout.width) * c.h + max_h - 1) / max_h;
        const std::int64_t height = (std::int64_t(layout.height) * c.v + max_v - 1) / max_v;
        blocks += (width + 7) / 8 * ((height + 7) / 8);
    }
    return std::size_t(64 + (layout.Progressive() ? blocks / 4 : blocks / 64));
}

// The file with ZeroPadding zero bytes after the data of every scan that a marker follows.
std::vector<std::uint8_t> WithZeroPadding(std::span<const std::uint8_t> bytes,
                                          const Layout& layout) {
    std::vector<std::uint8_t> padded;
    std::size_t from = 0;
    for (const jpeg::Scan& scan : layout.scans) {
        if (scan.end >= bytes.size())
            break;
        padded.insert(padded.end(), bytes.begin() + std::ptrdiff_t(from),
                      bytes.begin() + std::ptrdiff_t(scan.end));
        padded.insert(padded.end(), ZeroPadding(layout, scan), 0);
        from = scan.end;
    }
    padded.insert(padded.end(), bytes.begin() + std::ptrdiff_t(from), bytes.end());
    return padded;
}

// The decoder settings every session of one picture shares.
struct Settings {
    unsigned scale_denom = 1;
    bool fancy = true;
    bool cmyk = false;
    bool smoothing = true;
};

void Apply(Session& s, const Settings& settings) {
    s.info.scale_num = 1;
    s.info.scale_denom = settings.scale_denom;
    s.info.dct_method = JDCT_ISLOW;
    s.info.do_fancy_upsampling = settings.fancy ? TRUE : FALSE;
    s.info.do_block_smoothing = settings.smoothing ? TRUE : FALSE;
    s.info.out_color_space = settings.cmyk ? JCS_CMYK : JCS_EXT_BGRX;
}

// Where a session's rows go, and how CMYK samples become pixels.
struct Target {
    gdi::Bitmap* pixels;
    bool cmyk_to_pixels;
};

// Reads every row of a session whose output size is set into `target`, which has that size.
bool ReadAllRows(Session& s, Target target) {
    std::vector<JSAMPLE> scratch(std::size_t(s.info.output_width) * 4);
    s.pixels = target.pixels->row(0);
    s.stride = target.pixels->view().stride;
    s.skip_rows = 0;
    s.rows = int(s.info.output_height);
    s.scratch_row = scratch.data();
    s.cmyk_to_pixels = target.cmyk_to_pixels;
    return jpeg::ReadRows(s, true);
}

// Decodes a whole stream into `target`, whose size must be the stream's output size.
bool DecodeWhole(std::span<const std::uint8_t> bytes, const Settings& settings, Target target) {
    const jpeg::SessionOwner session = jpeg::Open(bytes);
    if (!session || !jpeg::ReadHeader(*session))
        return false;
    Session& s = *session;
    Apply(s, settings);
    if (!jpeg::CalcOutputSize(s) || int(s.info.output_width) != target.pixels->width() ||
        int(s.info.output_height) != target.pixels->height())
        return false;
    return ReadAllRows(s, target);
}

// Decodes one band of a band plan from its stream into its rows of `target`.
bool DecodeBand(std::span<const std::uint8_t> stream, const jpeg::BandPlan& plan,
                const jpeg::Band& band, const Settings& settings, Target target) {
    if (stream.empty())
        return false;
    const jpeg::SessionOwner session = jpeg::Open(stream);
    if (!session || !jpeg::ReadHeader(*session))
        return false;
    Session& s = *session;
    Apply(s, settings);
    if (!jpeg::CalcOutputSize(s) || int(s.info.output_width) != target.pixels->width())
        return false;
    // Each MCU row is a whole number of output rows at every scale.
    const int rows_per_mcu = plan.mcu_height / int(settings.scale_denom);
    const int first = band.first_row * rows_per_mcu;
    const int skip = (band.first_row - band.stream_first_row) * rows_per_mcu;
    const int rows = std::min(band.rows * rows_per_mcu, target.pixels->height() - first);
    if (rows <= 0 || skip + rows > int(s.info.output_height))
        return false;
    std::vector<JSAMPLE> scratch(std::size_t(s.info.output_width) * 4);
    s.pixels = target.pixels->row(first);
    s.stride = target.pixels->view().stride;
    s.skip_rows = skip;
    s.rows = rows;
    s.scratch_row = scratch.data();
    s.cmyk_to_pixels = target.cmyk_to_pixels;
    // A band that ends where its stream ends reads on to the end marker, as a check that
    // its last interval holds exactly its MCUs.
    const bool to_end = band.stream_first_row + band.stream_rows == band.first_row + band.rows;
    return jpeg::ReadRows(s, to_end);
}

// Whether a component has fewer rows than the picture: smooth upsampling of it reads the
// rows above and below.
bool SubsampledRows(const Layout& layout) {
    for (const jpeg::Component& c : layout.components)
        if (c.v < layout.MaxV())
            return true;
    return false;
}

// Decodes a file with restart markers in bands on the worker pool; false when the file
// does not split or any band fails, and the caller decodes it whole instead.
bool DecodeInBands(std::span<const std::uint8_t> bytes, const Layout& layout,
                   const Settings& settings, Target target, std::int64_t min_pixels) {
    const int workers = kernel::WorkerCount();
    if (workers < 2 || std::int64_t(layout.width) * layout.height < min_pixels)
        return false;
    const std::optional<jpeg::BandPlan> plan =
        jpeg::PlanBands(layout, workers * 2, settings.fancy && SubsampledRows(layout));
    if (!plan)
        return false;
    std::vector<char> ok(plan->bands.size(), 0);
    auto task = [&](int index, int) {
        try {
            const jpeg::Band& band = plan->bands[std::size_t(index)];
            ok[std::size_t(index)] = DecodeBand(jpeg::BandStream(bytes, layout, *plan, band), *plan,
                                                band, settings, target);
        } catch (const std::bad_alloc&) {
            ok[std::size_t(index)] = 0;
        }
    };
    kernel::RunTasks(int(plan->bands.size()), workers, task);
    for (char band_ok : ok)
        if (!band_ok)
            return false;
    return true;
}

// Chunks and bands more than one a worker, so that a worker the system runs late holds up
// no more than its own share.
constexpr int kChunksPerWorker = 4;
constexpr int kSplitBandsPerWorker = 4;
// At full size with smooth upsampling each band decodes a row of MCUs more on each side:
// fewer, larger bands there.
constexpr int kSplitBandsPerWorkerWithContext = 2;
// The split decodes the scan twice over, once to find the MCUs and once in libjpeg; on two
// workers only up to the second of two bands.
constexpr int kSplitMinWorkers = 2;

// On two workers: the first band is decoded from the file itself, which needs nothing found,
// while the other worker finds the MCUs up to the second band (that decode is about half
// as dear as libjpeg's) and then decodes that band. The first takes this share of the rows,
// so that both finish about together.
constexpr int kFirstOfTwoPercent = 76;

// How far up from where its rows begin a stream may begin, for DC values its table has no
// code for, before the split gives up.
constexpr int kStreamStartRows = 8;

bool DecodeInTwo(std::span<const std::uint8_t> bytes, const Layout& layout,
                 const Settings& settings, Target target, const jpeg::Ways& ways) {
    // What the split takes at all, checked before the first band starts; FindTo checks the
    // rest.
    if ((layout.frame_marker != 0xC0 && layout.frame_marker != 0xC1) || layout.scans.size() != 1 ||
        layout.scans[0].restart_interval != 0)
        return false;
    jpeg::BandPlan plan;
    plan.mcu_height = 8 * layout.MaxV();
    const int rows = (layout.height + plan.mcu_height - 1) / plan.mcu_height;
    const int split_row = rows * kFirstOfTwoPercent / 100;
    const int context = settings.fancy && SubsampledRows(layout) ? 1 : 0;
    if (split_row - context < 1)
        return false;
    // The first band reads the file's own scan and stops after its rows.
    const jpeg::Band first{0, split_row, 0, rows};
    std::array<char, 2> ok{};
    auto task = [&](int index, int) {
        try {
            if (index == 0) {
                ok[0] = DecodeBand(bytes, plan, first, settings, target);
                return;
            }
            const std::optional<jpeg::ScanSplit> split =
                jpeg::ScanSplit::FindTo(bytes, layout, split_row - context);
            if (!split)
                return;
            for (int start = split_row - context;
                 start >= std::max(0, split_row - context - kStreamStartRows); --start)
                if (split->CanStartAt(start)) {
                    const jpeg::Band second{split_row, rows - split_row, start, rows - start};
                    ok[1] = DecodeBand(split->Stream(bytes, start, rows - start), plan, second,
                                       settings, target);
                    return;
                }
        } catch (const std::bad_alloc&) {
            ok[std::size_t(index)] = 0;
        }
    };
    kernel::RunTasks(2, 2, task);
    if (ways.split_trace) {
        ways.split_trace->sync_bits.clear();
        ways.split_trace->bands = 2;
    }
    return ok[0] && ok[1];
}

// Decodes a baseline file without restart markers in bands found by splitting its scan;
// false when it does not split or any band fails, and the caller decodes it whole instead.
// The guesses and the bands are one job: a band is decoded as soon as the split has found
// its rows, while the guesses further down the scan still run, so that no worker waits
// for the last guess before its first band.
bool DecodeSplit(std::span<const std::uint8_t> bytes, const Layout& layout,
                 const Settings& settings, Target target, const jpeg::Ways& ways) {
    const int workers = kernel::WorkerCount();
    if (workers < kSplitMinWorkers ||
        std::int64_t(layout.width) * layout.height < ways.split_min_pixels)
        return false;
    if (workers == 2)
        return DecodeInTwo(bytes, layout, settings, target, ways);
    std::optional<jpeg::ScanSplit> split =
        jpeg::ScanSplit::Begin(bytes, layout, workers * kChunksPerWorker, ways.split_trace);
    if (!split)
        return false;
    const bool with_context = settings.fancy && SubsampledRows(layout);
    const int count =
        std::min(workers * (with_context ? kSplitBandsPerWorkerWithContext : kSplitBandsPerWorker),
                 split->McuRows());
    if (count < 2)
        return false;
    jpeg::BandPlan plan;
    plan.mcu_height = split->McuHeight();
    enum Outcome : char { kNotYet, kDecoded, kNoBand, kFailed };
    std::vector<char> outcome(std::size_t(count), kNotYet);
    auto decode_band = [&](int index) {
        try {
            jpeg::Band band;
            switch (jpeg::CutSplitBand(*split, index, count, with_context, band)) {
                case jpeg::SplitBandCut::NotYet:
                    return;
                case jpeg::SplitBandCut::None:
                    outcome[std::size_t(index)] = kNoBand;
                    return;
                case jpeg::SplitBandCut::Found:
                    break;
            }
            outcome[std::size_t(index)] =
                DecodeBand(split->Stream(bytes, band.stream_first_row, band.stream_rows), plan,
                           band, settings, target)
                    ? kDecoded
                    : kFailed;
        } catch (const std::bad_alloc&) {
            outcome[std::size_t(index)] = kFailed;
        }
    };
    // Tasks are handed out in order, so every guess has been taken up before the first band
    // waits for one.
    const int guesses = split->GuessTasks();
    auto task = [&](int index, int) {
        if (index < guesses)
            split->Guess(index);
        else
            decode_band(index - guesses);
    };
    kernel::RunTasks(guesses + count, workers, task);
    if (!split->Finish() || std::find(outcome.begin(), outcome.end(), kFailed) != outcome.end())
        return false;
    // The bands whose rows were found only once every guess was done.
    std::vector<int> later;
    for (int index = 0; index < count; ++index)
        if (outcome[std::size_t(index)] == kNotYet)
            later.push_back(index);
    auto late_band = [&](int k, int) { decode_band(later[std::size_t(k)]); };
    kernel::RunTasks(int(later.size()), workers, late_band);
    if (ways.split_trace)
        ways.split_trace->bands = int(std::count(outcome.begin(), outcome.end(), kDecoded));
    return std::find_if(outcome.begin(), outcome.end(),
                        [](char o) { return o == kNotYet || o == kFailed; }) == outcome.end();
}

}  // namespace

core::Result<Picture> Jpeg(Bytes bytes, const DecodeOptions& options) {
    return jpeg::Decode(bytes, options, {}, nullptr);
}

}  // namespace codecs::decode

namespace codecs::jpeg {

core::Result<Picture> Decode(std::span<const std::uint8_t> bytes, const DecodeOptions& options,
                             const Ways& ways, Way* used) {
    using namespace decode;
    if (used)
        *used = Way::Whole;
    const std::optional<Layout> layout = jpeg::Walk(bytes, core::limits::kMaxJpegScans);
    const std::vector<std::uint8_t> padded = layout && layout->Arithmetic()
                                                 ? WithZeroPadding(bytes, *layout)
                                                 : std::vector<std::uint8_t>();
    const jpeg::SessionOwner session = jpeg::Open(padded.empty() ? bytes : padded);
    if (!session)
        throw std::bad_alloc();
    Session& s = *session;
    if (!padded.empty()) {
        s.zero_padded = true;
        s.zero_padded_scans = int(layout->scans.size());
    }
    if (!jpeg::ReadHeader(s))
        return FailureReason(s, layout);
    const auto width = std::int64_t(s.info.image_width);
    const auto height = std::int64_t(s.info.image_height);
    if (auto size = CheckSize(width, height); !size)
        return size.error();
    const bool progressive = jpeg_has_multiple_scans(&s.info);
    // Every scan but the last keeps the whole picture's coefficients in memory.
    if (progressive && width * height > core::limits::kMaxProgressivePixels)
        return core::Fail(core::Failure::TooLarge,
                          "Прогрессивный JPEG слишком большой: " + Size(width, height) +
                              " (не больше " +
                              core::CountOf(core::limits::kMaxProgressivePixels / 1'000'000,
                                            "мегапикселя", "мегапикселей", "мегапикселей") +
                              ")");
    if (layout)
        if (core::Status scans = CheckScans(*layout); !scans)
            return scans.error();

    const int orientation = OrientationOf(s.info);
    Settings settings;
    settings.scale_denom = ScaleDenominator(int(width), int(height), orientation, options);
    // A reduced decode is shrunk further anyway: smooth chroma upsampling changes nothing
    // visible there (46 dB either way after the shrink to 800 × 600) and costs a quarter of
    // the decoding time.
    settings.fancy = settings.scale_denom == 1;
    settings.cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
    Apply(s, settings);
    if (!jpeg::CalcOutputSize(s))
        return FailureReason(s, layout);
    const SrgbConverter converter = ConverterFor(s.info, settings.cmyk);

    auto pixels = gdi::Bitmap::Create(int(s.info.output_width), int(s.info.output_height));
    if (!pixels)
        return pixels.error();
    // With a CMYK profile the four samples go straight into the pixels, which the
    // profile then turns into colour in place.
    const Target target{&pixels.value(), settings.cmyk && !converter};

    bool decoded = false;
    if (ways.prune && layout && settings.scale_denom == 8 && layout->Progressive())
        if (const auto pruned = jpeg::PrunedForEighth(bytes, *layout)) {
            Settings unsmoothed = settings;
            unsmoothed.smoothing = false;
            decoded = DecodeWhole(*pruned, unsmoothed, target);
            if (decoded && used)
                *used = Way::Pruned;
        }
    if (!decoded && ways.bands && layout && !layout->Progressive()) {
        decoded = DecodeInBands(bytes, *layout, settings, target, ways.band_min_pixels);
        if (decoded && used)
            *used = Way::Bands;
    }
    if (!decoded && ways.split && layout && !layout->Progressive()) {
        decoded = DecodeSplit(bytes, *layout, settings, target, ways);
        if (decoded && used)
            *used = Way::Split;
    }
    if (!decoded) {
        // The whole file, serially: the reference every faster way must equal, and the
        // one whose verdict on damage stands.
        if (!ReadAllRows(s, target))
            return FailureReason(s, layout);
    }
    converter.Convert(pixels->view());
    return MakeUpright(std::move(pixels.value()), orientation, int(width), int(height));
}

}  // namespace codecs::jpeg
