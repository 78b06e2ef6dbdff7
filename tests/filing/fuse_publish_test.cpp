#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/atomic_file.h"
#include "platform/kernel/unique_fd.h"
#include "tests/filing/fuse_mounts.h"
#include "tests/filing/interposed_stat.h"
#include "tests/filing/processes.h"

namespace {

namespace fs = std::filesystem;
using filing_test::Fuse;
using filing_test::Listing;
using Bytes = std::vector<std::uint8_t>;
using Names = std::vector<std::string>;

Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(seed + i * 13 + (i >> 9));
    return bytes;
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Bytes FileBytes(const fs::path& path) {
    const std::string text = Contents(path);
    return {text.begin(), text.end()};
}

// Waits until the clock is in a later two-second step than now: a FAT time has two-second
// steps, so a file stamped from here on bears another time than one stamped before.
void AwaitTheNextFatTimeStep() {
    using std::chrono::system_clock;
    const auto step = [] { return system_clock::to_time_t(system_clock::now()) / 2; };
    const auto now = step();
    while (step() == now)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

kernel::Publish Numbered(const fs::path& folder, const std::string& base) {
    return kernel::Publish::NumberingWhenTaken(
        [folder, base](int n) {
            return (folder / (base + "-" + std::to_string(n) + ".BMP")).string();
        },
        100);
}

// A FUSE stick's folder for each test, on FAT and on exFAT.
class FuseStickTest : public testing::TestWithParam<Fuse> {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        ASSERT_TRUE(filing_test::MountFuse(GetParam(), scratch_ / "stick.img", stick_));
    }
    filing_test::Scratch scratch_;
    const fs::path stick_ = scratch_ / "stick";
};

// No renameat2 with RENAME_NOREPLACE there: NTFS links the name, FAT and exFAT, which
// have no links either, reserve it by an exclusive create and rename the file over their
// own reservation.
TEST_P(FuseStickTest, EveryRuleFilesWholeFilesAndNeverReplacesAnotherFile) {
    const fs::path name = stick_ / "50600.BMP";
    const Bytes first = Pattern(300000, 1), second = Pattern(200000, 2), third = Pattern(1000, 3);

    // The FAT driver stamps a file anew when it takes its name: here in a later step of
    // its clock than the write, as a slow stick or a write across a step does.
    filing_test::BeforeLookingAt("50600.BMP", AwaitTheNextFatTimeStep);
    kernel::FileWrite written = kernel::WriteFile(name, first, kernel::Publish::NeverReplacing());
    filing_test::BeforeLookingAt({}, {});
    ASSERT_TRUE(written.written()) << written.reason;
    EXPECT_EQ(FileBytes(name), first);
    EXPECT_EQ(Listing(stick_), Names{"50600.BMP"});

    // Taken: a typed name is refused and the file there stays; an automatic one moves on.
    kernel::FileWrite refused = kernel::WriteFile(name, second, kernel::Publish::NeverReplacing());
    EXPECT_EQ(refused.end, kernel::FileWrite::End::NameTaken) << refused.reason;
    EXPECT_EQ(FileBytes(name), first);
    EXPECT_EQ(Listing(stick_), Names{"50600.BMP"});
    kernel::FileWrite numbered = kernel::WriteFile(name, second, Numbered(stick_, "50600"));
    ASSERT_TRUE(numbered.written()) << numbered.reason;
    EXPECT_EQ(numbered.path, (stick_ / "50600-2.BMP").string());
    EXPECT_EQ(FileBytes(stick_ / "50600-2.BMP"), second);

    // A re-save replaces its own file only, even once the kernel has let go of it and the
    // file system has given it another inode number.
    ASSERT_TRUE(filing_test::ForgetUnusedFiles());
    const kernel::FileWrite own =
        kernel::WriteFile(name, third, kernel::Publish::ReplacingOnly(written.identity));
    ASSERT_TRUE(own.written()) << own.reason;
    EXPECT_EQ(FileBytes(name), third);
    const kernel::FileWrite stale =
        kernel::WriteFile(name, first, kernel::Publish::ReplacingOnly(written.identity));
    EXPECT_EQ(stale.end, kernel::FileWrite::End::NameTaken);
    EXPECT_EQ(FileBytes(name), third);
    EXPECT_EQ(Listing(stick_), (Names{"50600-2.BMP", "50600.BMP"}));
}

// The sticks that take names by a reservation.
class ReservingStickTest : public FuseStickTest {};

// The window between reserving the name and renaming over it: a file another program puts
// under the name is found by the reservation's identity, and stays.
TEST_P(ReservingStickTest, AReservationReplacedByAnotherProgramKeepsTheirFile) {
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic name" : "typed name");
        const std::string base = automatic ? "50700" : "photo";
        const fs::path name = stick_ / (base + ".BMP");
        const fs::path theirs = stick_ / "theirs.tmp";
        std::ofstream(theirs, std::ios::binary) << "their picture";
        kernel::AtomicFile file = kernel::AtomicFile::Open(name.string());
        ASSERT_TRUE(file.Write(Pattern(50000, 4)));
        filing_test::BeforeLookingAt(base + ".BMP", [&] { fs::rename(theirs, name); });
        const kernel::FileWrite written =
            file.Commit(automatic ? Numbered(stick_, base) : kernel::Publish::NeverReplacing());
        EXPECT_EQ(Contents(name), "their picture");
        if (automatic) {
            ASSERT_TRUE(written.written()) << written.reason;
            EXPECT_EQ(FileBytes(stick_ / (base + "-2.BMP")), Pattern(50000, 4));
        } else {
            EXPECT_EQ(written.end, kernel::FileWrite::End::NameTaken) << written.reason;
        }
    }
    EXPECT_EQ(Listing(stick_), (Names{"50700-2.BMP", "50700.BMP", "photo.BMP"}));
}

// A write that fails leaves neither its temporary nor a reservation; the reason is the
// system's, and no file system's lack is told as a lack of rights.
TEST_P(FuseStickTest, AFailedWriteLeavesNothingAndSaysWhy) {
    std::ofstream(stick_ / "full", std::ios::binary);
    kernel::AtomicFile file = kernel::AtomicFile::Open((stick_ / "50600.BMP").string());
    ASSERT_TRUE(file.Write(Pattern(1000, 5)));
    ASSERT_EQ(Listing(stick_).size(), 2u) << "the temporary is a hidden file of its own";
    // Larger than the stick.
    const Bytes huge(8 << 20, 0x5A);
    bool wrote = true;
    for (int i = 0; i < 10 && wrote; ++i)
        wrote = file.Write(huge);
    EXPECT_FALSE(wrote);
    const kernel::FileWrite written = file.Commit(kernel::Publish::NeverReplacing());
    EXPECT_EQ(written.end, kernel::FileWrite::End::Failed);
    // fusefat answers a full stick with EPERM, which is no lack of rights; the others
    // ENOSPC.
    EXPECT_EQ(written.failure, core::Failure::NoSpace);
    EXPECT_EQ(
        written.reason,
        GetParam() == Fuse::Fat
            ? "ошибка записи: файловая система отказала в записи (возможно, на диске нет места)"
            : "ошибка записи: на диске нет места");
    EXPECT_EQ(Listing(stick_), Names{"full"});
}

// A name with characters FAT and exFAT do not take, as names from other disks have, is
// told as such, not as a lack of rights (fusefat) or a missing folder (exfat-fuse), and
// leaves nothing; NTFS takes it.
TEST_P(FuseStickTest, ANameTheStickDoesNotTakeIsToldAsSuch) {
    const kernel::FileWrite written =
        kernel::WriteFile((stick_ / "встреча: итоги?.BMP").string(), Pattern(1000, 7),
                          kernel::Publish::NeverReplacing());
    if (GetParam() == Fuse::Ntfs) {
        EXPECT_TRUE(written.written()) << written.reason;
        return;
    }
    EXPECT_EQ(written.end, kernel::FileWrite::End::Failed);
    EXPECT_EQ(written.failure, core::Failure::BadName);
    EXPECT_EQ(written.reason, "в имени есть знаки, которых не принимает этот диск: «:», «?»");
    EXPECT_EQ(Listing(stick_), Names{});
}

// A stick pulled out while the program runs: the write fails, leaves nothing behind, and
// says so in words, not in the system's English.
TEST_P(FuseStickTest, APulledStickIsToldInWords) {
    ASSERT_TRUE(filing_test::PullFuse(stick_));
    const kernel::FileWrite written = kernel::WriteFile(
        (stick_ / "50600.BMP").string(), Pattern(1000, 6), kernel::Publish::NeverReplacing());
    EXPECT_EQ(written.end, kernel::FileWrite::End::Failed);
    EXPECT_NE(written.reason.find("диск отключён"), std::string::npos) << written.reason;
}

// Start-up removes what a killed copy left: temporaries of our naming that no writer holds.
TEST_P(FuseStickTest, StartUpRemovesOnlyTemporariesThatNoCopyIsWriting) {
    const Names others = {".50600.JPG.part", ".notes.txt.swp", "50600.JPG.abcdef.part",
                          "picture.JPG"};
    for (const std::string& name : others)
        std::ofstream(stick_ / name) << "not ours";
    std::ofstream(stick_ / ".50601.JPG.Ab3xYz.part") << "left by a killed copy";
    kernel::AtomicFile writing = kernel::AtomicFile::Open((stick_ / "50602.JPG").string());
    ASSERT_TRUE(writing.Write(Pattern(1000, 6)));
    EXPECT_EQ(kernel::RemoveStaleTemporaries(stick_.string()), 1);
    const Names now = Listing(stick_);
    EXPECT_EQ(now.size(), others.size() + 1);
    for (const std::string& name : others)
        EXPECT_NE(std::find(now.begin(), now.end(), name), now.end()) << name;
    EXPECT_EQ(std::find(now.begin(), now.end(), ".50601.JPG.Ab3xYz.part"), now.end());
    const kernel::FileWrite written = writing.Commit(kernel::Publish::NeverReplacing());
    ASSERT_TRUE(written.written()) << written.reason;
    EXPECT_EQ(Listing(stick_).size(), others.size() + 1);
}

std::string KindName(const testing::TestParamInfo<Fuse>& kind) {
    switch (kind.param) {
        case Fuse::Fat:
            return "Fat";
        case Fuse::ExFat:
            return "ExFat";
        case Fuse::Ntfs:
            return "Ntfs";
    }
    return "Other";
}

INSTANTIATE_TEST_SUITE_P(Sticks, FuseStickTest, testing::Values(Fuse::Fat, Fuse::ExFat, Fuse::Ntfs),
                         KindName);
INSTANTIATE_TEST_SUITE_P(Sticks, ReservingStickTest, testing::Values(Fuse::Fat, Fuse::ExFat),
                         KindName);

}  // namespace
