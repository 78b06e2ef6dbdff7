#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/atomic_file.h"
#include "platform/kernel/unique_fd.h"
#include "platform/kernel/write_all.h"
#include "tests/durability/interposed_calls.h"
#include "tests/filing/fuse_mounts.h"
#include "tests/filing/processes.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// Since 7 is odd, the values repeat only after 256 bytes, and neighbours differ, so a lost or
// shifted piece shows in a comparison. Index 36 gives 255 and index 37 wraps to 6.
Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// A file that cannot be opened gives an empty vector, not an error.
Bytes FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Returns 0 when the path names nothing, which callers take as no file.
ino_t InodeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class DurabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's in place, so it needs a writable string, and dir_ is set only
        // once the folder exists.
        std::string pattern = (fs::temp_directory_path() / "uzh-durable-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Descriptor -1 matches no real write, so the script is off for the next test.
        interposed::ScriptWritesTo(-1, {});
        interposed::StartRecording({});
        fs::remove_all(dir_);
    }

    // The file's data reached the disk under a name of its own before `path` named it,
    // and `path`'s folder was synced once `path` named it: a power cut at any moment
    // leaves either the old state or the whole new file under `path`.
    static void ExpectSyncedBeforeAndAfterNaming(const fs::path& path) {
        const ino_t file = InodeOf(path);
        const ino_t folder = InodeOf(path.parent_path());
        ASSERT_NE(file, 0u);
        const std::vector<interposed::Sync> syncs = interposed::Syncs();
        std::size_t data_sync = syncs.size();
        for (std::size_t i = 0; i < syncs.size() && data_sync == syncs.size(); ++i)
            if (!syncs[i].folder && syncs[i].inode == file)
                data_sync = i;
        ASSERT_LT(data_sync, syncs.size()) << "the file's data was never synced";
        EXPECT_NE(syncs[data_sync].name, path.string()) << "synced only once it had its name";
        EXPECT_NE(syncs[data_sync].watched_inode, file) << "synced only once it had its name";
        bool folder_synced = false;
        for (std::size_t i = data_sync + 1; i < syncs.size(); ++i)
            folder_synced |=
                ((syncs[i].folder && syncs[i].inode == folder) || syncs[i].whole_file_system) &&
                syncs[i].watched_inode == file;
        EXPECT_TRUE(folder_synced) << "the folder was not synced after the file got its name";
    }

    fs::path dir_;
};

TEST_F(DurabilityTest, AnAtomicWriteSyncsTheFileBeforeNamingItAndTheFolderAfter) {
    const Bytes bytes = Pattern(100000);
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        const fs::path path = dir_ / (replacing ? "old.bmp" : "new.bmp");
        if (replacing)
            std::ofstream(path, std::ios::binary) << "the old picture";
        interposed::StartRecording(path);
        ASSERT_TRUE(
            kernel::WriteFile(path.string(), bytes, kernel::Publish::Replacing()).written());
        EXPECT_EQ(FileBytes(path), bytes);
        ExpectSyncedBeforeAndAfterNaming(path);
    }
}

// On FAT and exFAT through FUSE the file is a named temporary, renamed over a reservation
// of its name, on NTFS linked to it; for every rule the order is the same.
TEST_F(DurabilityTest, OnAFuseStickTheFileIsSyncedBeforeItsNameAndTheFolderAfter) {
    const Bytes bytes = Pattern(100000);
    for (const filing_test::Fuse kind :
         {filing_test::Fuse::Fat, filing_test::Fuse::ExFat, filing_test::Fuse::Ntfs}) {
        SCOPED_TRACE(filing_test::NameOf(kind));
        filing_test::Scratch scratch;
        const fs::path stick = scratch / "stick";
        ASSERT_TRUE(filing_test::MountFuse(kind, scratch / "stick.img", stick));
        const fs::path fresh = stick / "50600.JPG", replaced = stick / "old.JPG";
        std::ofstream(replaced, std::ios::binary) << "the old picture";
        for (const auto& [path, publish] : {std::pair{fresh, kernel::Publish::NeverReplacing()},
                                            std::pair{replaced, kernel::Publish::Replacing()}}) {
            interposed::StartRecording(path);
            const kernel::FileWrite written = kernel::WriteFile(path.string(), bytes, publish);
            ASSERT_TRUE(written.written()) << written.reason;
            EXPECT_EQ(FileBytes(path), bytes);
            ExpectSyncedBeforeAndAfterNaming(path);
        }
    }
}

// Takes the rights that let root past a folder's mode from this process for one scope,
// as a normal user has none of them.
class WithoutOverridingRights {
public:
    WithoutOverridingRights() {
        ok_ = ::syscall(SYS_capget, &header_, saved_) == 0;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok_ = ok_ && ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutOverridingRights() { ::syscall(SYS_capset, &header_, saved_); }
    bool ok() const { return ok_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool ok_ = false;
};

// A folder that may be written to but not listed cannot be opened to be synced: its file
// system is synced instead, once the file has its name.
TEST_F(DurabilityTest, ADropBoxIsSyncedAsAWholeFileSystemAfterTheName) {
    const fs::path box = dir_ / "box";
    fs::create_directory(box);
    fs::permissions(box, fs::perms::owner_write | fs::perms::owner_exec);  // 300
    const fs::path path = box / "50600.JPG";
    const Bytes bytes = Pattern(50000);
    kernel::FileWrite written;
    {
        const WithoutOverridingRights as_a_user;
        ASSERT_TRUE(as_a_user.ok());
        ASSERT_LT(::open(box.c_str(), O_RDONLY | O_DIRECTORY), 0) << "the box can be read";
        interposed::StartRecording(path);
        written = kernel::WriteFile(path.string(), bytes, kernel::Publish::NeverReplacing());
    }
    fs::permissions(box, fs::perms::owner_all);
    ASSERT_TRUE(written.written()) << written.reason;
    EXPECT_EQ(FileBytes(path), bytes);
    ExpectSyncedBeforeAndAfterNaming(path);
}

// How WriteAll answers each way write(2) can fall short.
TEST_F(DurabilityTest, WriteAllGoesOnAfterShortWritesAndStopsAtAFailureOrAZeroWrite) {
    struct Case {
        const char* what;
        std::vector<int> answers;
        int result;
        std::size_t written;  // how many bytes reached the file
        int calls;            // at most; -1 for any number
    };
    const Bytes bytes = Pattern(1000);
    // Once a script runs out, the rest is written whole. The first row takes 200 × 3 = 600 bytes
    // and then 400 in one call. The second fails, writes 10, fails again and then writes 990,
    // which makes 4 calls.
    const Case cases[] = {
        {"short writes", std::vector<int>(200, 3), 0, 1000, -1},
        {"interrupted writes", {-EINTR, 10, -EINTR}, 0, 1000, 4},
        {"a full disk after a short write", {5, -ENOSPC}, ENOSPC, 5, 2},
        {"a write that takes nothing", {0}, EIO, 0, 1},
        {"a zero write after a short one", {400, 0}, EIO, 400, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir_ / "out";
        // O_TRUNC empties the file left by the row before, so the size checked below belongs to
        // this row alone.
        kernel::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        ASSERT_TRUE(fd);
        interposed::ScriptWritesTo(fd.get(), c.answers);
        EXPECT_EQ(kernel::WriteAll(fd.get(), bytes), c.result);
        if (c.calls >= 0) {
            EXPECT_EQ(interposed::Calls(), c.calls);
        }
        // This sets the count back to 0, so it must follow the check of Calls(). It also comes
        // before the close, so that a later descriptor with the same number is not scripted.
        interposed::ScriptWritesTo(-1, {});
        ASSERT_EQ(fd.Close(), 0);
        const Bytes on_disk = FileBytes(path);
        ASSERT_EQ(on_disk.size(), c.written);
        EXPECT_TRUE(std::equal(on_disk.begin(), on_disk.end(), bytes.begin()));
    }
}

}  // namespace
