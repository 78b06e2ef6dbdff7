/*
 * Builds HEIC files box by box and checks that the decoder accepts a moderate number of grid tiles
 * but refuses too many. TileOf cuts the decoder configuration and coded picture out of a 16 × 16
 * HEIC that libheif wrote, and Grid wraps them in fresh boxes where every tile item points at that
 * one picture. The test therefore pays for one encoding, however many tiles a case has, and passes
 * the bytes straight to DecodeMemory.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "fixtures.h"
#include "modern_fixtures.h"
#include "platform/codecs/codecs.h"

namespace {

using namespace fixtures;
using namespace modern;

// Zero bytes give 0, and past four the high ones are shifted out. Nothing is bounds-checked: the
// caller keeps the range inside `b`.
std::uint32_t Be(const Bytes& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | b[at + std::size_t(i)];
    return v;
}

// Appends the low `bytes` bytes of `v`, highest first: 300 in two bytes becomes 1, 44. Takes at
// most four bytes, as a wider shift would be undefined.
void PutBe(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

struct Box {
    std::size_t at = 0, body = 0, end = 0;  // where it starts, its contents, its end
};

// The first box of `type` among the boxes in [from, to).
std::optional<Box> Find(const Bytes& b, std::size_t from, std::size_t to, std::string_view type) {
    while (from + 8 <= to) {
        const std::size_t size = Be(b, from, 4);
        // A size below 8 would not get past its own header, and 0 would loop for ever. The special
        // sizes 0 (to the end) and 1 (64-bit) thus count as not found.
        if (size < 8 || from + size > to)
            return std::nullopt;
        if (std::string_view(reinterpret_cast<const char*>(&b[from + 4]), 4) == type)
            return Box{from, from + 8, from + size};
        from += size;
    }
    return std::nullopt;
}

// What a tile needs from a small HEIC that libheif wrote: its hvcC box, whole, and the
// coded picture of its primary item.
struct Tile {
    Bytes hvcc;
    Bytes coded;
};

Tile TileOf(const Bytes& heic) {
    Tile tile;
    const auto meta = Find(heic, 0, heic.size(), "meta");
    EXPECT_TRUE(meta);
    // meta is a full box: four bytes of version and flags precede its children.
    const std::size_t children = meta->body + 4;
    const auto iprp = Find(heic, children, meta->end, "iprp");
    const auto ipco = Find(heic, iprp->body, iprp->end, "ipco");
    const auto hvcc = Find(heic, ipco->body, ipco->end, "hvcC");
    // Copied with its header, since Grid puts it into ipco unchanged.
    tile.hvcc.assign(heic.begin() + std::ptrdiff_t(hvcc->at),
                     heic.begin() + std::ptrdiff_t(hvcc->end));
    // iloc: one item (the picture) with one extent, as libheif writes a single image.
    const auto iloc = Find(heic, children, meta->end, "iloc");
    const int version = heic[iloc->body];
    std::size_t at = iloc->body + 4;
    // Each size is half a byte: 0x44 means 4-byte offsets and 4-byte lengths.
    const int offset_size = heic[at] >> 4, length_size = heic[at] & 15;
    const int base_size = heic[at + 1] >> 4, index_size = version >= 1 ? heic[at + 1] & 15 : 0;
    at += 2;
    const int id_bytes = version == 2 ? 4 : 2;
    at += std::size_t(id_bytes);  // item count
    at += std::size_t(id_bytes);  // item id
    if (version >= 1)
        at += 2;  // construction method
    at += 2;      // data reference
    const std::uint32_t base = base_size ? Be(heic, at, base_size) : 0;
    at += std::size_t(base_size);
    at += 2;  // extent count
    at += std::size_t(index_size);
    // Added to `base`, this counts from the start of the file, not of a box.
    const std::uint32_t offset = Be(heic, at, offset_size);
    const std::uint32_t length = Be(heic, at + std::size_t(offset_size), length_size);
    tile.coded.assign(heic.begin() + std::ptrdiff_t(base + offset),
                      heic.begin() + std::ptrdiff_t(base + offset + length));
    return tile;
}

// A `full_version` of 0 or more adds four bytes, the version and zero flags; -1 makes a plain box.
// A two-byte body gives a size of 10 plain and 14 full.
Bytes BoxOf(std::string_view type, const Bytes& body, int full_version = -1) {
    Bytes b;
    PutBe(b, std::uint32_t(8 + body.size() + (full_version >= 0 ? 4 : 0)), 4);
    b.insert(b.end(), type.begin(), type.end());
    if (full_version >= 0)
        PutBe(b, std::uint32_t(full_version) << 24, 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A HEIC whose primary item is a grid of `columns` × `rows` tiles of 16 × 16, every one
// pointing at the same coded picture.
Bytes Grid(const Tile& tile, int columns, int rows) {
    const int tiles = columns * rows;
    // Tiles take ids 1 to `tiles` and the grid the next one: 2 × 2 gives 1 to 4 and 5. Ids are
    // written in 16 bits, so `tiles` + 1 must not exceed 65535.
    const auto grid_id = std::uint32_t(tiles + 1);
    Bytes ftyp =
        BoxOf("ftyp", {'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'});

    Bytes hdlr_body(4, 0);
    hdlr_body.insert(hdlr_body.end(), {'p', 'i', 'c', 't'});
    // Twelve reserved bytes and the zero that ends an empty name.
    hdlr_body.resize(hdlr_body.size() + 13, 0);
    Bytes pitm_body;
    PutBe(pitm_body, grid_id, 2);
    Bytes iinf_body;
    PutBe(iinf_body, std::uint32_t(tiles + 1), 2);
    for (int i = 1; i <= tiles + 1; ++i) {
        Bytes infe;
        PutBe(infe, std::uint32_t(i), 2);
        PutBe(infe, 0, 2);
        const std::string_view type = i <= tiles ? "hvc1" : "grid";
        infe.insert(infe.end(), type.begin(), type.end());
        infe.push_back(0);
        const Bytes box = BoxOf("infe", infe, 2);
        iinf_body.insert(iinf_body.end(), box.begin(), box.end());
    }
    Bytes dimg;
    PutBe(dimg, grid_id, 2);
    PutBe(dimg, std::uint32_t(tiles), 2);
    for (int i = 1; i <= tiles; ++i)
        PutBe(dimg, std::uint32_t(i), 2);
    const Bytes iref = BoxOf("iref", BoxOf("dimg", dimg), 0);
    Bytes ispe_tile, ispe_grid;
    for (const std::uint32_t v : {16u, 16u})
        PutBe(ispe_tile, v, 4);
    PutBe(ispe_grid, std::uint32_t(columns * 16), 4);
    PutBe(ispe_grid, std::uint32_t(rows * 16), 4);
    // ipma refers to properties by their place here, counted from 1: hvcC is 1, the tile's ispe 2,
    // the grid's ispe 3. Reordering them means changing ipma too.
    Bytes ipco_body = tile.hvcc;
    for (const Bytes& ispe : {BoxOf("ispe", ispe_tile, 0), BoxOf("ispe", ispe_grid, 0)})
        ipco_body.insert(ipco_body.end(), ispe.begin(), ispe.end());
    Bytes ipma;
    PutBe(ipma, std::uint32_t(tiles + 1), 4);
    for (int i = 1; i <= tiles; ++i) {
        PutBe(ipma, std::uint32_t(i), 2);
        // Two properties: 1, with the top bit marking it essential, and 2.
        ipma.insert(ipma.end(), {2, 0x81, 0x02});
    }
    PutBe(ipma, grid_id, 2);
    ipma.insert(ipma.end(), {1, 0x83});
    Bytes iprp_body = BoxOf("ipco", ipco_body);
    const Bytes ipma_box = BoxOf("ipma", ipma, 0);
    iprp_body.insert(iprp_body.end(), ipma_box.begin(), ipma_box.end());

    // iloc last, as its offsets need the size of everything before the data.
    const auto meta_with = [&](const Bytes& iloc) {
        Bytes body;
        for (const Bytes& box : {BoxOf("hdlr", hdlr_body, 0), BoxOf("pitm", pitm_body, 0),
                                 BoxOf("iinf", iinf_body, 0), iref, BoxOf("iprp", iprp_body), iloc})
            body.insert(body.end(), box.begin(), box.end());
        return BoxOf("meta", body, 0);
    };
    const auto iloc_at = [&](std::uint32_t data_at) {
        Bytes body = {0x44, 0x00};
        PutBe(body, std::uint32_t(tiles + 1), 2);
        for (int i = 1; i <= tiles + 1; ++i) {
            PutBe(body, std::uint32_t(i), 2);
            PutBe(body, 0, 2);
            PutBe(body, 1, 2);
            const bool is_tile = i <= tiles;
            PutBe(body, is_tile ? data_at : data_at + std::uint32_t(tile.coded.size()), 4);
            // The grid's 8 bytes are the length of `grid_descriptor`, which follows the coded
            // picture in mdat.
            PutBe(body, is_tile ? std::uint32_t(tile.coded.size()) : 8, 4);
        }
        return BoxOf("iloc", body, 0);
    };
    // Offsets always take four bytes, so a trial iloc with offset 0 gives meta its final size. The
    // 8 added below is the mdat header.
    const std::size_t meta_size = meta_with(iloc_at(0)).size();
    const auto data_at = std::uint32_t(ftyp.size() + meta_size + 8);
    // Version, flags (0 for 16-bit dimensions), then rows and columns less one, each in a byte, so
    // at most 256 a side.
    Bytes grid_descriptor = {0, 0, std::uint8_t(rows - 1), std::uint8_t(columns - 1)};
    PutBe(grid_descriptor, std::uint32_t(columns * 16), 2);
    PutBe(grid_descriptor, std::uint32_t(rows * 16), 2);
    Bytes mdat_body = tile.coded;
    mdat_body.insert(mdat_body.end(), grid_descriptor.begin(), grid_descriptor.end());

    Bytes file = ftyp;
    for (const Bytes& box : {meta_with(iloc_at(data_at)), BoxOf("mdat", mdat_body)})
        file.insert(file.end(), box.begin(), box.end());
    return file;
}

struct GridCase {
    const char* name;
    int columns, rows;
    bool decodes;
};

class HeifGrid : public testing::TestWithParam<GridCase> {};

// libheif's cost grows with the square of the tile count: past a bound the file is refused
// before it is decoded.
TEST_P(HeifGrid, IsRefusedWhenItHasTooManyTiles) {
    // Encoded once and shared by the cases run in this process.
    static const Tile tile = [] {
        QImage grey(16, 16, QImage::Format_RGB32);
        grey.fill(QColor(100, 100, 100));
        EXPECT_TRUE(WriteHeif(grey, {}, PathFor("tile.heic")));
        return TileOf(ReadAll(PathFor("tile.heic")));
    }();
    const GridCase& c = GetParam();
    const auto picture = codecs::DecodeMemory(Grid(tile, c.columns, c.rows), {});
    if (!c.decodes) {
        ASSERT_FALSE(picture);
        EXPECT_EQ(picture.code(), core::Failure::TooComplex) << picture.reason();
        // rfind from position 0 tests only the start of the text, leaving the rest of the message
        // free.
        EXPECT_EQ(picture.reason().rfind("В HEIF/AVIF слишком много частей: ", 0), 0u)
            << picture.reason();
        return;
    }
    ASSERT_TRUE(picture) << picture.reason();
    EXPECT_EQ(picture->width, c.columns * 16);
    EXPECT_EQ(picture->height, c.rows * 16);
    // The last pixel lies in the bottom right tile, so it shows that the grid was filled to its
    // end. The margin of 4 allows for lossy coding.
    EXPECT_NEAR(gdi::GreenOf(picture->pixels.row(c.rows * 16 - 1)[c.columns * 16 - 1]), 100, 4);
}

// 1000 tiles must pass and 10000 must not, so the bound can move between them without breaking the
// test.
INSTANTIATE_TEST_SUITE_P(Tiles, HeifGrid,
                         testing::Values(GridCase{"four", 2, 2, true},
                                         GridCase{"many_within_the_bound", 40, 25, true},
                                         // 1600 × 1600 of 16 × 16 tiles.
                                         GridCase{"ten_thousand", 100, 100, false}),
                         [](const testing::TestParamInfo<GridCase>& test) {
                             return std::string(test.param.name);
                         });

}  // namespace
