/*
 * Builds and recognises hidden temporary names made of a dot, the possibly shortened file name, a
 * dot, six random letters or digits and the ending. Both directions share the same constants, so a
 * changed length or alphabet stays in step. The name is only made here, not reserved: the caller
 * has to create the file exclusively and ask for another name on a clash.
 */
#include "platform/kernel/temporary_names.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace kernel {

namespace {

constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kEnding = ".part";

std::string RandomSuffix() {
    unsigned char noise[kSuffixLength] = {};
    if (::getrandom(noise, sizeof noise, GRND_NONBLOCK) != ssize_t(sizeof noise)) {
        // No entropy yet (early boot): the clock and a counter still make clashes rare,
        // and O_EXCL turns the rare clash into a retry.
        static unsigned counter = 0;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        unsigned long mix = std::uint64_t(now.tv_nsec) ^ (std::uint64_t(::getpid()) << 20) ^
                            (++counter * 0x9E3779B9u);
        for (unsigned char& byte : noise) {
            byte = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
            // Folds high bits down, because the next round takes just the lowest byte.
            mix ^= mix >> 29;
        }
    }
    std::string suffix;
    for (unsigned char byte : noise)
        suffix += kLetters[byte % kLetters.size()];
    return suffix;
}

}  // namespace

std::string TemporaryNameFor(const std::string& name) {
    constexpr std::size_t kMaxName = 255;
    // 1 + 1 + 6 + 5 = 13 bytes, which leaves at most 242 for the name.
    constexpr std::size_t kExtra = 1 + 1 + kSuffixLength + kEnding.size();
    std::size_t keep = std::min(name.size(), kMaxName - kExtra);
    // Steps back while the first byte cut off is a continuation byte. If a two-byte letter fills
    // bytes 241 and 242, keep goes from 242 to 241 and the whole letter is dropped.
    while (keep > 0 && keep < name.size() && (std::uint8_t(name[keep]) & 0xC0) == 0x80)
        --keep;
    // Appended step by step: GCC 12 warns falsely (-Wrestrict) on "." + string.
    std::string temporary = ".";
    temporary.append(name, 0, keep);
    temporary += '.';
    temporary += RandomSuffix();
    temporary += kEnding;
    return temporary;
}

bool IsTemporaryName(std::string_view name) {
    // At least 14 bytes: the extra one stands for a name of one byte. This check also keeps the
    // substr and back() below within the text.
    if (name.size() < 1 + 1 + 1 + kSuffixLength + kEnding.size() || name.front() != '.' ||
        !name.ends_with(kEnding))
        return false;
    name.remove_suffix(kEnding.size());
    const std::string_view suffix = name.substr(name.size() - kSuffixLength);
    name.remove_suffix(kSuffixLength);
    return name.back() == '.' && std::all_of(suffix.begin(), suffix.end(), [](char c) {
               return kLetters.find(c) != std::string_view::npos;
           });
}

}  // namespace kernel
