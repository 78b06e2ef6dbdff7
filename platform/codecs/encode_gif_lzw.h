#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/codecs/encode_sink.h"

// GIF's LZW coding of a picture's palette indices, by bands that the writer codes side by
// side and joins in order as each is done.
namespace codecs::encode {

// One band's codes, from a table as it is right after a clear code.
struct LzwBand {
    std::vector<std::uint8_t> bytes;
    std::uint64_t bits = 0;
    int final_width = 0;  // the width the code after the band is written at
};

// Codes `indices` (at least one), each below 1 << `min_code_size` (2 to 8). Throws
// std::bad_alloc when memory runs out.
LzwBand LzwCode(std::span<const std::uint8_t> indices, int min_code_size);

// Writes the image data that follows an image descriptor into a sink as the bands come:
// the minimum code size, the codes in sub-blocks of at most 255 bytes, and the empty block
// that ends them. The bands are joined with clear codes, so any decoder reads one ordinary
// stream. Each call answers false once the sink refused bytes.
class LzwJoiner {
public:
    LzwJoiner(int min_code_size, Sink& out);
    bool Start();
    // Joins the next band and frees its bytes; `last` ends the codes.
    bool Add(LzwBand& band, bool last);
    bool Finish();

private:
    void PutBits(std::uint32_t code, int width);
    bool PutBlocks(bool all);

    int min_code_size_;
    Sink& out_;
    std::vector<std::uint8_t> pending_;  // whole bytes not yet in a sub-block
    std::uint64_t buffer_ = 0;
    int filled_ = 0;
};

}  // namespace codecs::encode
