#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Result.h"

// What every form of the platform layer must do (POSIX, Windows, the web page): one table of
// cases that each form's test program runs against its own build of the layer. The POSIX form
// runs them in ctest, the Windows form in the platform check under wine, the web form in node.
// A case that a form cannot produce (a short write in a file system of memory) is skipped
// there, saying why.
namespace contract {

// What one case found: the checks that failed, or why it could not run here.
class Checks {
 public:
  void expect(bool ok, const std::string& what);
  void expectError(int actual, int expected, const std::string& what);
  template <class T>
  void expectError(const platform::Result<T>& result, int expected, const std::string& what) {
    expectError(result.error(), expected, what);
  }
  // Ends the case as not run here; checks already made still count.
  void skip(const std::string& why) { skipped_ = why; }

  const std::vector<std::string>& failures() const { return failures_; }
  const std::optional<std::string>& skipped() const { return skipped_; }

 private:
  std::vector<std::string> failures_;
  std::optional<std::string> skipped_;
};

struct Case {
  std::string name;  // as a test is named: LikeThis
  std::function<void(Checks&)> run;
};

const std::vector<Case>& cases();

// Runs a case in a fresh folder of its own inside parent, the current folder while it runs,
// removed after (a folder this process holds a lock in may have to stay until it ends).
Checks runCase(const Case& contractCase, const std::filesystem::path& parent);

// The second processes some cases start are this program again, with the word kHelper first:
// a program that runs the cases hands its arguments here first, and exits with the code it
// gives when it gives one.
inline constexpr const char* kHelper = "--contract-helper";
std::optional<int> runHelper(const std::vector<std::string>& arguments);

}  // namespace contract
