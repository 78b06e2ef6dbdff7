#include "core/custom_size.h"

#include <gtest/gtest.h>

#include <string>

namespace core {
namespace {

struct Accepted {
    const char* width;
    const char* height;
    Box box;
};

TEST(ReadCustomSize, ReadsWholeNumbersInPlainDigits) {
    const Accepted cases[] = {
        {"100", "100", {100, 100}},  {" 320 ", "\t240", {320, 240}},
        {"+5", "16384", {5, 16384}}, {"007", "0100", {7, 100}},
        {"1", "+1", {1, 1}},         {"00016384", "2", {16384, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " × " + c.height);
        const Result<Box> box = ReadCustomSize(c.width, c.height);
        ASSERT_TRUE(box.ok()) << box.reason();
        EXPECT_EQ(box.value(), c.box);
    }
}

struct Refused {
    const char* text;
    const char* says;  // a part of the message that names the fault
};

// Each refusal must name the field and the range the user may type. Nothing but digits is
// read, whatever the locale's separator: a fraction, an exponent or a base prefix would
// give a size other than the one the field shows.
TEST(ReadCustomSize, RefusesBadTextsNamingTheFieldAndTheRange) {
    const Refused cases[] = {
        {"abc", "не целое число"},      {"", "не задана"},
        {"   ", "не задана"},           {"1e3", "не целое число"},
        {"0,5e2", "не целое число"},    {"1,5", "не целое число"},
        {"1.5", "не целое число"},      {"1.0", "не целое число"},
        {"100,0", "не целое число"},    {"0x10", "не целое число"},
        {"12abc", "не целое число"},    {"1 000", "не целое число"},
        {"+-5", "не целое число"},      {"++5", "не целое число"},
        {"+", "не целое число"},        {"inf", "не целое число"},
        {"nan", "не целое число"},      {"１２", "не целое число"},  // full-width digits
        {"0", "больше нуля"},           {"+0", "больше нуля"},
        {"000", "больше нуля"},         {"-5", "больше нуля"},
        {"-0", "больше нуля"},          {"-99999999999", "больше нуля"},
        {"16385", "больше 16384"},      {"99999", "больше 16384"},
        {"2147483648", "больше 16384"}, {"99999999999999999999", "больше 16384"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("«") + c.text + "»");
        const Result<Box> as_width = ReadCustomSize(c.text, "100");
        ASSERT_FALSE(as_width.ok());
        EXPECT_EQ(as_width.code(), core::Failure::BadNumber);
        EXPECT_NE(as_width.reason().find("Ширина"), std::string::npos) << as_width.reason();
        EXPECT_NE(as_width.reason().find(c.says), std::string::npos) << as_width.reason();
        EXPECT_NE(as_width.reason().find("Введите целое число от 1 до 16384."), std::string::npos);

        const Result<Box> as_height = ReadCustomSize("100", c.text);
        ASSERT_FALSE(as_height.ok());
        EXPECT_NE(as_height.reason().find("Высота"), std::string::npos) << as_height.reason();
        EXPECT_NE(as_height.reason().find(c.says), std::string::npos) << as_height.reason();
    }
}

TEST(ReadCustomSize, QuotesTheTextTheUserTyped) {
    const Result<Box> box = ReadCustomSize("abc", "100");
    ASSERT_FALSE(box.ok());
    EXPECT_EQ(box.reason(), "Ширина: «abc» — не целое число. Введите целое число от 1 до 16384.");
}

TEST(ReadCustomSize, CutsALongTextBetweenWholeCharacters) {
    const std::string pasted(200, 'z');
    std::string cyrillic = "a";  // shifts the letters so that a plain cut splits one
    for (int i = 0; i < 100; ++i) {
        cyrillic += "ж";
    }
    for (const std::string& text : {pasted, cyrillic}) {
        const Result<Box> box = ReadCustomSize("100", text);
        ASSERT_FALSE(box.ok());
        EXPECT_LT(box.reason().size(), 200u);
        EXPECT_NE(box.reason().find("…»"), std::string::npos) << box.reason();
        // The quoted start is whole characters: walking it letter by letter lands exactly
        // on the ellipsis.
        const std::string& reason = box.reason();
        const std::size_t close = reason.find("…»");
        std::size_t i = reason.find("«") + std::string("«").size();
        while (i < close) {
            const auto lead = static_cast<unsigned char>(reason[i]);
            ASSERT_NE(lead & 0xC0, 0x80) << "continuation byte at " << i;
            i += lead < 0x80 ? 1 : 2;  // only ASCII and two-byte letters here
        }
        EXPECT_EQ(i, close);
    }
}

}  // namespace
}  // namespace core
