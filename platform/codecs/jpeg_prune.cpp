#include "platform/codecs/jpeg_prune.h"

#include <array>

namespace codecs::jpeg {

bool EighthReadsAc(const Layout& layout, int index) {
    // libjpeg's rule for each component's scaled DCT size: doubled from the smallest while
    // the component's sampling divides the largest by twice that size on both axes.
    const Component& c = layout.components[std::size_t(index)];
    return layout.MaxH() % (c.h * 2) == 0 && layout.MaxV() % (c.v * 2) == 0;
}

std::optional<std::vector<std::uint8_t>> PrunedForEighth(std::span<const std::uint8_t> bytes,
                                                         const Layout& layout) {
    if (layout.frame_marker != 0xC2 || !layout.has_end || layout.scans_cut || layout.scans.empty())
        return std::nullopt;
    const std::size_t count = layout.components.size();
    std::vector<bool> reads_ac(count);
    for (std::size_t i = 0; i < count; ++i)
        reads_ac[i] = EighthReadsAc(layout, int(i));

    // Which coefficients of each component some scan brings to their last bit.
    std::vector<std::array<bool, 64>> complete(count);
    std::vector<bool> keep(layout.scans.size(), true);
    bool drops_any = false;
    for (std::size_t k = 0; k < layout.scans.size(); ++k) {
        const Scan& scan = layout.scans[k];
        if (scan.ss > scan.se || scan.se > 63)
            return std::nullopt;  // libjpeg refuses it; let it say so
        for (int index : scan.components)
            if (scan.al == 0)
                for (int z = scan.ss; z <= scan.se; ++z)
                    complete[std::size_t(index)][std::size_t(z)] = true;
        // AC scans have a single component; DC scans are always read.
        if (scan.ss > 0 && scan.components.size() == 1 &&
            !reads_ac[std::size_t(scan.components[0])]) {
            keep[k] = false;
            drops_any = true;
        }
    }
    if (!drops_any)
        return std::nullopt;
    // The whole file's decode smooths blocks (the DC too, where no AC scan came) unless the
    // DC and the first nine AC coefficients of every component reach their last bit; the
    // decode without the AC scans cannot smooth as it does, so it must not be needed.
    constexpr std::size_t kSmoothingReads = 10;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t needed = reads_ac[i] ? 64 : kSmoothingReads;
        for (std::size_t z = 0; z < needed; ++z)
            if (!complete[i][z])
                return std::nullopt;
    }

    std::vector<std::uint8_t> pruned;
    pruned.reserve(bytes.size());
    std::size_t from = 0;
    for (std::size_t k = 0; k < layout.scans.size(); ++k) {
        const Scan& scan = layout.scans[k];
        if (keep[k])
            continue;
        pruned.insert(pruned.end(), bytes.begin() + std::ptrdiff_t(from),
                      bytes.begin() + std::ptrdiff_t(scan.begin));
        from = scan.end;
    }
    pruned.insert(pruned.end(), bytes.begin() + std::ptrdiff_t(from), bytes.end());
    return pruned;
}

}  // namespace codecs::jpeg
