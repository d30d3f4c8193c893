#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace quorvel {

// What went wrong, in words for the person at the keyboard: "cannot open 'x.wav': No such
// file or directory". Whoever reports it adds the program's name and the command.
struct Error {
    std::string message;
};

namespace detail {

// Reaching for the value of a failure, or the error of a success, is a fault in the caller.
[[noreturn]] inline void ResultMisused(const char* what) {
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace detail

// The value of an operation that can fail, or the error that stopped it. Every operation
// that can fail returns one (apart from the panel's own operations, whose shapes are fixed);
// the failure is handled where it happens. The accessors are named as in std::expected,
// which the toolchains here cannot all build yet:
//     Result<std::string> field = ToFieldText(...);
//     if (!field) return ReportUsageError(field.error());
//     values.m_strOrt = std::move(*field);
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & {
        if (!has_value()) detail::ResultMisused("the value of a failed result was read");
        return *std::get_if<0>(&m_state);
    }
    const T& value() const& {
        if (!has_value()) detail::ResultMisused("the value of a failed result was read");
        return *std::get_if<0>(&m_state);
    }
    T&& value() && { return std::move(value()); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(value()); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The message of the failure.
    const std::string& error() const {
        if (has_value()) detail::ResultMisused("the error of a successful result was read");
        return std::get_if<1>(&m_state)->message;
    }

private:
    std::variant<T, Error> m_state;
};

// The outcome of an operation that yields nothing but can fail: `return {};` for done.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_failed(true), m_message(std::move(error.message)) {}

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }

    const std::string& error() const {
        if (!m_failed) detail::ResultMisused("the error of a successful result was read");
        return m_message;
    }

private:
    bool m_failed = false;
    std::string m_message;
};

}  // namespace quorvel
