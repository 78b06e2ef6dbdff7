#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/flow/flow_fixture.h"
#include "tests/hardening/tree_snapshot.h"

namespace hardening {
namespace {

using flow_test::FlowTest;
namespace fs = std::filesystem;

// The save-failure message for `path`, whose write failed for `reason`.
forms::MessageBoxCall SaveFailed(const fs::path& path, const std::string& reason) {
    return {"ERROR!     Нет тямы\n" + path.string() + ": " + reason, forms::MsgIcon::None,
            "Ужимчик"};
}

const forms::MessageBoxCall kNameTaken{"Такое имя уже есть!", forms::MsgIcon::Warning, "Занято"};

// While one lives, no regular file of this process may grow past `bytes`: the kernel's
// own limit, which root cannot write past either. SIGXFSZ is ignored so that a write past
// it fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool set() const { return set_; }

private:
    rlimit saved_{};
    sighandler_t previous_handler_ = SIG_DFL;
    bool set_ = false;
};

// A mount over `at` for as long as it lives: a small tmpfs, or `at` itself bound and
// remounted read-only. The process's current folder is entered again, so that relative
// names land on the mount and not on the folder underneath.
class Mount {
public:
    static Mount SmallTmpfs(const fs::path& at, const char* size) {
        Mount m(at);
        m.mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, size) == 0;
        m.EnterAgain();
        return m;
    }
    static Mount ReadOnlyBind(const fs::path& at) {
        Mount m(at);
        m.mounted_ = ::mount(at.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (m.mounted_ &&
            ::mount(nullptr, at.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            m.Unmount();
        m.EnterAgain();
        return m;
    }
    Mount(Mount&& other) noexcept
        : at_(other.at_), mounted_(std::exchange(other.mounted_, false)) {}
    ~Mount() { Unmount(); }
    bool mounted() const { return mounted_; }

private:
    explicit Mount(fs::path at) : at_(std::move(at)) {}
    void EnterAgain() {
        std::error_code ignored;
        fs::current_path(at_, ignored);
    }
    void Unmount() {
        if (!mounted_)
            return;
        std::error_code ignored;
        fs::current_path(at_.parent_path(), ignored);
        ::umount2(at_.c_str(), MNT_DETACH);
        mounted_ = false;
        EnterAgain();
    }
    fs::path at_;
    bool mounted_ = false;
};

class DiskFaultTest : public FlowTest {
protected:
    // A picture in the holder and a canvas made from it; names 50601 onwards are free.
    void PrepareAPicture() {
        Form().Text2[0].SetText("300");
        Form().Text2[1].SetText("200");
        photo_ = MakePicture("photo.jpg", 1024, 768);
        ASSERT_TRUE(DropOnTarget(0, {photo_}));
        ASSERT_TRUE(Boxes().empty());
        boxes_.clear();
        environment_.time += 1;
    }
    void TurnAutoSaveOff() {
        QTest::mouseClick(&Form().Check1.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        ASSERT_EQ(Form().Check1.Value(), 0);
    }
    void PressOn(int i) {
        forms::PictureBox& box = Form().PicRaz[std::size_t(i)];
        Press(box, QPoint(box.widget().width() - 4, box.widget().height() - 4));
    }
    std::string Ext() const { return std::string(form_->FileExt); }
    // The written name of this test's picture, beside the program.
    fs::path LeftAt(const std::string& name) const { return program_ / (name + Ext()); }

    // The dated target of the name the last save used.
    fs::path Filed() const { return Dated() / (form_->Text1.Text() + Ext()); }

    // Runs `act` with disk space or rights taken away and checks that it showed exactly
    // what `expected` gives once it ran, and left every file as it was, with no temporary
    // file.
    void ExpectNothingChanged(const std::function<void()>& act,
                              const std::function<std::vector<forms::MessageBoxCall>()>& expected) {
        const Snapshot before = TakeSnapshot(root_);
        boxes_.clear();
        act();
        EXPECT_EQ(Boxes(), expected());
        EXPECT_EQ(TakeSnapshot(root_), before);
        EXPECT_EQ(TemporaryFiles(root_), std::vector<std::string>{});
    }

    fs::path photo_;
};

struct WritePath {
    const char* name;
    // Empty for a drop with auto-save; otherwise what the name field holds.
    std::string text1;
    std::function<void()> act;
    bool dated;  // written into the dated folder, else under the write name here
};

TEST_F(DiskFaultTest, EveryWritePathOnAFullDiskShowsTheSaveFailureAndChangesNoFile) {
    PrepareAPicture();
    // Older pictures of the names the save command uses, beside the program: a failed
    // write must leave them whole and where they are. (A re-save refuses a name taken
    // there before it writes anything.)
    for (const char* ext : {".BMP", ".GIF", ".JPG", ".PNG", ".TIF"})
        for (const char* name : {"button", "50601"})
            std::ofstream(program_ / (std::string(name) + ext), std::ios::binary)
                << "an older picture";
    const std::vector<WritePath> paths = {
        {"drop on 4", "", [this] { DropOnTarget(4, {photo_}); }, true},
        {"drop on 0", "", [this] { DropOnTarget(0, {photo_}); }, true},
        {"drop on 1", "", [this] { DropOnTarget(1, {photo_}); }, true},
        {"button on 4", "button",
         [this] {
             form_->SizeIndex = 4;
             QTest::mouseClick(&form_->Command1.widget(), Qt::LeftButton);
         },
         true},
        {"button on 0", "button",
         [this] {
             form_->SizeIndex = 0;
             QTest::mouseClick(&form_->Command1.widget(), Qt::LeftButton);
         },
         true},
        {"button on 1", "button",
         [this] {
             form_->SizeIndex = 1;
             QTest::mouseClick(&form_->Command1.widget(), Qt::LeftButton);
         },
         true},
        {"press on 0", "manual", [this] { PressOn(0); }, false},
        {"press on 1", "manual", [this] { PressOn(1); }, false},
        {"press on 4", "manual", [this] { PressOn(4); }, false},
    };
    for (const bool auto_save : {true, false}) {
        if (!auto_save)
            TurnAutoSaveOff();
        for (const WritePath& path : paths) {
            if (path.text1.empty() != auto_save)
                continue;
            if (!auto_save)
                Form().Text1.SetText(path.text1);
            for (int format = 0; format < 5; ++format) {
                ChooseFormat(format);
                for (const rlim_t room : {rlim_t(0), rlim_t(256)}) {
                    SCOPED_TRACE(std::string(path.name) + " " + Ext() + " room " +
                                 std::to_string(room));
                    ExpectNothingChanged(
                        [&] {
                            const FileSizeLimit full(room);
                            ASSERT_TRUE(full.set());
                            path.act();
                        },
                        [&]() -> std::vector<forms::MessageBoxCall> {
                            return {SaveFailed(path.dated ? Filed() : LeftAt(path.text1),
                                               "ошибка записи: файл слишком большой для этого "
                                               "диска")};
                        });
                }
            }
        }
    }
}

TEST_F(DiskFaultTest, ASmallFileSystemThatFillsUpShowsTheSaveFailureAndKeepsNoPart) {
    // The program folder on a 64 KB file system; a BMP of 800 × 600 needs 1.4 MB.
    const Mount small = Mount::SmallTmpfs(program_, "size=64k");
    if (!small.mounted())
        FAIL() << "no right to mount a tmpfs here";
    PrepareAPicture();
    ChooseFormat(0);
    const std::string full = "ошибка записи: на диске нет места";
    ExpectNothingChanged([&] { DropOnTarget(4, {photo_}); },
                         [&] { return std::vector{SaveFailed(Dated() / "50601.BMP", full)}; });
    TurnAutoSaveOff();
    Form().Text1.SetText("manual");
    ExpectNothingChanged([&] { PressOn(1); },
                         [&] { return std::vector{SaveFailed(program_ / "manual.BMP", full)}; });
}

TEST_F(DiskFaultTest, AFailedReSaveOverItsOwnEarlierFileKeepsThatFileWhole) {
    PrepareAPicture();
    TurnAutoSaveOff();
    Form().Text1.SetText("own");
    for (int format = 0; format < 5; ++format) {
        ChooseFormat(format);
        SCOPED_TRACE(Ext());
        boxes_.clear();
        PressOn(6);  // this run's own file, which the next press may replace
        ASSERT_TRUE(Boxes().empty());
        ExpectNothingChanged(
            [&] {
                const FileSizeLimit full(256);
                ASSERT_TRUE(full.set());
                PressOn(4);
            },
            [&]() -> std::vector<forms::MessageBoxCall> {
                return {SaveFailed(LeftAt("own"),
                                   "ошибка записи: файл слишком большой для этого диска")};
            });
        EXPECT_EQ(flow_test::ReadWithQt(LeftAt("own")).image.size(), QSize(400, 300));
    }
}

// The disk changes at the last reading of the date by the save command, which comes after
// the name test and right before the write into the dated folder.
class PublishRaceTest : public DiskFaultTest {
protected:
    int DateReadingsOfOneSave() {
        const int before = environment_.date_readings;
        EXPECT_TRUE(DropOnTarget(4, {photo_}));
        environment_.time += 1;
        boxes_.clear();
        return environment_.date_readings - before;
    }
    void BeforeTheWrite(std::function<void()> change) {
        const int at = environment_.date_readings + readings_;
        environment_.on_date = [at, change](int reading) {
            if (reading == at)
                change();
        };
    }
    int readings_ = 0;
};

TEST_F(PublishRaceTest, ATargetThatAppearsIsKeptAndAVanishedFolderFilesNothing) {
    PrepareAPicture();
    readings_ = DateReadingsOfOneSave();
    ASSERT_GE(readings_, 2);
    const fs::path dated = Dated();
    struct Race {
        const char* name;
        bool vanish;  // else a file of the target's name appears
    };
    int second = 0;
    for (const bool by_button : {false, true}) {
        for (const Race race : {Race{"folder vanishes", true}, Race{"target appears", false}}) {
            SCOPED_TRACE(std::string(race.name) + (by_button ? " (button)" : " (drop)"));
            fs::create_directories(dated);
            const std::string name = std::to_string(50602 + second++);
            environment_.time = flow_test::kStartTime + float(second + 1);
            const fs::path target = dated / (name + ".JPG");
            // An older picture of that name beside the program is never moved anywhere.
            std::ofstream(LeftAt(name), std::ios::binary) << "an older picture";
            BeforeTheWrite([&] {
                if (race.vanish)
                    fs::remove_all(dated);
                else
                    std::ofstream(target, std::ios::binary) << "someone else's picture";
            });
            Snapshot expected = TakeSnapshot(root_);
            if (race.vanish)
                std::erase_if(expected, [](const auto& entry) {
                    return entry.first.starts_with("program/Pic04.05.2008");
                });
            boxes_.clear();
            if (by_button) {
                Form().Text1.SetText(name);
                QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton);
            } else {
                ASSERT_TRUE(DropOnTarget(4, {photo_}));
            }
            environment_.on_date = nullptr;
            // A typed name that appeared meanwhile is warned of; an automatic one moves on
            // to the next number, as for another copy of the program filing at once.
            const bool numbered = !by_button && !race.vanish;
            std::vector<forms::MessageBoxCall> message;
            if (race.vanish)
                message = {SaveFailed(target, "папка недоступна: файл или папка не найдены")};
            else if (!numbered)
                message = {kNameTaken};
            EXPECT_EQ(Boxes(), message);
            EXPECT_EQ(Form().Text1.Text(), numbered ? name + "-2" : name);
            Snapshot after = TakeSnapshot(root_);
            if (!race.vanish) {
                EXPECT_EQ(flow_test::ReadBytes(target), "someone else's picture");
                const std::string appeared = "program/Pic04.05.2008/" + name + ".JPG";
                expected[appeared] = after[appeared];
            }
            if (numbered) {
                const fs::path ours = dated / (name + "-2.JPG");
                EXPECT_EQ(flow_test::ReadWithQt(ours).image.size(), QSize(800, 600));
                const std::string filed = "program/Pic04.05.2008/" + name + "-2.JPG";
                expected[filed] = after[filed];
            }
            EXPECT_EQ(after, expected);
            EXPECT_EQ(TemporaryFiles(root_), std::vector<std::string>{});
        }
        if (!by_button)
            TurnAutoSaveOff();
    }
}

TEST_F(DiskFaultTest, AProgramFolderThatTurnsReadOnlyShowsTheSaveFailureOnEveryPath) {
    PrepareAPicture();
    std::ofstream(program_ / "manual.JPG", std::ios::binary) << "an older picture";
    const Mount read_only = Mount::ReadOnlyBind(program_);
    if (!read_only.mounted())
        FAIL() << "no right to mount a read-only file system here";
    const std::string refused = "не удалось создать файл: диск доступен только для чтения";
    const auto filed = [&] { return std::vector{SaveFailed(Filed(), refused)}; };
    ExpectNothingChanged([&] { DropOnTarget(4, {photo_}); }, filed);
    ExpectNothingChanged([&] { DropOnTarget(1, {photo_}); }, filed);
    TurnAutoSaveOff();
    Form().Text1.SetText("manual");
    for (const int i : {4, 0}) {
        Form().SizeIndex = std::uint8_t(i);
        ExpectNothingChanged([&] { QTest::mouseClick(&Form().Command1.widget(), Qt::LeftButton); },
                             filed);
    }
    for (const int i : {0, 1, 4})
        ExpectNothingChanged([&] { PressOn(i); }, [&] { return std::vector{kNameTaken}; });
    Form().Text1.SetText("fresh");
    for (const int i : {0, 1, 4})
        ExpectNothingChanged(
            [&] { PressOn(i); },
            [&] { return std::vector{SaveFailed(program_ / "fresh.JPG", refused)}; });
}

// Sets an environment variable for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST_F(DiskFaultTest, AnInstalledCopyFilesIntoTheUsersPictureFolderWithoutAWord) {
    const fs::path home = root_ / "home";
    const ScopedVariable home_variable("HOME", home.string());
    const ScopedVariable config("XDG_CONFIG_HOME", (home / ".config").string());
    environment_.pictures_folder.clear();  // found as the program finds it
    const Mount read_only = Mount::ReadOnlyBind(program_);
    if (!read_only.mounted())
        FAIL() << "no right to mount a read-only file system here";
    struct Desktop {
        const char* user_dirs;  // the desktop's user-dirs.dirs; null for none
        fs::path pictures;
    };
    const std::vector<Desktop> desktops = {
        {nullptr, home / "Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/Картинки\"\n", home / "Картинки"},
    };
    const fs::path photo = MakePicture("photo.jpg", 1024, 768);
    const Snapshot program = TakeSnapshot(program_);
    for (const Desktop& desktop : desktops) {
        SCOPED_TRACE(desktop.pictures.string());
        if (desktop.user_dirs) {
            fs::create_directories(home / ".config");
            std::ofstream(home / ".config" / "user-dirs.dirs") << desktop.user_dirs;
        }
        form_.reset();
        boxes_.clear();
        Form();
        EXPECT_TRUE(Boxes().empty());
        const fs::path own = desktop.pictures / "Ужимчик";
        EXPECT_EQ(Form().FilingFolder(), own.string());
        EXPECT_EQ(fs::current_path(), own);

        ASSERT_TRUE(DropOnTarget(4, {photo}));
        EXPECT_EQ(flow_test::ReadWithQt(own / "Pic04.05.2008" / "50600.JPG").image.size(),
                  QSize(800, 600));
        PressOn(6);
        EXPECT_EQ(flow_test::ReadWithQt(own / "50600.JPG").image.size(), QSize(400, 300));
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(TakeSnapshot(program_), program);
        fs::current_path(root_);
    }
}

}  // namespace
}  // namespace hardening
