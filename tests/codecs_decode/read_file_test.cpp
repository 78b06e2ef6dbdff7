/*
 * Checks which directory entries codecs::ReadFileBytes accepts. A parameterised test creates a
 * FIFO, a folder, a socket and a name with an embedded zero, takes /dev/null as the device, and
 * expects a prompt refusal with the exact reason for each. A separate test shows that a symbolic
 * link to a regular file is followed.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "fixtures.h"
#include "platform/codecs/codecs.h"

namespace {

using namespace fixtures;
namespace fs = std::filesystem;

struct NotAFile {
    const char* name;
    // Runs inside the test body, so an entry is created when its own test runs and not while the
    // tests are registered.
    std::function<std::string()> make;  // makes the entry, answers its path
    const char* reason;
};

std::string Socket() {
    const fs::path path = PathFor("picture.sock");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, as strncpy would cut a longer one. Copying one byte
    // less than the array leaves the final zero from the initialisation in place.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Binding is what creates the socket's entry in the file system; nobody has to listen on it.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return path.string();  // the socket stays bound until the program ends
}

class ReadFileBytes : public testing::TestWithParam<NotAFile> {};

// Each is refused at once: a FIFO opened for reading without O_NONBLOCK would wait for a
// writer forever.
TEST_P(ReadFileBytes, RefusesWhatIsNotARegularFileAtOnce) {
    ::alarm(30);  // a watchdog against the hang, not a measure of time
    // If this blocks, SIGALRM ends the whole program, as no handler is installed here. The
    // alarm(0) after it cancels the timer so that it cannot strike a later test.
    const auto bytes = codecs::ReadFileBytes(GetParam().make());
    ::alarm(0);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.reason(), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ReadFileBytes,
    testing::Values(NotAFile{"fifo",
                             [] {
                                 // Named like a picture, so a check of the extension alone would
                                 // let it through.
                                 const fs::path path = PathFor("pipe.jpg");
                                 EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                                 return path.string();
                             },
                             "Это канал, а не файл"},
                    NotAFile{"folder",
                             [] {
                                 fs::create_directories(PathFor("folder.png"));
                                 return PathFor("folder.png").string();
                             },
                             "Это папка, а не файл"},
                    NotAFile{"character_device", [] { return std::string("/dev/null"); },
                             "Это устройство, а не файл"},
                    NotAFile{"socket", Socket, "Это сокет, а не файл"},
                    // The system would open "a.png" instead.
                    NotAFile{"name_with_nul",
                             [] {
                                 // The file up to the zero really exists, so a reader that passed
                                 // the name on as a C string would succeed with the wrong file.
                                 WriteAll(PathFor("a.png"), {1, 2, 3});
                                 // The zero is added as a one-character string, because a literal
                                 // "\0.jpg" would end at the zero and append nothing.
                                 return PathFor("a.png").string() + std::string(1, '\0') + ".jpg";
                             },
                             "Это не файл: в имени есть нулевой символ"}),
    [](const testing::TestParamInfo<NotAFile>& test) { return std::string(test.param.name); });

TEST(ReadFileBytesOfAFile, GivesItsBytesThroughALink) {
    WriteAll(PathFor("real.png"), {7, 8, 9});
    // The refusals depend on what a path leads to, so a link to a regular file counts as that
    // file.
    fs::create_symlink(PathFor("real.png"), PathFor("link.png"));
    const auto bytes = codecs::ReadFileBytes(PathFor("link.png").string());
    ASSERT_TRUE(bytes) << bytes.reason();
    // The extra parentheses keep the commas in the braces from being read as macro arguments.
    EXPECT_EQ(bytes.value(), (Bytes{7, 8, 9}));
}

}  // namespace
