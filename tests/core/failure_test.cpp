#include "core/failure.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/result.h"

namespace {

using core::Failure;

// What the user reads for each kind that says it all by its code: alone, and with the
// library's own words after it.
TEST(FailureText, EachCodeThatSaysItAllHasItsSentence) {
    const struct {
        Failure code;
        const char* sentence;
    } cases[] = {
        {Failure::Empty, "Файл пустой"},
        {Failure::Damaged, "Файл обрезан или повреждён"},
        {Failure::NotAPicture, "Это не рисунок или формат не поддерживается"},
        {Failure::OutOfMemory, "Не хватает памяти, чтобы прочитать рисунок"},
        {Failure::NotAFile, "Это не файл"},
        {Failure::NotLocal, "Файл не на этом компьютере"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::NameOf(c.code));
        EXPECT_EQ(core::SentenceOf(c.code), c.sentence);
        EXPECT_EQ(core::TextOf(core::Fault(c.code)), c.sentence);
        EXPECT_EQ(core::TextOf(core::Fault(c.code, "libpng: IDAT: CRC error")),
                  std::string(c.sentence) + " (libpng: IDAT: CRC error)");
    }
}

// A kind whose sentence needs what only the failing operation knows (a size, a path, the
// system's reason) shows the sentence made there, or the library's words alone; a sentence
// made there wins over the code's own.
TEST(FailureText, OtherKindsShowTheSentenceMadeWhereTheyFailed) {
    for (const Failure code :
         {Failure::Unsupported, Failure::TooLarge, Failure::TooComplex, Failure::NotFound,
          Failure::NoRight, Failure::NoSpace, Failure::ReadOnly, Failure::NameTaken,
          Failure::BadName, Failure::BadNumber, Failure::OutOfRange, Failure::Changed,
          Failure::NotReady, Failure::SystemError, Failure::LibraryError}) {
        SCOPED_TRACE(core::NameOf(code));
        EXPECT_EQ(core::SentenceOf(code), "");
        EXPECT_EQ(core::TextOf(core::Fault(code, "ошибка ввода-вывода")), "ошибка ввода-вывода");
        EXPECT_EQ(core::TextOf(core::Fail(code, "Файл больше 256 МБ")), "Файл больше 256 МБ");
    }
    EXPECT_EQ(core::TextOf(core::Fail(Failure::Damaged, "Первый кадр GIF лежит вне рисунка")),
              "Первый кадр GIF лежит вне рисунка");
}

// A result hands on its failure's code and the text made from it.
TEST(FailureText, AResultCarriesTheCodeAndTheText) {
    const core::Result<int> failed = core::Fault(Failure::Damaged, "VP8_STATUS_NOT_ENOUGH_DATA");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.code(), Failure::Damaged);
    EXPECT_EQ(failed.error().words, "VP8_STATUS_NOT_ENOUGH_DATA");
    EXPECT_EQ(failed.reason(), "Файл обрезан или повреждён (VP8_STATUS_NOT_ENOUGH_DATA)");
    const core::Status status = core::Fail(Failure::NoSpace, "Не удалось записать файл");
    EXPECT_EQ(status.code(), Failure::NoSpace);
    EXPECT_EQ(status.reason(), "Не удалось записать файл");
    std::ostringstream shown;
    shown << status.code();
    EXPECT_EQ(shown.str(), "NoSpace");
}

}  // namespace
