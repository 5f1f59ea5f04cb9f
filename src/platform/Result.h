#pragma once

#include <cassert>
#include <optional>
#include <utility>

// What every call of the platform layer gives back: its value, or the error that kept it from
// being made, never both. Error numbers are errno values on every system (the Windows form maps
// its own codes onto them), and the tool's own below zero (Errors.h).
namespace platform {

// A failed call's error number, for returning from a function that gives a Result.
struct Error {
  int number;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(error.number) { assert(error_ != 0); }

  bool ok() const { return value_.has_value(); }
  // The error number; 0 when the call succeeded.
  int error() const { return error_; }
  T& value() {
    assert(ok());
    return *value_;
  }
  const T& value() const {
    assert(ok());
    return *value_;
  }

 private:
  std::optional<T> value_;
  int error_ = 0;
};

// A call that gives nothing but whether it worked.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(error.number) { assert(error_ != 0); }

  bool ok() const { return error_ == 0; }
  int error() const { return error_; }

 private:
  int error_ = 0;
};

using Status = Result<void>;

}  // namespace platform
