/*
 * Maps a JPEG's structure without decoding it: the frame's size and components, and for each scan
 * its header, the extent of its coded data and the offsets of its restart markers. Walk goes from
 * segment to segment and hands the frame and scan headers to ReadFrame and ReadScanHeader.
 * SkipEntropyData then carries it over the coded data, which has no length field, to the next
 * marker. The frame has to come before a scan, whose component ids are resolved against it. A
 * malformed header or a refused marker gives no layout at all.
 */
#include "platform/codecs/jpeg_markers.h"

#include <algorithm>
#include <cstring>

#include "platform/codecs/jpeg_coded_bytes.h"

namespace codecs::jpeg {

namespace {

// The caller makes sure that at + 1 is within the bytes.
int BigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return int(bytes[at]) << 8 | bytes[at + 1];
}

bool IsRestart(int marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// The segments libjpeg reads or skips. It stops with an error at any other marker (the
// reserved ones and JPG, DHP, EXP, JPGn), which the faster ways, cutting the file up, might
// never meet.
bool LibjpegTakes(int marker) {
    return IsFrame(marker) || marker == 0xC4 || marker == 0xCC ||
           (marker >= 0xDA && marker <= 0xDD) || (marker >= 0xE0 && marker <= 0xEF) ||
           marker == 0xFE;
}

// May leave `layout` partly filled when it returns false; Walk then drops the whole layout.
bool ReadFrame(std::span<const std::uint8_t> segment, Layout& layout) {
    if (segment.size() < 6)
        return false;
    layout.precision = segment[0];
    layout.height = BigEndian16(segment, 1);
    layout.width = BigEndian16(segment, 3);
    const int count = segment[5];
    // The size must match exactly: three components make 6 + 9 = 15 bytes.
    if (count < 1 || segment.size() != 6 + std::size_t(count) * 3)
        return false;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* c = segment.data() + 6 + 3 * i;
        // The sampling byte holds h in its high half and v in its low one, so 0x21 is h 2, v 1.
        const Component component{c[0], c[1] >> 4, c[1] & 15};
        if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4)
            return false;
        layout.components.push_back(component);
    }
    return true;
}

bool ReadScanHeader(std::span<const std::uint8_t> segment, const Layout& layout, Scan& scan) {
    if (segment.empty())
        return false;
    const std::size_t count = segment[0];
    // One count byte, two bytes a component and three at the end: 10 bytes for three components.
    if (count < 1 || count > 4 || segment.size() != 4 + count * 2)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const int id = segment[1 + 2 * i];
        const auto found = std::find_if(layout.components.begin(), layout.components.end(),
                                        [id](const Component& c) { return c.id == id; });
        if (found == layout.components.end())
            return false;
        // Scans hold the component's index in the frame, not its id, so users can index
        // layout.components directly.
        const int index = int(found - layout.components.begin());
        // A component named twice in one scan is refused.
        if (std::find(scan.components.begin(), scan.components.end(), index) !=
            scan.components.end())
            return false;
        scan.components.push_back(index);
    }
    const std::uint8_t* tail = segment.data() + 1 + 2 * count;
    // The tail is the first and last coefficient of the scan, then the two successive
    // approximation values in one byte.
    scan.ss = tail[0];
    scan.se = tail[1];
    scan.ah = tail[2] >> 4;
    scan.al = tail[2] & 15;
    return true;
}

// Finds the end of the entropy-coded data that starts at `at`: the FF of the first marker
// that is neither a stuffed zero nor a restart, noting the restarts on the way.
std::size_t SkipEntropyData(std::span<const std::uint8_t> bytes, std::size_t at, Scan& scan) {
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    while (at < size) {
        std::size_t ff = std::size_t(FindUnstuffedFF(data + at, data + size) - data);
        if (ff == size)
            return size;
        // A run of FF is fill before the marker its last byte starts.
        std::size_t next = ff + 1;
        // In FF FF D9 the marker starts at the second FF, which is the offset reported.
        while (next < size && data[next] == 0xFF)
            ++next;
        if (next >= size)
            return size;
        const int marker = data[next];
        ff = next - 1;
        // Reached when a run of several FF ends in a zero: the search stopped at the first FF
        // because another followed it, yet the last one is stuffed, so the data goes on.
        if (marker == 0) {
            at = next + 1;
            continue;
        }
        if (!IsRestart(marker))
            return ff;
        // Numbers run from D0 to D7 and start over: with 9 restarts noted, the next must be D1. A
        // wrong number is only flagged, and the walk continues.
        if (marker - 0xD0 != int(scan.restarts.size() % 8))
            scan.restart_numbers_ok = false;
        scan.restarts.push_back(ff);
        at = next + 1;
    }
    return size;
}

}  // namespace

// Starts from 1, so a layout without components gives 1.
int Layout::MaxH() const {
    int most = 1;
    for (const Component& c : components)
        most = std::max(most, c.h);
    return most;
}

int Layout::MaxV() const {
    int most = 1;
    for (const Component& c : components)
        most = std::max(most, c.v);
    return most;
}

std::optional<Layout> Walk(std::span<const std::uint8_t> bytes, int max_scans) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return std::nullopt;
    Layout layout;
    // The interval in force, copied into each scan as it is met; a later DRI affects only the
    // scans after it.
    int restart_interval = 0;
    std::size_t at = 2;
    for (;;) {
        // Stray bytes between segments are skipped, as libjpeg skips them.
        while (at < bytes.size() && bytes[at] != 0xFF)
            ++at;
        while (at + 1 < bytes.size() && bytes[at + 1] == 0xFF)
            ++at;
        // Data that stops without an end marker is still accepted, with has_end left as it was.
        if (at + 1 >= bytes.size()) {
            layout.end = bytes.size();
            break;
        }
        const int marker = bytes[at + 1];
        if (marker == 0xD9) {
            layout.end = at;
            layout.has_end = true;
            break;
        }
        if (!LibjpegTakes(marker))
            return std::nullopt;
        if (at + 4 > bytes.size())
            return std::nullopt;
        const std::size_t length = std::size_t(BigEndian16(bytes, at + 2));
        // The length counts its own two bytes; below 2, the subtraction in the next statement
        // would wrap around.
        if (length < 2 || at + 2 + length > bytes.size())
            return std::nullopt;
        const std::span<const std::uint8_t> segment = bytes.subspan(at + 4, length - 2);
        if (IsFrame(marker)) {
            // A second frame header is refused.
            if (layout.frame_marker != 0 || !ReadFrame(segment, layout))
                return std::nullopt;
            layout.frame_marker = marker;
            layout.frame_begin = at;
        } else if (marker == 0xDD) {
            if (segment.size() != 2)
                return std::nullopt;
            restart_interval = BigEndian16(segment, 0);
        } else if (marker == 0xDA) {
            if (layout.frame_marker == 0)
                return std::nullopt;
            Scan scan;
            if (!ReadScanHeader(segment, layout, scan))
                return std::nullopt;
            scan.begin = at;
            scan.data_begin = at + 2 + length;
            scan.restart_interval = restart_interval;
            scan.end = SkipEntropyData(bytes, scan.data_begin, scan);
            // Resumes at the marker that ended the data, which is why this branch skips the step
            // by `length` at the bottom of the loop.
            at = scan.end;
            if (int(layout.scans.size()) < max_scans) {
                layout.scans.push_back(std::move(scan));
            } else {
                // The first scan beyond max_scans is passed over but not stored. The walk stops
                // there without looking for the end marker, so `end` is set to the full size.
                layout.scans_cut = true;
                layout.end = bytes.size();
                break;
            }
            continue;
        }
        at += 2 + length;
    }
    // A layout may still come back with no scans, so users check for that themselves.
    if (layout.frame_marker == 0)
        return std::nullopt;
    return layout;
}

}  // namespace codecs::jpeg
