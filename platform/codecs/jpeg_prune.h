#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/codecs/jpeg_markers.h"

namespace codecs::jpeg {

// A decode at 1/8 turns each 8 × 8 block into one pixel from its DC coefficient alone,
// except for components whose blocks cover fewer output pixels than the largest (4:2:0
// chroma decoded with the 2 × 2 inverse DCT), which read their AC coefficients too. This
// returns the bytes of the progressive file without the AC scans of every component whose
// AC coefficients that decode never reads, so that decoding them (with block smoothing
// off) gives exactly the pixels of decoding the whole file at 1/8. Nothing when no scan
// can go, or when the file is not one where that identity holds: not Huffman-coded
// progressive, cut off before its end marker, or one whose whole decode smooths blocks: a
// component whose DC or first nine AC coefficients never reach their last bit, or one that
// keeps its AC scans left with any coefficient short of it.
std::optional<std::vector<std::uint8_t>> PrunedForEighth(std::span<const std::uint8_t> bytes,
                                                         const Layout& layout);

// Whether a decode at 1/8 reads the AC coefficients of component `index`: libjpeg gives a
// component an inverse DCT larger than 1 × 1 where its sampling leaves room for it.
bool EighthReadsAc(const Layout& layout, int index);

}  // namespace codecs::jpeg
