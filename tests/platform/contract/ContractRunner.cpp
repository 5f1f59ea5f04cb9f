/*
 * Runs the chosen cases one after another, prints the result of each as it ends, and turns the
 * counts into an exit code.
 */
#include "ContractRunner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace contract {

int runCases(const std::string& title, const std::vector<Case>& cases,
             const std::vector<std::string>& only) {
  int passed = 0;
  int failed = 0;
  int skipped = 0;
  for (const Case& contractCase : cases) {
    if (!only.empty() && std::find(only.begin(), only.end(), contractCase.name) == only.end()) {
      continue;
    }
    const Checks checks = runCase(contractCase, std::filesystem::current_path());
    const char* name = contractCase.name.c_str();
    // Failures are looked at first, so a case that failed a check and then skipped counts as
    // failed.
    if (!checks.failures().empty()) {
      ++failed;
      for (const std::string& failure : checks.failures()) {
        std::printf("FAIL %s: %s\n", name, failure.c_str());
      }
    } else if (checks.skipped()) {
      ++skipped;
      std::printf("skip %s: %s\n", name, checks.skipped()->c_str());
    } else {
      ++passed;
      std::printf("ok   %s\n", name);
    }
    // Flushed after each case, so that earlier results are out if a later case ends the process.
    std::fflush(stdout);
  }
  std::printf("%s: %d passed, %d failed, %d skipped\n", title.c_str(), passed, failed, skipped);
  return failed == 0 ? 0 : 1;
}

}  // namespace contract
