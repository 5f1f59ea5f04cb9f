#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolRun.h"

// Running the tool under strace: listing the system calls it makes, and making one of them
// kill it or fail.
//
// A call is picked by its number among the calls of its name, so every run must make the same
// calls in the same order. The sanitizers' start-up reads /proc/self/maps a varying number of
// times, depending on where the system placed the program (about one run in forty on a busy
// machine), which shifts every later number: traced runs therefore run with the same addresses
// each time (setarch -R).

#if defined(__SANITIZE_ADDRESS__)
#define ZORV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORV_SANITIZED 1
#endif
#endif

// A sanitized tool runs several times slower under strace, so its tests pick fewer moments.
#ifdef ZORV_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// One system call of an uninterrupted run.
struct TracedCall {
  std::string name;    // "openat", "write", ...
  std::size_t number;  // among the calls of this name, counted from 1: strace's "when"
  std::string file;    // the file of the tool's folder it works on; empty for any other
  std::string line;    // as strace shows it
  // The descriptor it works on, or the one an open gave; -1 for none.
  int descriptor = -1;
  // The open that gave that descriptor, as strace shows it: its flags tell what it is for.
  std::string opened;
  // A rename's or a link's new name, when it is in the tool's folder.
  std::string target;
  // The path it works on wherever that is, as the tool named it: an open's, a rename's or a
  // link's first, or for a call on a descriptor the path it was opened by.
  std::string path;
  long result = -1;

  bool opensForWriting() const { return contains("O_WRONLY") || contains("O_RDWR"); }
  bool opensFolder() const { return file == "." || contains("O_DIRECTORY"); }

 private:
  bool contains(const char* flag) const { return opened.find(flag) != std::string::npos; }
};

// Why strace cannot be used here, or empty when it can.
std::string straceUnavailable();

// One system call made to do something else, such as "error=EIO": the call number `when` of its
// name (counted from 1), or with kEveryCall each of them; and the call number `alsoAt` too, when
// it is a later one (strace takes one injection per call name).
inline constexpr std::size_t kEveryCall = 0;
struct Injection {
  std::string syscall;
  std::size_t when;
  std::string action;
  std::size_t alsoAt = 0;
};

// Runs the tool in folder with input under strace and lists its calls to the named system
// calls, in order. Only the tool itself is traced, not the children that clear the screen.
// Names the system does not have are left out. output, when given, gets what the run printed.
// base holds the run's other options (its wrapper is strace's). The injections are made in the
// traced run, and their calls are listed as they came out.
std::vector<TracedCall> traceCalls(const std::filesystem::path& folder, const std::string& input,
                                   const std::vector<std::string>& syscalls,
                                   std::string* output = nullptr, const RunOptions& base = {},
                                   const std::vector<Injection>& injections = {});

// The names each kind of call may go by in the C library.
inline const std::vector<std::string> kOpenCalls = {"open", "openat"};
inline const std::vector<std::string> kRenameCalls = {"rename", "renameat", "renameat2"};
inline const std::vector<std::string> kLinkCalls = {"link", "linkat"};
inline const std::vector<std::string> kSyncCalls = {"fsync", "fdatasync"};
// A kernel copy writes its output, the descriptor in its third argument.
inline const std::vector<std::string> kWriteCalls = {"write", "writev", "pwrite64",
                                                     "copy_file_range"};

bool isOneOf(const std::string& name, const std::vector<std::string>& names);

// A RunOptions wrapper that makes the tool's call number `when` to `syscall` (or, with
// kEveryCall, each of them) do `action` instead, such as "signal=KILL" or "error=ENOSPC". With -D
// the tool stays the harness's own child, so the hang alarm and the exit status are the tool's own.
// followChildren also traces the children that clear the screen, which makes each run several times
// slower; each process counts its own calls.
std::vector<std::string> straceInjecting(const std::string& syscall, std::size_t when,
                                         const std::string& action, bool followChildren);

// Several calls made to do something else in the same run, as above.
std::vector<std::string> straceInjecting(const std::vector<Injection>& injections,
                                         bool followChildren);

// `count` of the points, spread evenly from the first to the last; all of them when there are
// no more than that.
template <class T>
std::vector<T> spreadOver(const std::vector<T>& points, std::size_t count) {
  if (points.size() <= count || count < 2) {
    return points;
  }
  std::vector<T> spread;
  for (std::size_t i = 0; i < count; ++i) {
    spread.push_back(points[i * (points.size() - 1) / (count - 1)]);
  }
  return spread;
}
