#pragma once

#include <iosfwd>
#include <string_view>

namespace core {

// What kind of failure an operation met, for the code that decides what to do next, for
// tests and for bug reports; the sentence the user reads is made from it where it is shown.
enum class Failure : unsigned char {
    Damaged,       // the data is truncated or corrupt
    NotAPicture,   // no reader knows the content
    Unsupported,   // a kind of a known format that is not read or written
    TooLarge,      // past a size the program allows
    TooComplex,    // past a count of scans or parts the program allows
    OutOfMemory,   // an allocation failed
    Empty,         // a file of no bytes, or a picture of no pixels
    NotAFile,      // a folder, a device, a pipe or a socket where a file was wanted
    NotLocal,      // a dropped name that is not a file of this computer
    NotFound,      // no such file or folder
    NoRight,       // the system refused access
    NoSpace,       // the disk or the quota is full, or the file too large for it
    ReadOnly,      // the file system is mounted read-only
    NameTaken,     // another file bears the name
    BadName,       // a name that cannot be a file's name
    BadNumber,     // a typed size that is no whole number in range
    OutOfRange,    // a computed size or proportion that no picture can have
    Changed,       // the file no longer holds what was read from it before
    NotReady,      // the library that was asked is not started, or lacks a function
    SystemError,   // any other refusal of the system; its reason says which
    LibraryError,  // any other refusal of a library; its reason says which
};

// The sentence that tells a failure of this kind, when the code says it all; empty for a
// kind whose sentence needs what only the failing operation knows.
std::string_view SentenceOf(Failure failure);

// The code's name as written above ("Damaged"), for logs and test output.
std::string_view NameOf(Failure failure);
std::ostream& operator<<(std::ostream& out, Failure failure);

}  // namespace core
