/*
 * Checks the Huffman decoder by decoding a scan block by block and comparing the DC values with
 * the coefficients libjpeg reads from the same bytes. The test makes a JPEG, walks its markers,
 * reads the scan's coding, strips the byte stuffing and runs `DecodeMcu` over the result, summing
 * the differences per component. Both sides list a component's blocks in MCU order, so the vectors
 * compare directly. The reader's final position is checked as well, which catches a decoder that
 * stops short or runs on.
 */
#include <gtest/gtest.h>

#include <cstdio>  // jpeglib.h needs FILE declared first

#include <jpeglib.h>

#include <vector>

#include "jpeg_fixtures.h"
#include "platform/codecs/jpeg_huffman.h"
#include "platform/codecs/jpeg_markers.h"

namespace {

using fixtures::Bytes;

// Each component's DC values in the order its blocks come in the scan, as libjpeg reads
// the coefficients.
std::vector<std::vector<int>> LibjpegDcs(const Bytes& bytes) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The standard error handler exits the process on a fatal error, so there is no failure path
    // here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
    const int count = info.num_components;
    std::vector<std::vector<int>> dcs(static_cast<std::size_t>(count));
    // A scan of one component is not interleaved: its MCU is a single block whatever the sampling
    // factors, so the loops count blocks. At 203 × 157 that is 26 × 20.
    const bool one = count == 1;
    const int mcus_across = one ? int(info.comp_info[0].width_in_blocks) : int(info.MCUs_per_row);
    const int mcu_rows = one ? int(info.comp_info[0].height_in_blocks) : int(info.MCU_rows_in_scan);
    for (int my = 0; my < mcu_rows; ++my)
        for (int mx = 0; mx < mcus_across; ++mx)
            for (int c = 0; c < count; ++c) {
                const jpeg_component_info& comp = info.comp_info[c];
                const int h = one ? 1 : comp.h_samp_factor, v = one ? 1 : comp.v_samp_factor;
                for (int by = 0; by < v; ++by) {
                    // The last MCU may reach past the component's own blocks: 517 pixels at 2x2
                    // make 33 MCUs, so 66 luma columns where 65 hold picture. libjpeg rounds its
                    // arrays up to whole MCUs, so these blocks can be read too.
                    JBLOCKARRAY rows = (*info.mem->access_virt_barray)(
                        reinterpret_cast<j_common_ptr>(&info), arrays[c], JDIMENSION(my * v + by),
                        1, FALSE);
                    for (int bx = 0; bx < h; ++bx)
                        dcs[std::size_t(c)].push_back(rows[0][mx * h + bx][0]);
                }
            }
    jpeg_destroy_decompress(&info);
    return dcs;
}

// The scan's data without its stuffed zeros, with the reader's padding after it.
Bytes Unstuffed(const Bytes& bytes, const codecs::jpeg::Scan& scan) {
    Bytes data;
    for (std::size_t i = scan.data_begin; i < scan.end; ++i) {
        data.push_back(bytes[i]);
        // Skips the byte after each FF, so FF 00 3A becomes FF 3A. This holds only for a scan
        // without restart markers, whose second byte would be lost too.
        if (bytes[i] == 0xFF)
            ++i;
    }
    data.resize(data.size() + codecs::jpeg::kReadPadding);
    return data;
}

// Decoded MCU by MCU from its first bit, every file's scan gives each block's DC value
// as libjpeg has it and ends in its last byte: short and long codes, every sampling.
TEST(ScanHuffmanDecoder, FindsEveryBlocksDcAsLibjpegReadsIt) {
    const jpeg_fixtures::Recipe recipes[] = {
        {"h420", 517, 389, "-quality 90 -sample 2x2"},
        {"h422_odd", 333, 211, "-quality 75 -sample 2x1"},
        {"h444_long_codes", 301, 203, "-optimize -quality 100 -sample 1x1"},
        {"h411", 301, 97, "-sample 4x1 -optimize"},
        {"hgrey", 203, 157, "-grayscale -quality 95"},
        {"hcmyk", 203, 157, "", "", true},
    };
    for (const auto& recipe : recipes) {
        const Bytes bytes = jpeg_fixtures::Make(recipe);
        ASSERT_FALSE(bytes.empty()) << recipe.name;
        const auto layout = codecs::jpeg::Walk(bytes, 500);
        ASSERT_TRUE(layout && layout->scans.size() == 1) << recipe.name;
        const auto coding = codecs::jpeg::ReadScanCoding(bytes, *layout);
        ASSERT_TRUE(coding) << recipe.name;
        const auto want = LibjpegDcs(bytes);
        ASSERT_EQ(int(want.size()), coding->components);

        const Bytes data = Unstuffed(bytes, layout->scans[0]);
        const std::uint64_t bits = (data.size() - codecs::jpeg::kReadPadding) * 8;
        std::vector<std::vector<int>> got(want.size());
        std::vector<int> value(want.size(), 0);
        codecs::jpeg::BitReader reader(data.data(), 0);
        // The first component's blocks come first in each MCU.
        const std::size_t per_mcu = coding->components > 1 ? coding->first_block[1] : 1;
        // With 2x2 sampling, 517 × 389 gives 3300 luma blocks, four to an MCU: 825 MCUs.
        const std::size_t mcus = want[0].size() / per_mcu;
        for (std::size_t mcu = 0; mcu < mcus; ++mcu)
            ASSERT_TRUE(codecs::jpeg::DecodeMcu(
                reader, *coding,
                [&](int block, int difference, std::uint64_t, std::uint64_t) {
                    const int c = coding->block_component[std::size_t(block)];
                    // The scan codes each DC as a difference from the same component's previous
                    // block, so the sums start at 0 and run on through the scan.
                    value[std::size_t(c)] += difference;
                    got[std::size_t(c)].push_back(value[std::size_t(c)]);
                }))
                << recipe.name << ": a bad code in MCU " << mcu;
        EXPECT_EQ(got, want) << recipe.name;
        EXPECT_LE(reader.Position(), bits) << recipe.name;
        // Together the two checks allow at most seven unread bits, the fill of the last byte: 100
        // bytes of data accept positions 793 to 800.
        EXPECT_GT(reader.Position() + 8, bits) << recipe.name;
    }
}

}  // namespace
