#include "platform/codecs/jpeg_keep.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/codecs/jpeg_coded_bytes.h"

namespace codecs::jpeg {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

// The source through a buffer, byte by byte or in runs.
class Input {
public:
    explicit Input(Source& source) : source_(source), buffer_(kBufferBytes) {}

    // The next byte, or -1 at the end or on a failure.
    int Next() {
        if (at_ == end_ && !Fill())
            return -1;
        return buffer_[at_++];
    }
    // Appends up to `size` bytes to `out`; how many there were.
    std::size_t CopyTo(std::vector<std::uint8_t>& out, std::size_t size) {
        std::size_t copied = 0;
        while (copied < size && (at_ < end_ || Fill())) {
            const std::size_t run = std::min(size - copied, end_ - at_);
            out.insert(out.end(), buffer_.begin() + std::ptrdiff_t(at_),
                       buffer_.begin() + std::ptrdiff_t(at_ + run));
            at_ += run;
            copied += run;
        }
        return copied;
    }
    // Passes over `size` bytes, those in the buffer first.
    void Skip(std::uint64_t size) {
        const std::size_t buffered = std::size_t(std::min<std::uint64_t>(size, end_ - at_));
        at_ += buffered;
        if (size > buffered && !source_.Skip(size - buffered))
            failed_ = true;
    }
    // Appends entropy-coded data to `out` up to the next FF that is neither a stuffed zero
    // nor a restart marker, or that ends what is buffered (not included): the caller reads
    // that FF. False at the end.
    bool CopyCodedData(std::vector<std::uint8_t>& out) {
        for (;;) {
            if (at_ == end_ && !Fill())
                return false;
            const std::uint8_t* start = buffer_.data() + at_;
            const std::uint8_t* end = buffer_.data() + end_;
            const std::uint8_t* ff = FindUnstuffedFF(start, end);
            while (ff + 1 < end && ff[1] >= 0xD0 && ff[1] <= 0xD7)
                ff = FindUnstuffedFF(ff + 2, end);
            out.insert(out.end(), start, ff);
            at_ += std::size_t(ff - start);
            if (ff != end)
                return true;
        }
    }
    bool failed() const { return failed_; }

private:
    bool Fill() {
        if (failed_)
            return false;
        const std::ptrdiff_t got = source_.Read(buffer_.data(), buffer_.size());
        if (got < 0)
            failed_ = true;
        at_ = 0;
        end_ = got > 0 ? std::size_t(got) : 0;
        return end_ > 0;
    }

    Source& source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t at_ = 0, end_ = 0;
    bool failed_ = false;
};

bool StartsWith(const std::vector<std::uint8_t>& payload, std::string_view mark) {
    return payload.size() >= mark.size() &&
           std::equal(mark.begin(), mark.end(), payload.begin(),
                      [](char m, std::uint8_t b) { return std::uint8_t(m) == b; });
}

// Whether a decoder of ours reads the application or comment segment whose first bytes
// are `head`.
bool Used(int marker, const std::vector<std::uint8_t>& head, bool& saw_exif) {
    using namespace std::string_view_literals;
    switch (marker) {
        case 0xE0:
            return StartsWith(head, "JFIF\0"sv);
        case 0xE1:
            // Only the first EXIF is read for the orientation.
            if (saw_exif || !StartsWith(head, "Exif"sv))
                return false;
            saw_exif = true;
            return true;
        case 0xE2:
            return StartsWith(head, "ICC_PROFILE\0"sv);
        case 0xEE:
            return StartsWith(head, "Adobe"sv);
        default:
            return false;
    }
}

bool Standalone(int marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

bool ApplicationOrComment(int marker) {
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

}  // namespace

bool KeepUsedSegments(Source& source, std::vector<std::uint8_t>& out) {
    Input in(source);
    bool saw_exif = false;
    bool in_scan = false;  // after a scan's header: entropy-coded data
    for (;;) {
        if (in.failed())
            return false;
        if (in_scan) {
            // Coded data runs to a 0xFF that is neither a stuffed zero nor a restart.
            if (!in.CopyCodedData(out))
                break;
        }
        const int byte = in.Next();
        if (byte < 0)
            break;
        if (byte != 0xFF) {
            out.push_back(std::uint8_t(byte));  // stray bytes, as the file has them
            continue;
        }
        int marker = in.Next();
        while (marker == 0xFF)  // fill bytes before a marker
            marker = in.Next();
        if (marker < 0) {
            out.push_back(0xFF);
            break;
        }
        if (marker == 0x00 || (in_scan && marker >= 0xD0 && marker <= 0xD7)) {
            out.insert(out.end(), {0xFF, std::uint8_t(marker)});
            continue;
        }
        in_scan = false;
        out.insert(out.end(), {0xFF, std::uint8_t(marker)});
        if (marker == 0xD9)
            return !in.failed();  // what follows the end is no part of the picture
        if (Standalone(marker))
            continue;
        std::vector<std::uint8_t> length;
        if (in.CopyTo(length, 2) < 2) {
            out.insert(out.end(), length.begin(), length.end());
            break;
        }
        const std::size_t field = std::size_t(length[0]) << 8 | length[1];
        const std::size_t payload = std::max<std::size_t>(field, 2) - 2;
        if (ApplicationOrComment(marker)) {
            std::vector<std::uint8_t> head;
            in.CopyTo(head, std::min<std::size_t>(payload, 16));
            if (!Used(marker, head, saw_exif)) {
                out.resize(out.size() - 2);
                in.Skip(payload - head.size());
                continue;
            }
            out.insert(out.end(), length.begin(), length.end());
            out.insert(out.end(), head.begin(), head.end());
            in.CopyTo(out, payload - head.size());
            continue;
        }
        out.insert(out.end(), length.begin(), length.end());
        in.CopyTo(out, payload);
        in_scan = marker == 0xDA;
    }
    return !in.failed();
}

}  // namespace codecs::jpeg
