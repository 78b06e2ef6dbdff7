#include <malloc.h>

#include <QImage>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/flow/flow_fixture.h"

namespace flow_test {
namespace {

// Dropped folders: their pictures in name order, one level deep, through the batch.
class FolderDropTest : public FlowTest {
protected:
    // Thousands of saves, each synced twice: in memory, so that the syncs cost nothing.
    FolderDropTest() : in_memory_(fs::path("/dev/shm") / root_.filename()) {
        fs::remove_all(in_memory_);
        program_ = in_memory_ / "program";
        fs::create_directories(program_);
        environment_.program_folder = program_.string();
        fs::current_path(program_);
    }
    ~FolderDropTest() override {
        form_.reset();
        fs::current_path(previous_folder_);
        fs::remove_all(in_memory_);
    }

    // The size that tells picture i of a folder from every other.
    static QSize SizeOf(int i) { return {1 + i % 50, 1 + i / 50}; }

    void MakeFolderPicture(const fs::path& file, int i) {
        QImage picture(SizeOf(i), QImage::Format_RGB32);
        picture.fill(kInside);
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
    }
    // Heap in use, from the allocator's own count.
    static std::size_t HeapInUse() { return mallinfo2().uordblks; }

    fs::path in_memory_;
};

// The outputs in the dated folder, ordered by their auto-names (seconds since midnight).
std::vector<fs::path> OutputsInNameOrder(const fs::path& folder) {
    std::vector<fs::path> outputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        outputs.push_back(entry.path());
    std::sort(outputs.begin(), outputs.end(), [](const fs::path& a, const fs::path& b) {
        return std::stoi(a.stem().string()) < std::stoi(b.stem().string());
    });
    return outputs;
}

TEST_F(FolderDropTest, AFolderOf2000PicturesIsConvertedInNameOrderWithinTheBatchsMemory) {
    constexpr int kPictures = 2000;
    const fs::path album = input_ / "Отпуск";
    fs::create_directories(album / "2019");
    fs::create_directories(album / "старые");
    // Numbers in the names sort as numbers, as a file manager shows them: img2 before img10.
    for (int i = 1; i <= kPictures; ++i)
        MakeFolderPicture(album / ("img" + std::to_string(i) + (i % 3 == 0 ? ".PNG" : ".png")), i);
    MakeFolderPicture(album / "2019" / "inside.png", 0);  // not entered
    MakeFolderPicture(album / ".hidden.png", 0);
    std::ofstream(album / "notes.txt") << "not a picture, and not named like one";

    environment_.tick = 1;  // each reading of the clock a second on: auto-names never meet
    Form();
    std::size_t loaded = 0;
    std::size_t heap_at_100 = 0;
    std::size_t heap_most = 0;
    Form().on_drop_phase = [&](window::Form1::DropPhase phase) {
        if (phase != window::Form1::DropPhase::Loaded)
            return;
        ++loaded;
        if (loaded == 100)
            heap_at_100 = HeapInUse();
        if (loaded >= 100)
            heap_most = std::max(heap_most, HeapInUse());
    };
    ASSERT_TRUE(DropOnTarget(1, {album}));  // keep the size: each output tells its input

    EXPECT_EQ(loaded, std::size_t(kPictures));
    const std::vector<fs::path> outputs = OutputsInNameOrder(Dated());
    ASSERT_EQ(outputs.size(), std::size_t(kPictures));
    for (int i = 1; i <= kPictures; ++i)
        ASSERT_EQ(ReadWithQt(outputs[std::size_t(i - 1)]).image.size(), SizeOf(i)) << "img" << i;
    // The sub-folders are named, the rest passes unseen.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "В папке «Отпуск» не открыты вложенные папки: «2019», «старые»");
    EXPECT_EQ(TargetColours(), ColoursMarking(1));
    // Nothing of a converted file stays behind for the next: the heap in use at the 2000th
    // file is what it was at the 100th, give or take the allocator's own bookkeeping.
    EXPECT_LT(heap_most, heap_at_100 + (1u << 20)) << heap_at_100;
}

TEST_F(FolderDropTest, WithAutoSaveOffTheLastPictureIsHeldAndAFolderWithoutPicturesIsTold) {
    const fs::path photos = input_ / "photos";
    const fs::path empty = input_ / "пусто";
    fs::create_directories(photos);
    fs::create_directories(empty / "вложенная");
    MakeFolderPicture(photos / "p2.jpg", 2);
    MakeFolderPicture(photos / "p10.jpg", 10);
    MakeFolderPicture(photos / "p1.jpg", 1);
    Form().Check1.SetValue(0);
    Form().Check1_Click();

    ASSERT_TRUE(DropOnTarget(4, {photos, MakePicture("single.jpg", 64, 48)}));
    EXPECT_EQ(QSize(Form().Picture1.PictureWidth(), Form().Picture1.PictureHeight()),
              QSize(64, 48));
    ASSERT_TRUE(DropOnTarget(5, {photos}));
    EXPECT_EQ(QSize(Form().Picture1.PictureWidth(), Form().Picture1.PictureHeight()), SizeOf(10));
    EXPECT_TRUE(Boxes().empty());

    ASSERT_TRUE(DropOnTarget(6, {empty}));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "В папке «пусто» нет рисунков, вложенная папка не открыта: «вложенная»");
    EXPECT_EQ(Form().status_line().Text(), Boxes()[0].text);
    // Nothing else changed: the picture held, the target marked by the drop before.
    EXPECT_EQ(QSize(Form().Picture1.PictureWidth(), Form().Picture1.PictureHeight()), SizeOf(10));
    EXPECT_EQ(TargetColours(), ColoursMarking(5));
    EXPECT_FALSE(fs::exists(Dated()) && !fs::is_empty(Dated()));
}

}  // namespace
}  // namespace flow_test
