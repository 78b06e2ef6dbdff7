#include "platform/codecs/decode_colour.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/kernel/worker_pool.h"

namespace codecs::decode {

namespace {

struct ProfileClose {
    void operator()(void* profile) const noexcept { cmsCloseProfile(profile); }
};
using ProfileOwner = std::unique_ptr<void, ProfileClose>;

struct ToneCurveFree {
    void operator()(cmsToneCurve* curve) const noexcept { cmsFreeToneCurve(curve); }
};
using ToneCurveOwner = std::unique_ptr<cmsToneCurve, ToneCurveFree>;

// Each worker gets at least this many pixels: below it, waking one costs more than it saves.
constexpr std::int64_t kPixelsPerWorker = 500'000;

bool IsCmyk(PixelLayout layout) {
    return layout == PixelLayout::Cmyk || layout == PixelLayout::CmykInverted;
}

cmsUInt32Number InputFormat(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::Bgra:
            return TYPE_BGRA_8;
        case PixelLayout::Rgba:
            return TYPE_RGBA_8;
        case PixelLayout::RgbaPremultiplied:
            return TYPE_RGBA_8_PREMUL;
        case PixelLayout::Cmyk:
            return TYPE_CMYK_8;
        case PixelLayout::CmykInverted:
            return TYPE_CMYK_8_REV;
    }
    return TYPE_BGRA_8;
}

// The same layout on output, so that the alpha byte stays where it is; CMYK becomes our
// pixel layout.
cmsUInt32Number OutputFormat(PixelLayout layout) {
    return IsCmyk(layout) ? TYPE_BGRA_8 : InputFormat(layout);
}

bool Near(const cmsCIEXYZ& a, const cmsCIEXYZ& b) {
    constexpr double kTolerance = 0.002;
    return std::abs(a.X - b.X) < kTolerance && std::abs(a.Y - b.Y) < kTolerance &&
           std::abs(a.Z - b.Z) < kTolerance;
}

bool NearCurves(const cmsToneCurve* a, const cmsToneCurve* b) {
    for (float x : {0.02f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f})
        if (std::abs(cmsEvalToneCurveFloat(a, x) - cmsEvalToneCurveFloat(b, x)) > 0.002f)
            return false;
    return true;
}

// A matrix-shaper profile whose colorants and curves are sRGB's converts to itself; most
// embedded profiles are of this kind, and skipping them saves a pass over every pixel.
bool IsSrgb(cmsHPROFILE profile) {
    if (!cmsIsMatrixShaper(profile))
        return false;
    const ProfileOwner srgb(cmsCreate_sRGBProfile());
    if (!srgb)
        return false;
    for (cmsTagSignature tag :
         {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        const auto* ours = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
        const auto* theirs = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb.get(), tag));
        if (!ours || !theirs || !Near(*ours, *theirs))
            return false;
    }
    for (cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        const auto* ours = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag));
        const auto* theirs = static_cast<const cmsToneCurve*>(cmsReadTag(srgb.get(), tag));
        if (!ours || !theirs || !NearCurves(ours, theirs))
            return false;
    }
    return true;
}

bool Fits(cmsHPROFILE profile, PixelLayout layout) {
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
    const cmsProfileClassSignature kind = cmsGetDeviceClass(profile);
    const bool usable_kind = kind == cmsSigInputClass || kind == cmsSigDisplayClass ||
                             kind == cmsSigOutputClass || kind == cmsSigColorSpaceClass;
    return usable_kind && (IsCmyk(layout) ? space == cmsSigCmykData : space == cmsSigRgbData);
}

ToneCurveOwner CurveOf(Transfer transfer) {
    switch (transfer) {
        case Transfer::Srgb: {
            const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
            return ToneCurveOwner(cmsBuildParametricToneCurve(nullptr, 4, srgb));
        }
        case Transfer::Bt709: {
            // The inverse of BT.709's camera curve, as HEIF and AVIF readers take it.
            const cmsFloat64Number bt709[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
            return ToneCurveOwner(cmsBuildParametricToneCurve(nullptr, 4, bt709));
        }
        case Transfer::Linear:
            return ToneCurveOwner(cmsBuildGamma(nullptr, 1.0));
        case Transfer::Gamma22:
            return ToneCurveOwner(cmsBuildGamma(nullptr, 2.2));
        case Transfer::Gamma28:
            return ToneCurveOwner(cmsBuildGamma(nullptr, 2.8));
    }
    return nullptr;
}

}  // namespace

void TransformDelete::operator()(void* transform) const noexcept {
    cmsDeleteTransform(transform);
}

SrgbConverter SrgbConverter::FromProfile(void* source, PixelLayout layout) {
    if (!source || !Fits(source, layout) || IsSrgb(source))
        return {};
    const ProfileOwner srgb(cmsCreate_sRGBProfile());
    if (!srgb)
        return {};
    // Relative colorimetric keeps every colour that sRGB can show exactly as it was and
    // clips only those outside; perceptual would shift all of them, and matrix-shaper
    // profiles (Display P3, Adobe RGB) have no perceptual tables anyway. Black point
    // compensation maps a profile's raised black (CMYK, LUT profiles) to sRGB's black so
    // that shadows keep their detail. No cache: one transform is shared by the bands.
    void* transform = cmsCreateTransform(source, InputFormat(layout), srgb.get(),
                                         OutputFormat(layout), INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
    if (!transform)
        return {};
    return SrgbConverter(transform, layout);
}

SrgbConverter SrgbConverter::FromIcc(std::span<const std::uint8_t> icc, PixelLayout layout) {
    if (icc.empty() || icc.size() > 0xFFFFFFFFu)
        return {};
    const ProfileOwner source(cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size())));
    return FromProfile(source.get(), layout);
}

SrgbConverter SrgbConverter::FromChromaticities(const Chromaticities& space, PixelLayout layout) {
    if (IsCmyk(layout))
        return {};
    const cmsCIExyY white{space.white_x, space.white_y, 1.0};
    const cmsCIExyYTRIPLE primaries{{space.red_x, space.red_y, 1.0},
                                    {space.green_x, space.green_y, 1.0},
                                    {space.blue_x, space.blue_y, 1.0}};
    const ToneCurveOwner curve = CurveOf(space.transfer);
    if (!curve)
        return {};
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    const ProfileOwner profile(cmsCreateRGBProfile(&white, &primaries, curves));
    return FromProfile(profile.get(), layout);
}

void SrgbConverter::ConvertBand(std::uint8_t* rows, std::ptrdiff_t row_bytes, int width,
                                int height) const noexcept {
    cmsDoTransformLineStride(transform_.get(), rows, rows, cmsUInt32Number(width),
                             cmsUInt32Number(height), cmsUInt32Number(row_bytes),
                             cmsUInt32Number(row_bytes), 0, 0);
    if (!IsCmyk(layout_))
        return;
    // In place the alpha byte still holds the K sample.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = rows + row_bytes * y;
        for (int x = 0; x < width; ++x)
            p[4 * x + 3] = 0xFF;
    }
}

void SrgbConverter::Convert(std::uint8_t* rows, std::ptrdiff_t row_bytes, int width,
                            int height) const noexcept {
    if (!transform_ || width <= 0 || height <= 0)
        return;
    const std::int64_t pixels = std::int64_t(width) * height;
    const int workers = int(std::min<std::int64_t>(
        {std::int64_t(kernel::WorkerCount()), pixels / kPixelsPerWorker + 1, height}));
    // A few bands per worker even out a slow one.
    const int bands = workers <= 1 ? 1 : std::min(height, workers * 4);
    const int band_rows = (height + bands - 1) / bands;
    auto band = [&](int task, int) {
        const int first = task * band_rows;
        ConvertBand(rows + row_bytes * first, row_bytes, width,
                    std::min(band_rows, height - first));
    };
    kernel::RunTasks((height + band_rows - 1) / band_rows, workers, band);
}

void SrgbConverter::Convert(gdi::BitmapView pixels) const noexcept {
    Convert(reinterpret_cast<std::uint8_t*>(pixels.pixels),
            std::ptrdiff_t(pixels.stride) * std::ptrdiff_t(sizeof(gdi::Pixel)), pixels.width,
            pixels.height);
}

std::vector<std::uint8_t> IccFromJpegSegments(
    const std::vector<std::span<const std::uint8_t>>& app2_segments) {
    constexpr std::string_view kMark{"ICC_PROFILE\0", 12};
    constexpr std::size_t kHeader = kMark.size() + 2;  // the mark, sequence number, count
    std::array<std::span<const std::uint8_t>, 256> pieces{};
    int count = 0;
    for (std::span<const std::uint8_t> segment : app2_segments) {
        if (segment.size() <= kHeader || std::memcmp(segment.data(), kMark.data(), kMark.size()))
            continue;
        const int number = segment[kMark.size()];
        const int total = segment[kMark.size() + 1];
        if (total == 0 || number == 0 || number > total || (count && total != count) ||
            !pieces[std::size_t(number)].empty())
            return {};
        count = total;
        pieces[std::size_t(number)] = segment.subspan(kHeader);
    }
    std::vector<std::uint8_t> icc;
    for (int i = 1; i <= count; ++i) {
        if (pieces[std::size_t(i)].empty())
            return {};
        icc.insert(icc.end(), pieces[std::size_t(i)].begin(), pieces[std::size_t(i)].end());
    }
    return icc;
}

}  // namespace codecs::decode
