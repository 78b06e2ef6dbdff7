/*
 * Checks the conversions between UTF-16 and bytes, the unit count and the overlapping copy. For
 * CP_ACP the expected bytes depend on the locale that a ThreadLocale object sets at the start of
 * the test. The code page conversions replace what they cannot represent, while Utf8ToUtf16 and
 * Utf16ToUtf8 refuse ill-formed text outright.
 */
#include "platform/kernel/strings.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <clocale>
#include <string>

#include "platform/kernel/memory.h"
#include "platform/kernel/utf.h"
#include "tests/support/thread_locale.h"

namespace {

using kernel::CP_ACP;
using kernel::CP_UTF8;

// Returns exactly the bytes reported as written, terminator included, since the length of -1
// converts up to and including the NUL. Expected strings therefore carry an explicit size, such as
// 10 for the nine characters of "image/png".
std::string ToCodePage(kernel::UINT codePage, const std::u16string& text, const char* fallback,
                       kernel::BOOL* usedDefault = nullptr) {
    std::string out(64, '\x7F');
    const int written = kernel::WideCharToMultiByte(codePage, 0, text.c_str(), -1, out.data(),
                                                    int(out.size()), fallback, usedDefault);
    if (written == 0)
        return "<failed>";
    out.resize(std::size_t(written));
    return out;
}

TEST(LstrlenW, CountsUnitsBeforeTheNul) {
    EXPECT_EQ(kernel::lstrlenW(nullptr), 0);
    EXPECT_EQ(kernel::lstrlenW(u""), 0);
    EXPECT_EQ(kernel::lstrlenW(u"image/png"), 9);
    EXPECT_EQ(kernel::lstrlenW(u"a\U0001F600b"), 4);  // a surrogate pair is two units
}

TEST(WideCharToMultiByte, AsciiLocaleReplacesWhatItCannotRepresent) {
    test_support::ThreadLocale c("C");
    ASSERT_TRUE(c.ok());
    kernel::BOOL used = 0;
    EXPECT_EQ(ToCodePage(CP_ACP, u"image/png", "0", &used), std::string("image/png\0", 10));
    EXPECT_EQ(used, 0);
    // The three letters give one fallback each, the slash stays, and the surrogate pair gives a
    // single fallback, not two: five bytes and the NUL.
    EXPECT_EQ(ToCodePage(CP_ACP, u"тип/\U0001F600", "0", &used), std::string("000/0\0", 6));
    EXPECT_EQ(used, 1);
    EXPECT_EQ(ToCodePage(CP_ACP, u"я", nullptr), std::string("?\0", 2));
}

TEST(WideCharToMultiByte, Utf8LocaleKeepsEveryCharacter) {
    test_support::ThreadLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    EXPECT_EQ(ToCodePage(CP_ACP, u"Пик\U0001F600", "0"), std::string("Пик\U0001F600\0", 11));
    // The unpaired surrogate becomes U+FFFD, three bytes in UTF-8, so the total is 1 + 3 + 1 and
    // the NUL.
    EXPECT_EQ(ToCodePage(CP_UTF8, u"a\xD800z", nullptr), std::string("a\xEF\xBF\xBDz\0", 6));
}

TEST(WideCharToMultiByte, SizesTheOutputAndRefusesAShortOne) {
    test_support::ThreadLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    const std::u16string text = u"абв";
    // With no buffer and size 0 the call only measures: three letters of two bytes and the NUL
    // make 7. With an explicit length of 2 no NUL is counted, which gives 4.
    EXPECT_EQ(
        kernel::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), 7);
    EXPECT_EQ(kernel::WideCharToMultiByte(CP_ACP, 0, text.c_str(), 2, nullptr, 0, nullptr, nullptr),
              4);
    // Three bytes do not hold the whole; what is written is whole characters only.
    char area[3] = {'x', 'x', 'x'};
    EXPECT_EQ(kernel::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, area, 3, nullptr, nullptr),
              0);
    // The first letter takes two bytes; the second no longer fits, so the third byte keeps its
    // filler.
    EXPECT_EQ(std::string(area, 3), "аx");
    EXPECT_EQ(kernel::WideCharToMultiByte(CP_ACP, 0, nullptr, -1, area, 3, nullptr, nullptr), 0);
    EXPECT_EQ(kernel::WideCharToMultiByte(12345, 0, text.c_str(), -1, area, 3, nullptr, nullptr),
              0);
}

TEST(MultiByteToWideChar, RoundTripsAndReplacesInvalidBytes) {
    test_support::ThreadLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    const std::string text = "Пик04\U0001F600";
    std::u16string out(32, u'#');
    const int units =
        kernel::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), int(out.size()));
    // Six characters take seven units because of the surrogate pair, and the NUL makes eight; a
    // buffer of seven is refused below.
    EXPECT_EQ(out.substr(0, std::size_t(units)), std::u16string(u"Пик04\U0001F600\0", 8));
    EXPECT_EQ(kernel::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0), 8);
    EXPECT_EQ(kernel::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), 7), 0);

    const std::string broken =
        "a\xFF"
        "b\xD0";  // a stray byte and a cut-off character
    // The explicit length leaves out the NUL, so four units come back, one U+FFFD for each bad
    // sequence.
    const int got = kernel::MultiByteToWideChar(CP_ACP, 0, broken.data(), int(broken.size()),
                                                out.data(), int(out.size()));
    EXPECT_EQ(out.substr(0, std::size_t(got)),
              u"a\xFFFD"
              u"b\xFFFD");
}

TEST(Utf, StrictConversionsRefuseIllFormedText) {
    EXPECT_EQ(kernel::Utf8ToUtf16("Ужимчик \U0001F600.png"), u"Ужимчик \U0001F600.png");
    EXPECT_EQ(kernel::Utf16ToUtf8(u"Ужимчик \U0001F600.png"), "Ужимчик \U0001F600.png");
    // In order: an overlong slash, an encoded surrogate, a cut-off sequence, a lone continuation
    // byte and a value above U+10FFFF.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\x80", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(kernel::Utf8ToUtf16(bad)) << bad;
    for (const std::u16string& bad : {std::u16string(u"\xD800"), std::u16string(u"\xDC00x"),
                                      std::u16string(u"a\xD800"
                                                     u"b")})
        EXPECT_FALSE(kernel::Utf16ToUtf8(bad));
}

TEST(RtlMoveMemory, CopiesOverlappingAreas) {
    char text[] = "abcdef";
    // The target starts inside the source, so a plain forward byte copy would read bytes it had
    // already overwritten and leave "ababab".
    kernel::RtlMoveMemory(text + 2, text, 4);
    EXPECT_STREQ(text, "ababcd");
    kernel::RtlMoveMemory(nullptr, nullptr, 0);
}

}  // namespace
