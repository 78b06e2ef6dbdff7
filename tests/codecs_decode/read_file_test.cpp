#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string_view>

#include "fixtures.h"
#include "platform/codecs/codecs.h"
#include "tests/support/sample_files.h"

namespace {

using namespace fixtures;
namespace fs = std::filesystem;

struct NotAFile {
    const char* name;
    // Runs inside the test body, so an entry is created when its own test runs and not while the
    // tests are registered.
    std::function<std::string()> make;  // makes the entry, answers its path
    const char* reason;
};

std::string Socket() {
    const fs::path path = PathFor("picture.sock");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, as strncpy would cut a longer one. Copying one byte
    // less than the array leaves the final zero from the initialisation in place.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Binding is what creates the socket's entry in the file system; nobody has to listen on it.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return path.string();  // the socket stays bound until the program ends
}

class ReadFileBytes : public testing::TestWithParam<NotAFile> {};

// Each is refused at once: a FIFO opened for reading without O_NONBLOCK would wait for a
// writer forever.
TEST_P(ReadFileBytes, RefusesWhatIsNotARegularFileAtOnce) {
    ::alarm(30);  // a watchdog against the hang, not a measure of time
    const auto bytes = codecs::ReadFileBytes(GetParam().make());
    ::alarm(0);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.code(), core::Failure::NotAFile);
    EXPECT_EQ(bytes.reason(), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ReadFileBytes,
    testing::Values(NotAFile{"fifo",
                             [] {
                                 // Named like a picture, so a check of the extension alone would
                                 // let it through.
                                 const fs::path path = PathFor("pipe.jpg");
                                 EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                                 return path.string();
                             },
                             "Это канал, а не файл"},
                    NotAFile{"folder",
                             [] {
                                 fs::create_directories(PathFor("folder.png"));
                                 return PathFor("folder.png").string();
                             },
                             "Это папка, а не файл"},
                    NotAFile{"character_device", [] { return std::string("/dev/null"); },
                             "Это устройство, а не файл"},
                    NotAFile{"socket", Socket, "Это сокет, а не файл"},
                    // The system would open "a.png" instead.
                    NotAFile{"name_with_nul",
                             [] {
                                 // The file up to the zero really exists, so a reader that passed
                                 // the name on as a C string would succeed with the wrong file.
                                 WriteAll(PathFor("a.png"), {1, 2, 3});
                                 // The zero is added as a one-character string, because a literal
                                 // "\0.jpg" would end at the zero and append nothing.
                                 return PathFor("a.png").string() + std::string(1, '\0') + ".jpg";
                             },
                             "Это не файл: в имени есть нулевой символ"}),
    [](const testing::TestParamInfo<NotAFile>& test) { return std::string(test.param.name); });

TEST(ReadFileBytesOfAFile, GivesItsBytesThroughALink) {
    WriteAll(PathFor("real.png"), {7, 8, 9});
    // The refusals depend on what a path leads to, so a link to a regular file counts as that
    // file.
    fs::create_symlink(PathFor("real.png"), PathFor("link.png"));
    const auto bytes = codecs::ReadFileBytes(PathFor("link.png").string());
    ASSERT_TRUE(bytes) << bytes.reason();
    // The extra parentheses keep the commas in the braces from being read as macro arguments.
    EXPECT_EQ(bytes.value(), (Bytes{7, 8, 9}));
}

bool SamePixels(gdi::ConstBitmapView a, gdi::ConstBitmapView b) {
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int y = 0; y < a.height; ++y)
        if (!std::equal(a.row(y), a.row(y) + a.width, b.row(y)))
            return false;
    return true;
}

Bytes Segment(std::uint8_t marker, std::string_view payload) {
    Bytes out = {0xFF, marker, std::uint8_t((payload.size() + 2) >> 8),
                 std::uint8_t(payload.size() + 2)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A JPEG read to be decoded leaves out the application and comment segments nothing reads
// and what follows its end, keeps every segment that is read, and decodes to the picture
// of the whole file.
TEST(ReadPictureFile, LeavesOutOfAJpegOnlyWhatNoDecoderReads) {
    using namespace std::string_view_literals;
    // Turned a quarter by its EXIF, so that dropping the wrong EXIF would show.
    const Bytes jpeg =
        samples::JpegWithOrientation(samples::Jpeg(40, 24, {200, 30, 20}, true, false), 6);
    ASSERT_GT(jpeg.size(), 4u);
    const Bytes head(jpeg.begin(), jpeg.begin() + 2);
    const Bytes rest(jpeg.begin() + 2, jpeg.end());
    const Bytes adobe = Segment(0xEE, "Adobe\0\x64\0\0\0\0\x01"sv);
    const Bytes icc = Segment(0xE2, "ICC_PROFILE\0\x01\x01not a profile"sv);
    const std::vector<Bytes> unread = {
        Segment(0xEF, std::string(60000, 'x')),
        Segment(0xFE, "a comment"sv),
        Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>"sv),
        Segment(0xE1, "Exif\0\0a second EXIF is never read"sv),
        Segment(0xE0, "JFXX\0\x10thumbnail"sv),
        Segment(0xE2, "not ICC"sv),
    };
    Bytes file = head, expected = head;
    for (const Bytes* kept : {&adobe, &icc}) {
        file.insert(file.end(), kept->begin(), kept->end());
        expected.insert(expected.end(), kept->begin(), kept->end());
    }
    // The file's own EXIF comes first in `rest`; the unread ones go after it, before the
    // frame, and between the scans of the progressive data.
    const std::size_t exif_end = 2 + (std::size_t(rest[2]) << 8 | rest[3]);
    file.insert(file.end(), rest.begin(), rest.begin() + std::ptrdiff_t(exif_end));
    expected.insert(expected.end(), rest.begin(), rest.begin() + std::ptrdiff_t(exif_end));
    for (const Bytes& segment : unread)
        file.insert(file.end(), segment.begin(), segment.end());
    // Before the second scan's Huffman tables or scan header.
    std::size_t second = 0;
    for (std::size_t i = exif_end, scans = 0; i + 1 < rest.size() && second == 0; ++i)
        if (rest[i] == 0xFF && rest[i + 1] == 0xDA && ++scans == 2)
            second = i;
    ASSERT_GT(second, exif_end);
    file.insert(file.end(), rest.begin() + std::ptrdiff_t(exif_end),
                rest.begin() + std::ptrdiff_t(second));
    for (const Bytes& segment : unread)
        file.insert(file.end(), segment.begin(), segment.end());
    file.insert(file.end(), rest.begin() + std::ptrdiff_t(second), rest.end());
    expected.insert(expected.end(), rest.begin() + std::ptrdiff_t(exif_end), rest.end());
    const std::string trailer = "bytes after the end marker";
    file.insert(file.end(), trailer.begin(), trailer.end());
    WriteAll(PathFor("padded.jpg"), file);

    const auto kept = codecs::ReadPictureFile(PathFor("padded.jpg").string());
    ASSERT_TRUE(kept) << kept.reason();
    EXPECT_EQ(kept.value(), expected);
    const auto whole = codecs::DecodeMemory(file, {});
    const auto from_kept = codecs::DecodeMemory(kept.value(), {});
    ASSERT_TRUE(whole) << whole.reason();
    ASSERT_TRUE(from_kept) << from_kept.reason();
    EXPECT_EQ(from_kept->width, 24);  // upright
    EXPECT_EQ(from_kept->width, whole->width);
    EXPECT_EQ(from_kept->height, whole->height);
    EXPECT_TRUE(SamePixels(from_kept->pixels.view(), whole->pixels.view()));
}

// Other formats are read whole; a file that no reader takes is refused from its first
// bytes, with the reason decoding it would give.
TEST(ReadPictureFile, ReadsOtherFormatsWholeAndRefusesNoPictureAtOnce) {
    const Bytes png = samples::Png({9, 7, samples::PngKind::Rgb8, false, {1, 2, 3}});
    WriteAll(PathFor("small.png"), png);
    const auto read = codecs::ReadPictureFile(PathFor("small.png").string());
    ASSERT_TRUE(read) << read.reason();
    EXPECT_EQ(read.value(), png);

    Bytes text(200000, 'a');
    WriteAll(PathFor("text.jpg"), text);
    const auto refused = codecs::ReadPictureFile(PathFor("text.jpg").string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.code(), core::Failure::NotAPicture) << refused.reason();
    EXPECT_EQ(codecs::DecodeMemory(text, {}).reason(), refused.reason());

    WriteAll(PathFor("empty.png"), {});
    EXPECT_EQ(codecs::ReadPictureFile(PathFor("empty.png").string()).code(), core::Failure::Empty);
}

// Bytes this process has had from read(2) so far.
long long BytesRead() {
    std::ifstream io("/proc/self/io");
    for (std::string line; std::getline(io, line);)
        if (line.starts_with("rchar:"))
            return std::stoll(line.substr(6));
    return -1;
}

// A file that is not to be decoded now is looked at by its first bytes alone: the same
// refusals as reading it to decode, and a picture's signature passes however large the
// rest of it.
TEST(CheckPictureHead, RefusesNoPictureFromItsFirstBytesAndReadsNoMore) {
    WriteAll(PathFor("text.jpg"), Bytes(200000, 'a'));
    WriteAll(PathFor("empty.png"), {});
    for (const char* name : {"text.jpg", "empty.png", "missing.png"}) {
        const std::string path = PathFor(name).string();
        const core::Status looked = codecs::CheckPictureHead(path);
        ASSERT_FALSE(looked) << name;
        const auto read = codecs::ReadPictureFile(path);
        EXPECT_EQ(looked.code(), read.code()) << name;
        EXPECT_EQ(looked.reason(), read.reason()) << name;
    }
    EXPECT_EQ(codecs::CheckPictureHead(PathFor("").string()).code(), core::Failure::NotAFile);

    const fs::path large = PathFor("large.png");
    WriteAll(large, samples::Png({9, 7, samples::PngKind::Rgb8, false, {1, 2, 3}}));
    ASSERT_EQ(::truncate(large.c_str(), 200LL << 20), 0);
    const long long before = BytesRead();
    ASSERT_GE(before, 0);
    EXPECT_TRUE(codecs::CheckPictureHead(large.string()));
    EXPECT_LT(BytesRead() - before, 1LL << 20);
    fs::remove(large);
}

}  // namespace
