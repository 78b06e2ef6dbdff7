#pragma once

#include <string>
#include <utility>
#include <variant>

#include "core/failure.h"

namespace core {

// Why an operation failed: its kind, and the words the user can be shown (Russian).
struct Error {
    Failure code = Failure::SystemError;
    std::string reason;
};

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
    const std::string& reason() const { return error().reason; }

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
    const std::string& reason() const { return error_.reason; }

private:
    Error error_;
    bool ok_ = true;
};

inline Error Fail(Failure code, std::string reason) {
    return Error{code, std::move(reason)};
}

}  // namespace core
