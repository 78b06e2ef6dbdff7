/*
 * Checks that a file write either puts the complete new content under its name or leaves the
 * folder untouched, for a whole buffer, for a file built from pieces and for an encoded picture.
 * The tests write into a TestFolder, then compare the folder's listing and mostly the bytes too,
 * so a leftover temporary fails a test just as wrong content does. Failures come from unusable
 * paths or from a lowered file size limit. The umask, the current folder and that limit belong to
 * the whole process, so they are changed only around the write and put back afterwards.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/codecs/codecs.h"
#include "platform/kernel/atomic_file.h"
#include "test_folder.h"
#include "test_pictures.h"

namespace {

using codecs_test::FileBytes;
using codecs_test::Listing;
using codecs_test::TestFolder;

// Sums wrap modulo 256. The i >> 8 term shifts each 256-byte block by one, so a misplaced block
// shows up: with seed 3, byte 0 is 3 but byte 256 is 4. The sequence repeats only after 65536
// bytes.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(seed + i * 7 + (i >> 8));
    return bytes;
}

// Sets the umask for one scope.
class ScopedUmask {
public:
    // umask() returns the mask it replaces, so this one call both sets the new mask and saves the
    // old.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(WriteFile, NewFileHasTheBytesAndTheUmasksPermissions) {
    // Expected modes are 0644, 0600 and 0666. A temporary created as 0600 and simply renamed would
    // pass only under 077, so the other two masks prove that the umask is honoured.
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(0)}) {
        TestFolder folder;
        ASSERT_TRUE(folder.ok());
        const std::string path = folder / "новый.png";
        const std::vector<std::uint8_t> bytes = Pattern(70000, 3);
        {
            ScopedUmask scoped(mask);
            const kernel::FileWrite written =
                kernel::WriteFile(path, bytes, kernel::Publish::Replacing());
            ASSERT_TRUE(written.written()) << written.reason;
        }
        EXPECT_EQ(FileBytes(path), bytes);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask) << "umask " << std::oct << mask;
        EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"новый.png"});
    }
}

TEST(WriteFile, ReplacesAnExistingFileWhole) {
    TestFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::string path = folder / "50600.JPG";
    codecs_test::PutFile(path, Pattern(100000, 1));
    // Shorter than the old file: no tail of the old one may survive.
    const std::vector<std::uint8_t> bytes = Pattern(10, 9);
    ASSERT_TRUE(kernel::WriteFile(path, bytes, kernel::Publish::Replacing()).written());
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"50600.JPG"});
}

TEST(WriteFile, EdgeNamesAndSizes) {
    TestFolder folder;
    ASSERT_TRUE(folder.ok());
    // 127 two-byte letters and one byte: 255 bytes, the longest name there is, so the
    // temporary's name must be cut shorter than it.
    const std::string longest = [] {
        std::string name;
        for (int i = 0; i < 127; ++i)
            name += "ж";
        return name + "g";
    }();
    // Holds only while the literal is compiled as UTF-8, two bytes a letter; otherwise the case
    // would miss the name limit.
    ASSERT_EQ(longest.size(), 255u);
    // Size 0 must still create a file, and ".gif" has nothing before its dot.
    const struct {
        std::string name;
        std::size_t size;
    } cases[] = {{longest, 1000}, {"empty.bmp", 0}, {".gif", 5}};
    for (const auto& c : cases) {
        const std::string path = folder / c.name;
        const std::vector<std::uint8_t> bytes = Pattern(c.size, 5);
        const kernel::FileWrite written =
            kernel::WriteFile(path, bytes, kernel::Publish::Replacing());
        ASSERT_TRUE(written.written()) << c.name << ": " << written.reason;
        EXPECT_EQ(FileBytes(path), bytes) << c.name;
        // With the target gone, anything still listed is a leftover, and the next case starts from
        // an empty folder.
        std::filesystem::remove(path);
        EXPECT_TRUE(Listing(folder.path()).empty()) << c.name;
    }
}

TEST(WriteFile, RelativeNameGoesIntoTheCurrentFolder) {
    TestFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const kernel::FileWrite written =
        kernel::WriteFile("relative.tif", Pattern(64, 2), kernel::Publish::Replacing());
    // Restored before the ASSERT, which returns from the test on failure and would leave later
    // tests in this folder.
    std::filesystem::current_path(before);
    ASSERT_TRUE(written.written()) << written.reason;
    EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"relative.tif"});
}

// Lowers the largest file this process may write, with the signal that would otherwise end
// it ignored, so that writes fail with EFBIG as on a full disk; root cannot bypass it.
class ScopedFileSizeLimit {
public:
    // The signal is ignored before the limit drops, so no write can end the process in between.
    // Only the soft limit is lowered: the hard one stays, which lets the destructor raise the soft
    // one again without privileges.
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ok_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~ScopedFileSizeLimit() {
        // ok_ is true only if the old limit was read and the lowered one set; otherwise there is
        // nothing to restore.
        if (ok_)
            ::setrlimit(RLIMIT_FSIZE, &old_);
        // Comes after the limit is raised, so the default action is never back while the low limit
        // still applies.
        std::signal(SIGXFSZ, old_handler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
    bool ok_ = false;
};

// Each failure says why, leaves the folder as it was and the old file byte for byte.
TEST(WriteFile, FailedWriteLeavesEverythingAsItWas) {
    TestFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::string old_path = folder / "old.png";
    const std::vector<std::uint8_t> old_bytes = Pattern(3000, 7);
    codecs_test::PutFile(old_path, old_bytes);
    std::filesystem::create_directory(folder / "folder.bmp");
    // A file inside makes it visible if the writer removes or replaces the folder.
    codecs_test::PutFile(folder / "folder.bmp/inside", {1, 2, 3});
    // One snapshot serves all the cases, since each must leave the folder as it found it.
    const std::vector<std::string> listing = Listing(folder.path());

    const struct {
        const char* what;
        std::string path;
        std::size_t size;
        bool limit_size;
        core::Failure code;
    } cases[] = {
        {"folder missing", folder / "missing/x.png", 100, false, core::Failure::NotFound},
        {"path is a folder", folder / "folder.bmp", 100, false, core::Failure::NotAFile},
        {"no name", folder.path() + "/", 100, false, core::Failure::BadName},
        {"disk full over an old file", old_path, 200000, true, core::Failure::NoSpace},
        {"disk full for a new file", folder / "new.png", 200000, true, core::Failure::NoSpace},
    };
    for (const auto& c : cases) {
        kernel::FileWrite written;
        {
            // Built only for the cases that need it, and gone before the checks below run. A
            // failed ASSERT also leaves through its destructor.
            std::optional<ScopedFileSizeLimit> limit;
            if (c.limit_size) {
                // 65536 bytes against 200000 to write, so the failure can come after part of the
                // data is already out.
                limit.emplace(64 * 1024);
                ASSERT_TRUE(limit->ok()) << "setrlimit: " << std::strerror(errno);
            }
            written = kernel::WriteFile(c.path, Pattern(c.size, 4), kernel::Publish::Replacing());
        }
        EXPECT_EQ(written.end, kernel::FileWrite::End::Failed) << c.what;
        // The path comes back exactly as given, trailing slash included.
        EXPECT_EQ(written.path, c.path) << c.what;
        EXPECT_EQ(written.failure, c.code) << c.what << ": " << written.reason;
        EXPECT_EQ(Listing(folder.path()), listing) << c.what;
        EXPECT_EQ(FileBytes(old_path), old_bytes) << c.what;
        EXPECT_EQ(Listing(folder / "folder.bmp"), std::vector<std::string>{"inside"}) << c.what;
    }
}

// A file larger than the process may write (RLIMIT_FSIZE, EFBIG) is refused with the
// system's reason and leaves nothing behind; a full disk is the disk-fault tests' case.
TEST(WriteFile, AFileOverTheSizeLimitIsRefusedWithTheSystemsReason) {
    TestFolder folder;
    ASSERT_TRUE(folder.ok());
    kernel::FileWrite written;
    {
        ScopedFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        written =
            kernel::WriteFile(folder / "big.gif", Pattern(10000, 1), kernel::Publish::Replacing());
    }
    ASSERT_FALSE(written.written());
    EXPECT_EQ(written.failure, core::Failure::NoSpace) << written.reason;
    // The table above expects NoSpace as well, so it is the wording that pins down this reason. It
    // is matched as a substring, so the text around it may vary.
    EXPECT_NE(written.reason.find("файл слишком большой для этого диска"), std::string::npos)
        << written.reason;
    EXPECT_TRUE(Listing(folder.path()).empty());
}

// Every writer streams into the temporary; one that fails halfway (the size limit) leaves
// the old file and no part, and says the system's reason.
TEST(EncodeToFile, FailedWriteOfAPictureLeavesTheOldFile) {
    TestFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::string path = folder / "50600.JPG";
    const std::vector<std::uint8_t> old_bytes = Pattern(500, 8);
    codecs_test::PutFile(path, old_bytes);
    const codecs_test::TestPicture picture = codecs_test::PhotoLike(800, 600);
    // The same path serves every format, so the format comes from the argument and not from the
    // extension.
    for (const codecs::Format format :
         {codecs::Format::Bmp, codecs::Format::Jpeg, codecs::Format::Gif, codecs::Format::Tiff,
          codecs::Format::Png}) {
        SCOPED_TRACE(int(format));
        kernel::FileWrite written;
        {
            // Each encoding of the 800 by 600 picture has to exceed 16384 bytes; a smaller or
            // flatter picture could fit, and the write would then succeed.
            ScopedFileSizeLimit limit(16 * 1024);
            ASSERT_TRUE(limit.ok());
            written =
                codecs::EncodeToFile(format, picture.view(), path, kernel::Publish::Replacing());
        }
        ASSERT_FALSE(written.written());
        EXPECT_EQ(written.failure, core::Failure::NoSpace) << written.reason;
        EXPECT_EQ(FileBytes(path), old_bytes);
        EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"50600.JPG"});
    }
}

// Pieces of any size and a header patched last make one file, which bears its name only
// once committed; one not committed leaves nothing.
TEST(AtomicFile, PiecesBecomeTheFileOnlyOnCommit) {
    TestFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::string path = folder / "pieces.tif";
    const std::vector<std::uint8_t> small = Pattern(100, 1), big = Pattern(3 << 20, 2);
    {
        // Never committed: the end of the scope has to discard the 3 MiB written.
        kernel::AtomicFile abandoned = kernel::AtomicFile::Open(folder / "abandoned.png");
        ASSERT_FALSE(abandoned.failed());
        EXPECT_TRUE(abandoned.Write(big));
        // Here the file system writes a file without a name: nothing is seen until commit.
        EXPECT_TRUE(Listing(folder.path()).empty());
    }
    EXPECT_TRUE(Listing(folder.path()).empty());

    kernel::AtomicFile file = kernel::AtomicFile::Open(path);
    ASSERT_FALSE(file.failed());
    EXPECT_TRUE(file.Write(small));
    EXPECT_TRUE(file.Write(big));
    EXPECT_TRUE(file.Write(small));
    const std::vector<std::uint8_t> header = {'I', 'I', 42, 0};
    EXPECT_TRUE(file.WriteAt(0, header));
    // The size is 100 + 3145728 + 100 = 3145928, so four bytes from size - 2 would end two past
    // it. The call must be refused whole: the size and the last bytes are checked unchanged below.
    EXPECT_FALSE(file.WriteAt(file.size() - 2, header)) << "past the end";
    EXPECT_EQ(file.size(), 2 * small.size() + big.size());
    EXPECT_FALSE(std::filesystem::exists(path));
    // NeverReplacing can succeed here because nothing bears the name yet, as the line above
    // confirms.
    const kernel::FileWrite written = file.Commit(kernel::Publish::NeverReplacing());
    ASSERT_TRUE(written.written()) << written.reason;
    std::vector<std::uint8_t> expected = small;
    expected.insert(expected.end(), big.begin(), big.end());
    expected.insert(expected.end(), small.begin(), small.end());
    // The header overwrites the first four bytes and adds none.
    std::copy(header.begin(), header.end(), expected.begin());
    EXPECT_EQ(FileBytes(path), expected);
    EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"pieces.tif"});
}

}  // namespace
