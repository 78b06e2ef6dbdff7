#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/filing/fuse_mounts.h"
#include "tests/filing/processes.h"

namespace {

namespace fs = std::filesystem;
using filing_test::Child;
using filing_test::Ended;
using filing_test::Listing;
using filing_test::Start;

constexpr const char* kProgram = UZH_PROGRAM;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Identify(const std::string& path) {
    const Ended ended = filing_test::Run(Start({"identify", "-format", "%m %w %h", path}));
    return ended.status == 0 ? ended.out : ended.err;
}

// The real program copied into a folder of its own, which it then files into, as a copy
// on a USB stick does; and pictures to convert.
class ProgramTest : public testing::Test {
protected:
    static void TearDownTestSuite() { pictures_.reset(); }
    // A picture made on first use: small.png 1024 × 768, mid.png 400 × 300 (a 360 kB BMP),
    // big.png 4000 × 3000 (a 36 MB BMP).
    static std::string Picture(const std::string& name) {
        if (!pictures_) {
            pictures_.emplace();
            fs::permissions(pictures_->path(), fs::perms::owner_all | fs::perms::group_read |
                                                   fs::perms::group_exec | fs::perms::others_read |
                                                   fs::perms::others_exec);
        }
        const fs::path path = pictures_->path() / name;
        const char* size = name == "small.png" ? "1024x768"
                           : name == "mid.png" ? "400x300"
                                               : "4000x3000";
        if (!fs::exists(path)) {
            EXPECT_EQ(filing_test::Run(Start({"convert", "-size", size, "gradient:#3080c0-#c08030",
                                              path.string()}))
                          .status,
                      0);
        }
        return path.string();
    }

    // Puts the program into `folder` (made), byte by byte: a FAT stick through FUSE has
    // neither copy_file_range nor modes (its files may all be run).
    static void Install(const fs::path& folder) {
        fs::create_directories(folder);
        if (fs::exists(folder / "uzhimchik"))
            return;
        {
            std::ifstream in(kProgram, std::ios::binary);
            std::ofstream out(folder / "uzhimchik", std::ios::binary);
            out << in.rdbuf();
        }
        std::error_code no_modes;
        fs::permissions(folder / "uzhimchik",
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        no_modes);
    }
    static Start Convert(const fs::path& app, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), (app / "uzhimchik").string());
        Start start(std::move(arguments));
        start.folder = app;
        start.environment = {"QT_QPA_PLATFORM=offscreen"};
        return start;
    }
    // The dated folders the program made in `app`.
    static std::vector<fs::path> DatedFolders(const fs::path& app) {
        std::vector<fs::path> folders;
        for (const std::string& name : Listing(app))
            if (name.starts_with("Pic") && fs::is_directory(app / name))
                folders.push_back(app / name);
        return folders;
    }
    static void EmptyDatedFolders(const fs::path& app) {
        for (const fs::path& folder : DatedFolders(app))
            for (const std::string& name : Listing(folder))
                fs::remove(folder / name);
    }

    filing_test::Scratch scratch_;
    static inline std::optional<filing_test::Scratch> pictures_;
};

// Copies started in the same second take the same automatic name when they test it;
// each that then finds it taken at the moment of filing moves on to the next free number.
TEST_F(ProgramTest, CopiesStartedAtOnceIntoOneFolderFileEveryPicture) {
    ASSERT_TRUE(filing_test::MountFuse(filing_test::Fuse::Fat, scratch_ / "stick.img",
                                       scratch_ / "stick", 256));
    struct Case {
        const char* where;
        fs::path app;
        int copies;
        int rounds;
    };
    const Case cases[] = {{"local disk", scratch_ / "app", 2, 5},
                          {"local disk", scratch_ / "app", 5, 5},
                          {"local disk", scratch_ / "app", 20, 3},
                          {"FAT stick", scratch_ / "stick/app", 5, 2}};
    for (const Case& c : cases) {
        Install(c.app);
        for (int round = 0; round < c.rounds; ++round) {
            SCOPED_TRACE(std::string(c.where) + ": " + std::to_string(c.copies) +
                         " copies, round " + std::to_string(round + 1));
            EmptyDatedFolders(c.app);
            int gate[2];
            ASSERT_EQ(::pipe(gate), 0);
            std::vector<Child> copies;
            for (int i = 0; i < c.copies; ++i) {
                Start start = Convert(c.app, {"--target", "4", Picture("small.png")});
                start.gate = gate[0];
                copies.emplace_back(start);
                ASSERT_TRUE(copies.back().started());
            }
            // One write lets every copy go at once.
            const std::string go(std::size_t(c.copies), 'g');
            ASSERT_EQ(::write(gate[1], go.data(), go.size()), ssize_t(go.size()));
            ::close(gate[0]);
            ::close(gate[1]);
            std::set<std::string> filed;
            for (Child& copy : copies) {
                const Ended ended = copy.Wait(120);
                EXPECT_EQ(ended.status, 0) << ended.err;
                EXPECT_EQ(ended.err, "");
                for (const std::string& line : Lines(ended.out))
                    filed.insert(line);
            }
            EXPECT_EQ(filed.size(), std::size_t(c.copies));
            const std::vector<fs::path> dated = DatedFolders(c.app);
            ASSERT_EQ(dated.size(), 1u);
            const std::vector<std::string> names = Listing(dated[0]);
            EXPECT_EQ(names.size(), std::size_t(c.copies));
            for (const std::string& path : filed) {
                EXPECT_EQ(fs::path(path).parent_path(), dated[0]);
                EXPECT_EQ(Identify(path), "JPEG 800 600") << path;
            }
        }
    }
}

// The file in hand while a signal ends the converter: where the file system writes files
// without a name (here ext4 or tmpfs) nothing is ever seen; on a FAT stick the hidden
// temporary goes with TERM, INT and HUP, and the next start-up removes what a SIGKILL left.
TEST_F(ProgramTest, ASignalDuringASaveLeavesNoPartOfTheFile) {
    ASSERT_TRUE(filing_test::MountFuse(filing_test::Fuse::Fat, scratch_ / "stick.img",
                                       scratch_ / "stick", 512));
    for (const fs::path& app : {scratch_ / "app", scratch_ / "stick/app"}) {
        Install(app);
        for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
            SCOPED_TRACE(app.string() + ": " + sigabbrev_np(signal_number));
            EmptyDatedFolders(app);
            Child child(Convert(app, {"--target", "1", "--format", "bmp", Picture("big.png")}));
            ASSERT_TRUE(child.started());
            // Waits until the 36 MB BMP is being written into the dated folder (a file is
            // open there: the folder alone is open for a moment before).
            const std::string fds = "/proc/" + std::to_string(child.pid()) + "/fd";
            bool writing = false;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!writing && std::chrono::steady_clock::now() < deadline) {
                std::error_code error;
                for (fs::directory_iterator it(fds, error), end; !error && it != end;
                     it.increment(error)) {
                    const fs::path target = fs::read_symlink(it->path(), error);
                    writing |=
                        !error && target.parent_path().string().starts_with((app / "Pic").string());
                }
                if (!writing)
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            ASSERT_TRUE(writing) << "the save never began";
            ASSERT_EQ(::kill(child.pid(), signal_number), 0);
            const Ended ended = child.Wait();
            EXPECT_EQ(ended.status, 128 + signal_number) << ended.err;
            EXPECT_EQ(ended.out, "");
            const std::vector<fs::path> dated = DatedFolders(app);
            ASSERT_EQ(dated.size(), 1u);
            const std::vector<std::string> left = Listing(dated[0]);
            const bool killed_on_stick = signal_number == SIGKILL && app != scratch_ / "app";
            if (!killed_on_stick) {
                EXPECT_EQ(left, std::vector<std::string>{});
            }
            for (const std::string& name : left)
                EXPECT_TRUE(name.starts_with(".") && name.ends_with(".part")) << name;

            const Ended next =
                filing_test::Run(Convert(app, {"--target", "4", Picture("small.png")}));
            EXPECT_EQ(next.status, 0) << next.err;
            const std::vector<std::string> after = Listing(dated[0]);
            ASSERT_EQ(after.size(), 1u);
            EXPECT_EQ(Lines(next.out), std::vector<std::string>{(dated[0] / after[0]).string()});
        }
    }
}

// A write past the file-size limit (prlimit, ulimit -f) fails with EFBIG instead of ending
// the program with SIGXFSZ: the converter says why, exits 1 and leaves nothing.
TEST_F(ProgramTest, AFileSizeLimitFailsTheSaveWithAReasonAndLeavesNothing) {
    ASSERT_TRUE(
        filing_test::MountFuse(filing_test::Fuse::Fat, scratch_ / "stick.img", scratch_ / "stick"));
    for (const fs::path& app : {scratch_ / "app", scratch_ / "stick/app"}) {
        SCOPED_TRACE(app.string());
        Install(app);
        Start start = Convert(app, {"--target", "1", "--format", "bmp", Picture("mid.png")});
        start.arguments.insert(start.arguments.begin(), {"prlimit", "--fsize=100000"});
        const Ended ended = filing_test::Run(start);
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(ended.out, "");
        EXPECT_NE(ended.err.find(": ошибка записи: файл слишком большой для этого диска"),
                  std::string::npos)
            << ended.err;
        const std::vector<fs::path> dated = DatedFolders(app);
        ASSERT_EQ(dated.size(), 1u);
        EXPECT_EQ(Listing(dated[0]), std::vector<std::string>{});
    }
}

// Whether this test runs as the machine's root, which can become any user; in a user
// namespace of a normal user only root is mapped, and root without capabilities stands
// for a normal user.
bool MachinesRoot() {
    std::ifstream map("/proc/self/uid_map");
    long inside = -1, outside = -1, count = 0;
    map >> inside >> outside >> count;
    return ::geteuid() == 0 && inside == 0 && outside == 0 && count > 65535;
}

// A dated folder that its user may write to but not list, as an upload folder is (mode
// 733, owned by another user): the program files into it by name alone.
TEST_F(ProgramTest, AWriteOnlyDropBoxIsFiledInto) {
    const fs::path app = scratch_ / "app";
    Install(app);
    const Ended first = filing_test::Run(Convert(app, {"--target", "4", Picture("small.png")}));
    ASSERT_EQ(first.status, 0) << first.err;
    const fs::path dated = fs::path(Lines(first.out).at(0)).parent_path();
    EmptyDatedFolders(app);
    fs::permissions(scratch_.path(), fs::perms::all);
    fs::permissions(app, fs::perms::all);
    std::vector<std::string> as_user = {"setpriv", "--inh-caps=-all", "--bounding-set=-all"};
    if (MachinesRoot()) {
        fs::permissions(dated, fs::perms::owner_all | fs::perms::group_write |
                                   fs::perms::group_exec | fs::perms::others_write |
                                   fs::perms::others_exec);  // 733
        as_user.insert(as_user.begin() + 1, {"--reuid=65534", "--regid=65534", "--clear-groups"});
    } else {
        // The owner's bits are the ones that count for root without capabilities.
        fs::permissions(dated, fs::perms::owner_write | fs::perms::owner_exec);  // 300
    }
    Start start = Convert(app, {"--target", "4", Picture("small.png")});
    start.arguments.insert(start.arguments.begin(), as_user.begin(), as_user.end());
    start.environment.push_back("HOME=" + app.string());
    const Ended ended = filing_test::Run(start);
    EXPECT_EQ(ended.status, 0) << ended.err;
    const std::vector<std::string> filed = Lines(ended.out);
    ASSERT_EQ(filed.size(), 1u) << ended.err;
    EXPECT_EQ(fs::path(filed[0]).parent_path(), dated);
    EXPECT_EQ(Listing(dated), std::vector<std::string>{fs::path(filed[0]).filename().string()});
    EXPECT_EQ(Identify(filed[0]), "JPEG 800 600");
}

}  // namespace
