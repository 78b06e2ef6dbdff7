/*
 * Drives SaveBitmapAs::WriteBitmapFile on a real temporary folder and checks both the FileWrite it
 * returns and what is left on disk. The fixture moves the whole process into that folder and
 * starts imaging, so the tests share two pieces of process-wide state, the current folder and the
 * running library, which TearDown puts back. Tests that need just success or failure go through
 * Written; the others call WriteBitmapFile themselves to read the end, failure, reason and
 * identity. The last test writes from a forked child and learns the result through a pipe.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "imaging/save_bitmap_as.h"
#include "platform/gdi/bitmap.h"
#include "tests/support/file_head.h"

namespace {

namespace fs = std::filesystem;

// Colours vary with both coordinates, so the files have real content to compare. At 40 × 30 the
// channels peak at 39 * 5 = 195, 29 * 7 = 203 and 68 * 3 = 204; a much larger picture would pass
// 255.
gdi::Bitmap Picture(int width, int height) {
    gdi::Bitmap bitmap = gdi::Bitmap::Create(width, height).value();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.row(y)[x] = gdi::Rgb(x * 5, y * 7, (x + y) * 3);
    return bitmap;
}

// Runs each test inside a fresh current folder, as the window's relative write names need.
class WriteBitmapFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        // mkdtemp replaces the six X in place, so it needs a writable string, which afterwards
        // holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "uzh-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::current_path(dir_);
        SaveBitmapAs::StartImaging(1);
    }
    void TearDown() override {
        SaveBitmapAs::StopImaging();
        // Leave the folder before deleting it: with a deleted current folder, fs::current_path()
        // in the next SetUp would throw.
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    // Whether the picture was written under `name`, where no file bears that name.
    bool Written(const std::string& name, gdi::HBITMAP bitmap) {
        // With NeverReplacing a taken name counts as not written, so false covers both an occupied
        // name and a failed write.
        return SaveBitmapAs::WriteBitmapFile(bitmap, name, kernel::Publish::NeverReplacing())
            .written();
    }
    bool Written(const std::string& name) { return Written(name, picture_.handle()); }

    fs::path previous_;
    fs::path dir_;
    // Built with the fixture object, thus before SetUp starts imaging.
    gdi::Bitmap picture_ = Picture(40, 30);
};

TEST_F(WriteBitmapFileTest, WritesTheFormatTheEndingNames) {
    const struct {
        const char* name;
        // A string rather than a char pointer, because the TIFF mark ends in a zero byte: its
        // length of 4 is given explicitly, and FileHead is asked for just as many bytes.
        std::string magic;
    } cases[] = {
        {"50600.BMP", "BM"},
        {"50600.gif", "GIF8"},
        {"50600.JPG", "\xFF\xD8\xFF"},
        {"Снимок.png", "\x89PNG\r\n\x1A\n"},
        {"50600.TIF", std::string("II*\0", 4)},
        {"50600.Tif", std::string("II*\0", 4)},
    };
    // The files pile up in one folder, and 50600.TIF and 50600.Tif must be two names there, since
    // NeverReplacing would refuse the second on a file system that ignores case.
    for (const auto& c : cases) {
        ASSERT_TRUE(Written(c.name)) << c.name;
        const std::string head = test_support::FileHead(dir_ / c.name, c.magic.size());
        // TIFF may be written in either byte order.
        if (c.magic.starts_with("II"))
            EXPECT_TRUE(head == c.magic || head == std::string("MM\0*", 4)) << c.name;
        else
            EXPECT_EQ(head, c.magic) << c.name;
    }
}

// std::filesystem sees ".gif" as a stem without an extension, so an ending taken from
// path::extension() would refuse this name.
TEST_F(WriteBitmapFileTest, ANameOfJustTheEndingIsAccepted) {
    EXPECT_TRUE(Written(".gif"));
    EXPECT_EQ(test_support::FileHead(dir_ / ".gif", 4), "GIF8");
}

TEST_F(WriteBitmapFileTest, RefusesUnknownEndingsAndWritesNothing) {
    // A folder that bears a valid picture name: the write must fail on it and leave it as it was.
    fs::create_directory(dir_ / "taken.png");
    for (const char* name : {"a.jpeg", "a.tiff", "a.txt", "ab", "", "png", "a.png.", "a.webp",
                             "none/a.png", "taken.png"})
        EXPECT_FALSE(Written(name)) << name;
    // The one entry is taken.png itself. Hidden files are listed too, so a leftover temporary file
    // would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.png"));
    EXPECT_TRUE(fs::is_empty(dir_ / "taken.png"));
}

TEST_F(WriteBitmapFileTest, RefusesAMissingOrDeadBitmap) {
    EXPECT_FALSE(Written("a.png", nullptr));
    // The handle value is kept past the life of its bitmap, so the write has to notice that it no
    // longer names one.
    gdi::HBITMAP stale = nullptr;
    {
        gdi::Bitmap gone = Picture(4, 4);
        stale = gone.handle();
    }
    EXPECT_FALSE(Written("a.png", stale));
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(WriteBitmapFileTest, ARelativeNameLandsInTheCurrentFolder) {
    // The current folder changes after StartImaging, so a folder remembered at start-up would put
    // the file into dir_ and fail the checks below.
    fs::create_directory(dir_ / "elsewhere");
    fs::current_path(dir_ / "elsewhere");
    EXPECT_TRUE(Written("50600.JPG"));
    EXPECT_TRUE(fs::exists(dir_ / "elsewhere" / "50600.JPG"));
    EXPECT_FALSE(fs::exists(dir_ / "50600.JPG"));
    fs::current_path(dir_);
}

TEST_F(WriteBitmapFileTest, WritesNothingBeforeStartUp) {
    // Undoes the start made in SetUp. TearDown stops imaging once more, so a second stop has to be
    // harmless.
    SaveBitmapAs::StopImaging();
    EXPECT_FALSE(Written("a.png"));
    EXPECT_TRUE(fs::is_empty(dir_));
}

// The whole file as bytes; one that cannot be opened reads as an empty string, without an
// exception.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using kernel::FileWrite;
using kernel::Publish;

TEST_F(WriteBitmapFileTest, EachPublishRuleTreatsAFileOfTheSameNameAsItSays) {
    const FileWrite first =
        SaveBitmapAs::WriteBitmapFile(picture_.handle(), "a.bmp", Publish::NeverReplacing());
    ASSERT_TRUE(first.written()) << first.reason;
    struct stat info {};
    ASSERT_EQ(::stat("a.bmp", &info), 0);
    // The identity handed back must match the file as it stands under its final name, because a
    // later ReplacingOnly compares against it.
    EXPECT_EQ(first.identity, kernel::IdentityOf(info));
    const std::string ours = Bytes("a.bmp");
    const gdi::Bitmap other = Picture(20, 10);

    // A file of the name that nobody may replace, or that is no longer the one we wrote.
    EXPECT_EQ(SaveBitmapAs::WriteBitmapFile(other.handle(), "a.bmp", Publish::NeverReplacing()).end,
              FileWrite::End::NameTaken);
    EXPECT_EQ(Bytes("a.bmp"), ours);
    // Same file, but a modification time one nanosecond off: that alone must make it count as
    // someone else's.
    kernel::FileIdentity stale = first.identity;
    stale.modified_ns += 1;
    EXPECT_EQ(
        SaveBitmapAs::WriteBitmapFile(other.handle(), "a.bmp", Publish::ReplacingOnly(stale)).end,
        FileWrite::End::NameTaken);
    EXPECT_EQ(Bytes("a.bmp"), ours);

    // Our own file may go, and the new one is then ours.
    const FileWrite again = SaveBitmapAs::WriteBitmapFile(other.handle(), "a.bmp",
                                                          Publish::ReplacingOnly(first.identity));
    ASSERT_TRUE(again.written()) << again.reason;
    EXPECT_NE(Bytes("a.bmp"), ours);
    EXPECT_NE(again.identity, first.identity);
    // Own, but gone: the name is free.
    fs::remove("a.bmp");
    EXPECT_TRUE(SaveBitmapAs::WriteBitmapFile(picture_.handle(), "a.bmp",
                                              Publish::ReplacingOnly(again.identity))
                    .written());
    // The same picture encodes to the same bytes, so equality shows that the third write replaced
    // the content of the second.
    EXPECT_EQ(Bytes("a.bmp"), ours);
    // After three writes and two refusals a.bmp stands alone, with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(WriteBitmapFileTest, AFailedWriteGivesTheReasonAndThePath) {
    // The cases fail for three different causes: the ending, the parent folder and the encoding of
    // the name, 0xFF being a byte that UTF-8 never uses.
    const struct {
        const char* name;
        core::Failure failure;
        const char* reason;
    } cases[] = {
        {"a.webp", core::Failure::Unsupported,
         "имя файла не кончается на .bmp, .gif, .jpg, .png или .tif"},
        {"missing/a.png", core::Failure::NotFound, "папка недоступна: файл или папка не найдены"},
        {"\xFF.png", core::Failure::BadName, "имя файла не в UTF-8"},
    };
    for (const auto& c : cases) {
        const FileWrite write =
            SaveBitmapAs::WriteBitmapFile(picture_.handle(), c.name, Publish::NeverReplacing());
        EXPECT_EQ(write.end, FileWrite::End::Failed) << c.name;
        // The path comes back as it was given, still relative.
        EXPECT_EQ(write.path, c.name);
        EXPECT_EQ(write.failure, c.failure) << c.name;
        EXPECT_EQ(write.reason, c.reason);
    }
    // The name is valid here and imaging runs, so the missing picture is the one thing left to
    // refuse.
    const FileWrite nothing =
        SaveBitmapAs::WriteBitmapFile(nullptr, "a.png", Publish::NeverReplacing());
    EXPECT_EQ(nothing.failure, core::Failure::Empty);
    EXPECT_EQ(nothing.reason, "нет рисунка для записи");
    SaveBitmapAs::StopImaging();
    const FileWrite stopped =
        SaveBitmapAs::WriteBitmapFile(picture_.handle(), "a.png", Publish::NeverReplacing());
    EXPECT_EQ(stopped.failure, core::Failure::NotReady);
    EXPECT_EQ(stopped.reason, "библиотека записи рисунков не запущена");
    SaveBitmapAs::StartImaging(1);
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace

namespace {

TEST_F(WriteBitmapFileTest, AFolderWithoutTheRightToWriteGivesThatReason) {
    // A folder nobody may write into; root would write all the same, so the write runs in
    // a child process that has given up every capability.
    const fs::path folder = dir_ / "theirs";
    fs::create_directory(folder);
    // Read and execute let the owner list the folder and look names up in it, but not create an
    // entry.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit. Returning would run the rest of the test and then
    // TearDown, which deletes the folder the parent still has to check.
    if (child == 0) {
        ::alarm(30);  // a watchdog, should the write ever hang
        ::close(pipe_ends[0]);
        // Process 0 means the caller itself. Version 3 splits the capability sets over two 32-bit
        // halves, hence two data entries; zeroed, they drop the effective, permitted and
        // inheritable sets.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[2] = {};
        // Exit code 2 means the capabilities could not be dropped and 3 that the message was not
        // sent whole, so the parent's status check tells a broken setup from a wrong answer.
        if (::syscall(SYS_capset, &header, none) != 0)
            ::_exit(2);
        const FileWrite write = SaveBitmapAs::WriteBitmapFile(
            picture_.handle(), (folder / "a.bmp").string(), Publish::NeverReplacing());
        const std::string said =
            write.written() ? std::string("written")
                            : std::string(core::NameOf(write.failure)) + ": " + write.reason;
        const bool sent = ::write(pipe_ends[1], said.data(), said.size()) == ssize_t(said.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(pipe_ends[1]);
    // read returns 0 once no process holds the write end, so the parent had to close its own copy
    // first or this loop would never end.
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, std::size_t(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by the alarm did not exit normally, so a hung write fails here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(said, "NoRight: не удалось создать файл: нет прав доступа");
    EXPECT_TRUE(fs::is_empty(folder));
    // Without the right to write, an ordinary user could not delete anything inside the folder in
    // TearDown.
    fs::permissions(folder, fs::perms::owner_all);
}

}  // namespace
