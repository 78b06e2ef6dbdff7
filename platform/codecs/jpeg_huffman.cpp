/*
 * Turns the Huffman table segments ahead of a JPEG's first scan into the tables and block order
 * that MCU decoding runs on. ReadScanCoding walks those segments, and ReadTables keeps each
 * definition as raw counts and symbols, a later one replacing an earlier. Build then derives codes
 * and lookups just for the tables the scan selects, so a bad table that the scan does not use is
 * no obstacle unless its segment is malformed. LongCode serves the decoding itself, where the
 * lookup made by Build holds 0.
 */
#include "platform/codecs/jpeg_huffman.h"

namespace codecs::jpeg {

namespace {

// A table as its segment gives it: how many codes of each length, and their symbols.
struct TableCodes {
    // Indexed by code length from 1 to 16; slot 0 stays zero.
    std::array<int, 17> counts{};
    std::vector<std::uint8_t> values;
    bool defined = false;
};

// Packs the bits to consume into the high byte and the DC bit count or AC step into the low one.
// AC symbol 0x32 with a 4-bit code has run 3 and size 2, so it takes 6 bits and moves 4
// coefficients. Since a length is at least 1, no entry is 0, which leaves 0 free to mean that no
// code was found.
std::uint16_t Entry(int length, int symbol, bool ac) {
    if (!ac)
        return std::uint16_t(length << 8 | symbol);
    const int run = symbol >> 4, size = symbol & 15;
    // As libjpeg walks a block: a coefficient after `run` zeros, sixteen zeros, or the end.
    const int step = size != 0 ? run + 1 : run == 15 ? 16 : 64;
    return std::uint16_t((length + size) << 8 | step);
}

// libjpeg's derivation of the canonical codes, with its checks: at most 256 codes, none
// left without room in its length, DC symbols no larger than 15.
bool Build(const TableCodes& codes, bool ac, HuffmanTable& table) {
    table.ac = ac;
    // Codes are never negative, so a length left at -1 matches nothing in LongCode.
    table.max_code.fill(-1);
    table.max_code[17] = 0x7FFFFFFF;
    std::int32_t code = 0;
    int index = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = codes.counts[std::size_t(length)];
        // Keeps index inside both the segment's symbols and the 256 slots of table.values for the
        // loop below.
        if (index + count > 256 || std::size_t(index + count) > codes.values.size())
            return false;
        // Adding this to a code of this length gives its place in values. With two codes of length
        // 2 and none shorter, length 3 starts at code 4 and index 2, so the offset is -2 and code
        // 5 finds values[3].
        table.value_offset[std::size_t(length)] = index - code;
        for (int i = 0; i < count; ++i, ++index, ++code) {
            // libjpeg's check after the codes of each length, made before each is used.
            if (code >= std::int32_t(1) << length)
                return false;
            const int symbol = codes.values[std::size_t(index)];
            if (!ac && symbol > 15)
                return false;
            table.values[std::size_t(index)] = std::uint8_t(symbol);
            table.code[std::size_t(symbol)] = std::uint16_t(code);
            table.code_length[std::size_t(symbol)] = std::uint8_t(length);
            if (length <= kLookupBits) {
                // A short code owns every index that begins with it: one of 9 bits leaves 2 free
                // bits and fills 4 slots.
                const int shift = kLookupBits - length;
                for (int fill = 0; fill < 1 << shift; ++fill)
                    table.lookup[std::size_t(code << shift | fill)] = Entry(length, symbol, ac);
            }
        }
        if (count > 0)
            table.max_code[std::size_t(length)] = code - 1;
        // Also refuses a length whose last code is all ones: two codes of length 1 leave code at
        // 2, which is not below 1 << 1.
        if (code >= std::int32_t(1) << length)
            return false;
        code <<= 1;
    }
    // Runs after the whole lookup is filled, because the second code of a pair can be any entry of
    // it.
    if (ac)
        for (std::size_t i = 0; i < table.lookup.size(); ++i) {
            const int first = table.lookup[i];
            if (first == 0)
                continue;
            const int bits = first >> 8, step = first & 0xFF;
            std::uint32_t pair = std::uint32_t(bits | step << 5);
            // After a step of 64 the block is over and the next bits are a DC code, which this AC
            // table must not read.
            if (bits < kLookupBits && step < 64) {
                // The shift brings in zeros at the low end that are not real data. The entry found
                // counts only if its bits, with the first code's, fit in kLookupBits, as then no
                // invented zero took part in it.
                const int second = table.lookup[(i << bits) & (table.lookup.size() - 1)];
                if (second != 0 && bits + (second >> 8) <= kLookupBits)
                    pair |= std::uint32_t((bits + (second >> 8)) << 12 | (step + (second & 0xFF))
                                                                             << 17);
            }
            table.pairs[i] = pair;
        }
    return true;
}

int BigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return int(bytes[at]) << 8 | bytes[at + 1];
}

// One DHT segment's tables into `defined_tables` (DC 0-3, AC 4-7), as libjpeg reads them.
bool ReadTables(std::span<const std::uint8_t> segment, std::array<TableCodes, 8>& defined_tables) {
    std::size_t at = 0;
    // A table needs 17 bytes before its symbols: one for class and id, sixteen for the counts.
    while (segment.size() - at > 16) {
        const int index = segment[at];
        int total = 0;
        TableCodes codes;
        for (int length = 1; length <= 16; ++length)
            total += codes.counts[std::size_t(length)] = segment[at + std::size_t(length)];
        at += 17;
        if (total > 256 || std::size_t(total) > segment.size() - at)
            return false;
        codes.values.assign(segment.begin() + std::ptrdiff_t(at),
                            segment.begin() + std::ptrdiff_t(at) + total);
        at += std::size_t(total);
        const int id = index & 0x0F;
        // Bit 4 alone may be set above the id: 0x11 is AC table 1 and goes to slot 5, while 0x21
        // is refused.
        if ((index & 0xEF) != id || id > 3)
            return false;
        codes.defined = true;
        defined_tables[std::size_t((index & 0x10 ? 4 : 0) + id)] = std::move(codes);
    }
    // Leftover bytes too few for another table make the segment invalid.
    return at == segment.size();
}

}  // namespace

// Expects a layout that Walk made from these same bytes: Walk has checked each segment length on
// the way to the scan, so the subtraction of 2 and the reads below stay in range.
std::optional<ScanCoding> ReadScanCoding(std::span<const std::uint8_t> bytes,
                                         const Layout& layout) {
    if (layout.scans.empty())
        return std::nullopt;
    const Scan& scan = layout.scans[0];
    if (scan.ss != 0 || scan.se != 63 || scan.ah != 0 || scan.al != 0 || scan.components.empty() ||
        scan.components.size() > 4)
        return std::nullopt;

    // The tables in force at the scan: the last definition of each before it.
    std::array<TableCodes, 8> defined_tables;
    std::size_t at = 2;
    while (at < scan.begin) {
        while (at < scan.begin && bytes[at] != 0xFF)
            ++at;
        while (at + 1 < scan.begin && bytes[at + 1] == 0xFF)
            ++at;
        if (at + 4 > scan.begin)
            break;
        const int marker = bytes[at + 1];
        const std::size_t length = std::size_t(BigEndian16(bytes, at + 2));
        if (marker == 0xC4 && !ReadTables(bytes.subspan(at + 4, length - 2), defined_tables))
            return std::nullopt;
        at += 2 + length;
    }

    ScanCoding coding;
    // Sized once, before any pointer into it is taken; growing it later would leave dc and ac
    // dangling.
    coding.tables.resize(8);
    coding.components = int(scan.components.size());
    // The selectors follow the component count in the scan header, in the scan's order.
    const std::size_t selectors = scan.begin + 5;
    // Each component has two bytes here, its id and then its table numbers, DC in the high half.
    // Components may share a table, which is then built again with the same result.
    for (int c = 0; c < coding.components; ++c) {
        const int tables = bytes[selectors + 2 * std::size_t(c) + 1];
        const int dc = tables >> 4, ac = tables & 15;
        if (dc > 3 || ac > 3 || !defined_tables[std::size_t(dc)].defined ||
            !defined_tables[std::size_t(4 + ac)].defined)
            return std::nullopt;
        HuffmanTable& dc_table = coding.tables[std::size_t(dc)];
        HuffmanTable& ac_table = coding.tables[std::size_t(4 + ac)];
        if (!Build(defined_tables[std::size_t(dc)], false, dc_table) ||
            !Build(defined_tables[std::size_t(4 + ac)], true, ac_table))
            return std::nullopt;
        // A scan of one component has MCUs of one block, whatever its sampling.
        const Component& component =
            layout.components[std::size_t(scan.components[std::size_t(c)])];
        // With 2x2 luma and two 1x1 chroma components this gives 4 + 1 + 1 = 6 blocks, with
        // first_block 0, 4 and 5.
        const int blocks = coding.components == 1 ? 1 : component.h * component.v;
        if (coding.blocks + blocks > kMaxMcuBlocks)
            return std::nullopt;
        coding.first_block[std::size_t(c)] = std::uint8_t(coding.blocks);
        for (int b = 0; b < blocks; ++b, ++coding.blocks) {
            coding.block_component[std::size_t(coding.blocks)] = std::uint8_t(c);
            coding.dc[std::size_t(coding.blocks)] = &dc_table;
            coding.ac[std::size_t(coding.blocks)] = &ac_table;
        }
    }
    return coding;
}

// Needs the code at the top of `bits` and a lookup that gave 0, since lengths up to kLookupBits
// are not tried again. In canonical order the prefix of a longer code is above the largest code of
// any shorter length, so the first length that passes the comparison is the right one.
std::uint16_t LongCode(const HuffmanTable& table, std::uint64_t bits) {
    for (int length = kLookupBits + 1; length <= 16; ++length) {
        const auto code = std::int32_t(bits >> (64 - length));
        if (code <= table.max_code[std::size_t(length)])
            return Entry(length,
                         table.values[std::size_t(code + table.value_offset[std::size_t(length)])],
                         table.ac);
    }
    return 0;
}

}  // namespace codecs::jpeg
