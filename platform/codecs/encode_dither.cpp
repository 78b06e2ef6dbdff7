#include "platform/codecs/encode_dither.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "platform/codecs/encode_bands.h"

namespace codecs::encode {

namespace {

// The colour cube is cut into cells of 8 levels a side; each cell lists the palette
// entries that can be nearest to some colour inside it, usually a handful of 256.
constexpr int kCellShift = 3;
constexpr int kCellsPerSide = 256 >> kCellShift;
constexpr int kCellCount = kCellsPerSide * kCellsPerSide * kCellsPerSide;
// Pixels per dithering band; each band starts afresh, so fewer bands show fewer seams,
// and this many keeps every core busy from about 16 MP up.
constexpr std::size_t kBandPixels = std::size_t(1) << 20;
// The palette's means are taken over whole rows, evenly spaced, of about this many pixels
// at most: more moves them by less than a level.
constexpr std::int64_t kRefinePixels = 4'000'000;

int Squared(int value) {
    return value * value;
}

class NearestColour {
    struct Candidate {
        int nearest;  // the squared distance from the cell to the entry
        std::uint8_t index;
    };

public:
    explicit NearestColour(std::span<const PaletteColour> palette) : palette_(palette) {}

    // Lists the candidates of every cell, a slab of cells of one red level per band. Until
    // then, Find searches every entry.
    bool Build() {
        std::vector<std::vector<Candidate>> slabs(kCellsPerSide);
        std::vector<std::uint32_t> counts(static_cast<std::size_t>(kCellCount));
        auto slab = [&](int red) { BuildSlab(red, slabs[std::size_t(red)], counts); };
        if (!RunBands(kCellsPerSide, slab))
            return false;
        first_.resize(std::size_t(kCellCount) + 1);
        std::uint32_t at = 0;
        for (int cell = 0; cell < kCellCount; ++cell) {
            first_[std::size_t(cell)] = at;
            at += counts[std::size_t(cell)];
        }
        first_[std::size_t(kCellCount)] = at;
        candidates_.reserve(at);
        for (const std::vector<Candidate>& list : slabs)
            candidates_.insert(candidates_.end(), list.begin(), list.end());
        return true;
    }

    // The entry nearest to the colour; of equally near ones, the first. Candidates come in
    // order of how near their cell comes to them, so the search stops at the first one that
    // cannot beat the best so far.
    std::uint8_t Find(int red, int green, int blue) const {
        if (first_.empty())
            return Search(red, green, blue);
        const int cell = (red >> kCellShift) * kCellsPerSide * kCellsPerSide +
                         (green >> kCellShift) * kCellsPerSide + (blue >> kCellShift);
        const Candidate* candidate = candidates_.data() + first_[std::size_t(cell)];
        const Candidate* const end = candidates_.data() + first_[std::size_t(cell) + 1];
        std::uint8_t best = candidate->index;
        int best_distance = Distance(palette_[best], red, green, blue);
        while (++candidate < end && candidate->nearest <= best_distance) {
            const int distance = Distance(palette_[candidate->index], red, green, blue);
            if (distance < best_distance ||
                (distance == best_distance && candidate->index < best)) {
                best_distance = distance;
                best = candidate->index;
            }
        }
        return best;
    }

private:
    // Every entry in turn: for a picture of fewer pixels than there are cells, cheaper
    // than building the cells, and the same answer.
    std::uint8_t Search(int red, int green, int blue) const {
        std::uint8_t best = 0;
        int best_distance = Distance(palette_[0], red, green, blue);
        for (std::size_t i = 1; i < palette_.size(); ++i)
            if (const int distance = Distance(palette_[i], red, green, blue);
                distance < best_distance) {
                best_distance = distance;
                best = std::uint8_t(i);
            }
        return best;
    }

    static int Distance(const PaletteColour& colour, int red, int green, int blue) {
        return Squared(colour.red - red) + Squared(colour.green - green) +
               Squared(colour.blue - blue);
    }

    // The nearest and farthest a colour is from any point of the cell's span [low, low + 7]
    // along one channel, squared.
    static int Nearest(int value, int low) {
        const int high = low + (1 << kCellShift) - 1;
        return value < low ? Squared(low - value) : value > high ? Squared(value - high) : 0;
    }
    static int Farthest(int value, int low) {
        const int high = low + (1 << kCellShift) - 1;
        return std::max(Squared(value - low), Squared(value - high));
    }

    // An entry can be nearest to a point of the cell only if the cell comes closer to it
    // than the farthest corner comes to the entry that is best in the worst case.
    void BuildSlab(int red_cell, std::vector<Candidate>& list,
                   std::vector<std::uint32_t>& counts) const {
        const std::size_t size = palette_.size();
        std::vector<int> nearest(size);
        const int red = red_cell << kCellShift;
        for (int green_cell = 0; green_cell < kCellsPerSide; ++green_cell)
            for (int blue_cell = 0; blue_cell < kCellsPerSide; ++blue_cell) {
                const int green = green_cell << kCellShift, blue = blue_cell << kCellShift;
                int bound = 3 * 255 * 255 + 1;
                for (std::size_t i = 0; i < size; ++i) {
                    const PaletteColour& colour = palette_[i];
                    nearest[i] = Nearest(colour.red, red) + Nearest(colour.green, green) +
                                 Nearest(colour.blue, blue);
                    bound =
                        std::min(bound, Farthest(colour.red, red) + Farthest(colour.green, green) +
                                            Farthest(colour.blue, blue));
                }
                const std::size_t start = list.size();
                for (std::size_t i = 0; i < size; ++i)
                    if (nearest[i] <= bound)
                        list.push_back({nearest[i], std::uint8_t(i)});
                std::sort(list.begin() + std::ptrdiff_t(start), list.end(),
                          [](const Candidate& a, const Candidate& b) {
                              return a.nearest != b.nearest ? a.nearest < b.nearest
                                                            : a.index < b.index;
                          });
                const auto count = std::uint32_t(list.size() - start);
                counts[std::size_t((red_cell * kCellsPerSide + green_cell) * kCellsPerSide +
                                   blue_cell)] = count;
            }
    }

    std::span<const PaletteColour> palette_;
    std::vector<std::uint32_t> first_;
    std::vector<Candidate> candidates_;
};

struct DitherJob {
    gdi::ConstBitmapView pixels;
    std::span<const PaletteColour> palette;
    const NearestColour* nearest;
    RowBands bands;
    std::uint8_t* indices;

    void operator()(int band) const {
        Rows(band, indices + std::size_t(bands.first(band)) * std::size_t(pixels.width));
    }

    // The band's rows into `out`, which holds them and nothing above them. Errors are
    // kept in sixteenths, one slot of margin at either end of a row.
    void Rows(int band, std::uint8_t* out_rows) const {
        const int width = pixels.width;
        std::vector<int> here(std::size_t(width + 2) * 3), below(here.size());
        for (int y = bands.first(band); y < bands.end(band); ++y) {
            std::fill(below.begin(), below.end(), 0);
            const gdi::Pixel* row = pixels.row(y);
            std::uint8_t* out = out_rows + std::size_t(y - bands.first(band)) * std::size_t(width);
            // Serpentine: even rows run rightwards, odd rows leftwards.
            const int step = y % 2 == 0 ? 1 : -1;
            for (int i = 0; i < width; ++i) {
                const int x = step > 0 ? i : width - 1 - i;
                int* error = &here[std::size_t(x + 1) * 3];
                const int wanted[3] = {
                    std::clamp(gdi::RedOf(row[x]) + ((error[0] + 8) >> 4), 0, 255),
                    std::clamp(gdi::GreenOf(row[x]) + ((error[1] + 8) >> 4), 0, 255),
                    std::clamp(gdi::BlueOf(row[x]) + ((error[2] + 8) >> 4), 0, 255)};
                const std::uint8_t index = nearest->Find(wanted[0], wanted[1], wanted[2]);
                out[x] = index;
                const PaletteColour& got = palette[index];
                const int missed[3] = {wanted[0] - got.red, wanted[1] - got.green,
                                       wanted[2] - got.blue};
                int* ahead = error + 3 * step;
                int* under = &below[std::size_t(x + 1) * 3];
                for (int c = 0; c < 3; ++c) {
                    ahead[c] += 7 * missed[c];
                    under[c - 3 * step] += 3 * missed[c];
                    under[c] += 5 * missed[c];
                    under[c + 3 * step] += missed[c];
                }
            }
            std::swap(here, below);
        }
    }
};

bool NeedsCells(gdi::ConstBitmapView pixels) {
    return std::int64_t(pixels.width) * pixels.height > kCellCount;
}

// Sums of the pixels nearest to each entry, over one band.
struct Sums {
    std::array<std::int64_t, 256> red{}, green{}, blue{}, count{};
};

struct MeanJob {
    gdi::ConstBitmapView pixels;
    const NearestColour* nearest;
    RowBands bands;
    int row_step;  // every so many rows
    std::vector<Sums>* sums;

    void operator()(int band) const {
        Sums& mine = (*sums)[std::size_t(band)];
        const int start = (bands.first(band) + row_step - 1) / row_step * row_step;
        for (int y = start; y < bands.end(band); y += row_step) {
            const gdi::Pixel* row = pixels.row(y);
            for (int x = 0; x < pixels.width; ++x) {
                const int red = gdi::RedOf(row[x]), green = gdi::GreenOf(row[x]),
                          blue = gdi::BlueOf(row[x]);
                const std::uint8_t index = nearest->Find(red, green, blue);
                mine.red[index] += red;
                mine.green[index] += green;
                mine.blue[index] += blue;
                ++mine.count[index];
            }
        }
    }
};

}  // namespace

struct PaletteDitherer::Parts {
    NearestColour nearest;
    DitherJob job;
};

PaletteDitherer::PaletteDitherer(gdi::ConstBitmapView pixels,
                                 std::span<const PaletteColour> palette)
    : parts_(std::make_unique<Parts>(
          Parts{NearestColour(palette),
                {pixels, palette, nullptr,
                 RowBands::Of(pixels.height, std::size_t(pixels.width), kBandPixels), nullptr}})) {
    parts_->job.nearest = &parts_->nearest;
}

PaletteDitherer::~PaletteDitherer() = default;

bool PaletteDitherer::Prepare() {
    try {
        return !NeedsCells(parts_->job.pixels) || parts_->nearest.Build();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

const RowBands& PaletteDitherer::bands() const {
    return parts_->job.bands;
}

void PaletteDitherer::Band(int band, std::uint8_t* indices) const {
    parts_->job.Rows(band, indices);
}

bool DitherToPalette(gdi::ConstBitmapView pixels, std::span<const PaletteColour> palette,
                     std::span<std::uint8_t> indices) {
    try {
        PaletteDitherer ditherer(pixels, palette);
        if (!ditherer.Prepare())
            return false;
        auto job = [&](int band) {
            ditherer.Band(band, indices.data() + std::size_t(ditherer.bands().first(band)) *
                                                     std::size_t(pixels.width));
        };
        return RunBands(ditherer.bands().count(), job);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool RefinePalette(gdi::ConstBitmapView pixels, std::span<PaletteColour> palette) {
    try {
        NearestColour nearest(palette);
        if (NeedsCells(pixels) && !nearest.Build())
            return false;
        const std::int64_t picture_pixels = std::int64_t(pixels.width) * pixels.height;
        MeanJob job{pixels, &nearest,
                    RowBands::Of(pixels.height, std::size_t(pixels.width), kBandPixels),
                    int(std::max<std::int64_t>(1, picture_pixels / kRefinePixels)), nullptr};
        std::vector<Sums> sums(static_cast<std::size_t>(job.bands.count()));
        job.sums = &sums;
        if (!RunBands(job.bands.count(), job))
            return false;
        // Integer sums, added in band order: the same palette on any number of cores.
        Sums total;
        for (const Sums& band : sums)
            for (std::size_t i = 0; i < palette.size(); ++i) {
                total.red[i] += band.red[i];
                total.green[i] += band.green[i];
                total.blue[i] += band.blue[i];
                total.count[i] += band.count[i];
            }
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const std::int64_t count = total.count[i];
            if (count == 0)
                continue;
            auto mean = [count](std::int64_t sum) {
                return std::uint8_t((2 * sum + count) / (2 * count));
            };
            palette[i] = {mean(total.red[i]), mean(total.green[i]), mean(total.blue[i])};
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace codecs::encode
