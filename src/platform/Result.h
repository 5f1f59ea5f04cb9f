#pragma once

#include <cassert>
#include <concepts>
#include <utility>
#include <variant>

// What every call that can fail gives back, in every layer: its value, or the failure that kept
// it from being made, never both. The result must be looked at: dropping one is a warning, an
// error in the project's own builds, and where a failure truly changes nothing the call says why
// in a comment beside a cast to void.
//
// The failure is the layer's own: an error number from the platform layer, a file and what was
// done to it from the world file engine, where a record's bytes stopped making sense, why a
// slot's edit was refused, or the exit status a run stops with.
namespace platform {

// A failed call's error number: an errno value on every system (the Windows form maps its own
// codes onto them), or one of the tool's own, below zero (Errors.h).
struct Error {
  int number;
};

// Every failure is one, save an error number of 0, which no failed call reports.
inline bool isAFailure(const Error& error) {
  return error.number != 0;
}
template <class Failure>
bool isAFailure(const Failure&) {
  return true;
}

template <class T, class Failure = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : outcome_(std::in_place_index<1>, std::move(failure)) {
    assert(isAFailure(this->failure()));
  }

  bool ok() const { return outcome_.index() == 0; }
  T& value() {
    assert(ok());
    return *std::get_if<0>(&outcome_);
  }
  const T& value() const {
    assert(ok());
    return *std::get_if<0>(&outcome_);
  }
  const Failure& failure() const {
    assert(!ok());
    return *std::get_if<1>(&outcome_);
  }
  // A platform call's error number; 0 when the call succeeded.
  int error() const requires std::same_as<Failure, Error> { return ok() ? 0 : failure().number; }

 private:
  std::variant<T, Failure> outcome_;
};

// A call that gives nothing but whether it worked.
template <class Failure>
class [[nodiscard]] Result<void, Failure> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::in_place_index<1>, std::move(failure)) {
    assert(isAFailure(this->failure()));
  }

  bool ok() const { return failure_.index() == 0; }
  const Failure& failure() const {
    assert(!ok());
    return *std::get_if<1>(&failure_);
  }
  int error() const requires std::same_as<Failure, Error> { return ok() ? 0 : failure().number; }

 private:
  std::variant<std::monostate, Failure> failure_;
};

using Status = Result<void>;

}  // namespace platform
