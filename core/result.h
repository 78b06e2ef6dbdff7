#pragma once

#include <string>
#include <utility>
#include <variant>

#include "core/failure.h"

namespace core {

// Why an operation failed: its kind, what the library or the system said, and, where the
// code's own sentence would not say it all, the sentence the user reads (Russian).
struct Error {
    Failure code = Failure::SystemError;
    std::string words;  // the library's or the system's own words, if it gave some
    std::string text;   // empty when the code's sentence and `words` say it
};

// The sentence the user reads: `text`, or the code's sentence with the library's words in
// brackets after it.
std::string TextOf(const Error& error);

// The value of an operation or the reason it failed; errors are values, not exceptions.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(state_); }
    Failure code() const { return error().code; }
    std::string reason() const { return TextOf(error()); }

private:
    std::variant<T, Error> state_;
};

// Success without a value, or the reason for a failure.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)), ok_(false) {}
    static Status Ok() { return {}; }

    bool ok() const noexcept { return ok_; }
    explicit operator bool() const noexcept { return ok_; }
    const Error& error() const { return error_; }
    Failure code() const { return error_.code; }
    std::string reason() const { return TextOf(error_); }

private:
    Error error_;
    bool ok_ = true;
};

// A failure whose sentence is made here, from what only the caller knows.
inline Error Fail(Failure code, std::string text) {
    return Error{code, {}, std::move(text)};
}

// A failure told by its code's own sentence, with the library's or the system's words.
inline Error Fault(Failure code, std::string words = {}) {
    return Error{code, std::move(words), {}};
}

}  // namespace core
