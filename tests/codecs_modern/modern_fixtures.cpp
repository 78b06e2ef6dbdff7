/*
 * Makes the pictures, colour profiles and files that codec tests decode, together with the colours
 * expected from them. libheif writes the HEIF and AVIF files, lcms2 builds the ICC profiles, and
 * WithJpegIcc splices a profile into an existing JPEG. Expected sRGB colours come from matrix
 * arithmetic done here rather than from lcms2, so they can check a colour-managed result
 * independently. A failing library call mostly shows as empty bytes or false, which callers have
 * to test for.
 */
#include "modern_fixtures.h"

#include <lcms2.h>
#include <libheif/heif.h>

#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace modern {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// lcms2 profile handles are plain void pointers, hence unique_ptr<void> with this deleter.
// unique_ptr skips the deleter for null, so a failed creation needs no special cleanup.
struct ProfileClose {
    void operator()(void* profile) const noexcept { cmsCloseProfile(profile); }
};
using ProfileOwner = std::unique_ptr<void, ProfileClose>;
struct CurveFree {
    void operator()(cmsToneCurve* curve) const noexcept { cmsFreeToneCurve(curve); }
};

struct ContextFree {
    void operator()(heif_context* context) const noexcept { heif_context_free(context); }
};
struct EncoderRelease {
    void operator()(heif_encoder* encoder) const noexcept { heif_encoder_release(encoder); }
};
struct ImageRelease {
    void operator()(heif_image* image) const noexcept { heif_image_release(image); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const noexcept { heif_image_handle_release(handle); }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx* nclx) const noexcept {
        heif_nclx_color_profile_free(nclx);
    }
};
struct OptionsFree {
    void operator()(heif_encoding_options* options) const noexcept {
        heif_encoding_options_free(options);
    }
};

// CIE xy of red, green, blue and white.
struct Primaries {
    double rx, ry, gx, gy, bx, by, wx, wy;
};
// Both spaces have the same white, so converting between them needs no chromatic adaptation.
constexpr Primaries kP3{0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};
constexpr Primaries kSrgb{0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.3127, 0.3290};

// Divides the transposed cofactors by the determinant, so `m` must not be singular. Taking indices
// cyclically modulo 3 gives each cofactor its sign: r[0][1] is (m[2][1] * m[0][2] - m[2][2] *
// m[0][1]) / det.
Matrix Inverse(const Matrix& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix r{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            const std::size_t a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    return r;
}

// On a column vector the product applies `b` first, then `a`.
Matrix Times(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Linear RGB to XYZ: the primaries' columns scaled so that RGB (1, 1, 1) is the white.
Matrix ToXyz(const Primaries& p) {
    // xy turned into XYZ with Y = 1: the white becomes about 0.9505, 1, 1.089.
    auto column = [](double x, double y) { return std::array{x / y, 1.0, (1 - x - y) / y}; };
    const auto r = column(p.rx, p.ry), g = column(p.gx, p.gy), b = column(p.bx, p.by);
    const auto w = column(p.wx, p.wy);
    const Matrix m{{{r[0], g[0], b[0]}, {r[1], g[1], b[1]}, {r[2], g[2], b[2]}}};
    const Matrix inv = Inverse(m);
    Matrix scaled = m;
    for (std::size_t j = 0; j < 3; ++j) {
        // The amount of primary `j` needed for the three to add up to the white.
        const double s = inv[j][0] * w[0] + inv[j][1] * w[1] + inv[j][2] * w[2];
        for (std::size_t i = 0; i < 3; ++i)
            scaled[i][j] *= s;
    }
    return scaled;
}

double Linear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double Encoded(double v) {
    // A P3 colour outside sRGB arrives below 0 or above 1; unclamped, it would leave the 0 to 255
    // range of a channel.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// The first call, with no buffer, only asks for the size; the second fills the bytes. Gives empty
// bytes for a null profile or a failed call, and leaves closing the profile to the caller.
Bytes Save(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size))
        return {};
    Bytes bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    return bytes;
}

void SetRgb(heif_image* image, const QImage& picture) {
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            // Rows are `stride` bytes apart, which may be more than 3 × width because of padding.
            std::uint8_t* p = plane + std::ptrdiff_t(stride) * y + 3 * x;
            p[0] = std::uint8_t(qRed(c));
            p[1] = std::uint8_t(qGreen(c));
            p[2] = std::uint8_t(qBlue(c));
        }
}

// A bare little-endian TIFF structure with one entry: orientation 6.
Bytes ExifTurnedRight() {
    return {'I',  'I',  42, 0, 8, 0, 0, 0,              // header, first IFD at 8
            1,    0,                                    // one entry
            0x12, 0x01, 3,  0, 1, 0, 0, 0, 6, 0, 0, 0,  // 0x0112 SHORT × 1 = 6
            0,    0,    0,  0};                         // no next IFD
}

struct TransformDelete {
    void operator()(void* transform) const noexcept { cmsDeleteTransform(transform); }
};
struct PipelineFree {
    void operator()(cmsPipeline* pipeline) const noexcept { cmsPipelineFree(pipeline); }
};

// lcms2 calls this for each node of the table, with ink amounts from 0 to 65535. Magenta takes
// away red and cyan takes away green, the reverse of real inks: full cyan alone gives RGB 255, 0,
// 255, which is magenta. `to_lab` must accept 8-bit RGB and give 16-bit Lab. Returning 0 would
// stop the sampling.
cmsInt32Number SampleSwappedCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* to_lab) {
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    auto ink = [k](double v) { return cmsUInt8Number(std::lround((1 - v) * (1 - k) * 255)); };
    const cmsUInt8Number rgb[3] = {ink(m), ink(c), ink(y)};
    cmsDoTransform(to_lab, rgb, out, 1);
    return 1;
}

}  // namespace

// A CMYK profile with cyan and magenta exchanged, so a decoder that ignores the embedded profile
// gets plainly different colours.
Bytes SwappedCmykProfile() {
    const ProfileOwner srgb(cmsCreate_sRGBProfile());
    const ProfileOwner lab(cmsCreateLab4Profile(nullptr));
    const std::unique_ptr<void, TransformDelete> to_lab(cmsCreateTransform(
        srgb.get(), TYPE_RGB_8, lab.get(), TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0));
    const ProfileOwner profile(cmsCreateProfilePlaceholder(nullptr));
    const std::unique_ptr<cmsPipeline, PipelineFree> pipeline(cmsPipelineAlloc(nullptr, 4, 3));
    if (!to_lab || !profile || !pipeline)
        return {};
    // Version 2 stores a bare table as lut16; version 4's form would need curves around it.
    cmsSetProfileVersion(profile.get(), 2.1);
    cmsSetDeviceClass(profile.get(), cmsSigOutputClass);
    cmsSetColorSpace(profile.get(), cmsSigCmykData);
    cmsSetPCS(profile.get(), cmsSigLabData);
    // Nine nodes for each of four inks: 9^4 = 6561 nodes of three Lab values. Once inserted, the
    // table belongs to the pipeline and is freed with it.
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    if (!table || !cmsStageSampleCLut16bit(table, SampleSwappedCmyk, to_lab.get(), 0) ||
        !cmsPipelineInsertStage(pipeline.get(), cmsAT_BEGIN, table) ||
        !cmsWriteTag(profile.get(), cmsSigAToB0Tag, pipeline.get()) ||
        !cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ()))
        return {};
    return Save(profile.get());
}

Bytes DisplayP3Profile() {
    const cmsCIExyY white{kP3.wx, kP3.wy, 1};
    const cmsCIExyYTRIPLE primaries{{kP3.rx, kP3.ry, 1}, {kP3.gx, kP3.gy, 1}, {kP3.bx, kP3.by, 1}};
    // Exponent, slope, offset, linear slope and threshold: the same curve as Linear.
    const cmsFloat64Number srgb_curve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    const std::unique_ptr<cmsToneCurve, CurveFree> curve(
        cmsBuildParametricToneCurve(nullptr, 4, srgb_curve));
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    const ProfileOwner profile(cmsCreateRGBProfile(&white, &primaries, curves));
    return Save(profile.get());
}

Bytes SrgbProfile() {
    const ProfileOwner profile(cmsCreate_sRGBProfile());
    return Save(profile.get());
}

// Decodes to linear light, goes through XYZ to linear sRGB and encodes again. Greys stay as they
// are, since the whites agree; colours outside sRGB are clipped channel by channel, so P3 (255, 0,
// 0) gives (255, 0, 0).
QRgb SrgbOfP3(int r, int g, int b) {
    const Matrix m = Times(Inverse(ToXyz(kSrgb)), ToXyz(kP3));
    const double in[3] = {Linear(r / 255.0), Linear(g / 255.0), Linear(b / 255.0)};
    int out[3];
    for (std::size_t i = 0; i < 3; ++i)
        out[i] =
            int(std::lround(255 * Encoded(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2])));
    return qRgb(out[0], out[1], out[2]);
}

// With `as_srgb` false the pixels hold raw P3 numbers, to be tagged as P3 by the file; with true
// they hold the sRGB colours expected after conversion. An odd height gives the middle row to the
// bottom half.
QImage P3Halves(int width, int height, bool as_srgb) {
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb top = as_srgb ? SrgbOfP3(200, 100, 80) : qRgb(200, 100, 80);
    const QRgb bottom = as_srgb ? SrgbOfP3(90, 150, 200) : qRgb(90, 150, 200);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, y < height / 2 ? top : bottom);
    return image;
}

// Puts the profile in numbered APP2 segments right after the JPEG's two-byte start marker.
// `pieces` must be 1 to 255, as the count is one byte, and a piece at most 65519 bytes, as the
// segment length has 16 bits.
Bytes WithJpegIcc(const Bytes& jpeg, const Bytes& icc, int pieces, bool reversed) {
    std::vector<Bytes> segments;
    // Rounded up so that nothing is left over: 10 bytes in 3 pieces go as 4, 4 and 2. The clamping
    // below lets late pieces be empty, as with 5 bytes in 4 pieces: 2, 2, 1, 0.
    const std::size_t piece = (icc.size() + std::size_t(pieces) - 1) / std::size_t(pieces);
    for (int i = 0; i < pieces; ++i) {
        const std::size_t from = std::min(icc.size(), piece * std::size_t(i));
        const std::size_t to = std::min(icc.size(), from + piece);
        const std::size_t length = 16 + (to - from);  // length, mark, number, count, piece
        Bytes s = {0xFF,
                   0xE2,
                   std::uint8_t(length >> 8),
                   std::uint8_t(length),
                   'I',
                   'C',
                   'C',
                   '_',
                   'P',
                   'R',
                   'O',
                   'F',
                   'I',
                   'L',
                   'E',
                   0,
                   std::uint8_t(i + 1),
                   std::uint8_t(pieces)};
        s.insert(s.end(), icc.begin() + std::ptrdiff_t(from), icc.begin() + std::ptrdiff_t(to));
        segments.push_back(std::move(s));
    }
    // Only the order changes, not the numbers inside, so a reader must join the pieces by number.
    if (reversed)
        std::reverse(segments.begin(), segments.end());
    Bytes out(jpeg.begin(), jpeg.begin() + 2);  // SOI
    for (const Bytes& s : segments)
        out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// Returns false when a checked libheif step fails, including when there is no encoder for the
// format. Owners are declared after the context, so they are released before it.
bool WriteHeif(const QImage& upright, const HeifOptions& how, const std::filesystem::path& path) {
    // Turned left here; the orientation set below tells readers to turn it right again. An upright
    // 64 × 48 is stored as 48 × 64.
    const QImage stored = how.turned ? upright.transformed(QTransform().rotate(-90)) : upright;
    const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    heif_encoder* raw_encoder = nullptr;
    if (!context ||
        heif_context_get_encoder_for_format(
            context.get(), how.avif ? heif_compression_AV1 : heif_compression_HEVC, &raw_encoder)
                .code != heif_error_Ok)
        return false;
    const std::unique_ptr<heif_encoder, EncoderRelease> encoder(raw_encoder);
    heif_encoder_set_lossy_quality(encoder.get(), 95);

    heif_image* raw_image = nullptr;
    if (heif_image_create(stored.width(), stored.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &raw_image)
            .code != heif_error_Ok)
        return false;
    const std::unique_ptr<heif_image, ImageRelease> image(raw_image);
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, stored.width(), stored.height(),
                             8)
            .code != heif_error_Ok)
        return false;
    SetRgb(image.get(), stored);

    const std::unique_ptr<heif_encoding_options, OptionsFree> options(
        heif_encoding_options_alloc());
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(heif_nclx_color_profile_alloc());
    if (!options || !nclx)
        return false;
    // Only labels the pixels as P3 with the sRGB curve; the numbers are not converted, so
    // `upright` must already hold P3 values.
    if (how.p3_nclx) {
        heif_nclx_color_profile_set_color_primaries(nclx.get(),
                                                    heif_color_primaries_SMPTE_EG_432_1);
        heif_nclx_color_profile_set_transfer_characteristics(
            nclx.get(), heif_transfer_characteristic_IEC_61966_2_1);
        nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
        nclx->full_range_flag = 1;
        if (heif_image_set_nclx_color_profile(image.get(), nclx.get()).code != heif_error_Ok)
            return false;
        // Left on, libheif would leave the nclx box out.
        options->macOS_compatibility_workaround_no_nclx_profile = 0;
    }
    if (how.turned)
        options->image_orientation = heif_orientation_rotate_90_cw;
    heif_image_handle* raw_handle = nullptr;
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(),
                                  &raw_handle)
            .code != heif_error_Ok)
        return false;
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(raw_handle);
    // Exif repeats the turn already given in the encoding options, so a reader that obeys both
    // turns the picture twice. It is attached through the handle, which exists only after
    // encoding.
    const Bytes exif = ExifTurnedRight();
    if (how.turned &&
        heif_context_add_exif_metadata(context.get(), handle.get(), exif.data(), int(exif.size()))
                .code != heif_error_Ok)
        return false;
    // All before this stays in memory, so an earlier failure leaves no file behind.
    return heif_context_write_to_file(context.get(), path.c_str()).code == heif_error_Ok;
}

}  // namespace modern

// x265, which libheif encodes the HEIC fixtures with, keeps a few buffers until the
// process ends; they are not ours to free, so LeakSanitizer is told to pass them over.
extern "C" const char* __lsan_default_suppressions();
// The sanitizer's runtime finds this by its unmangled name, hence extern "C" and global scope.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libx265.so\n";
}
