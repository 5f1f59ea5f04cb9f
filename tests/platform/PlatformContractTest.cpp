// The platform contract (contract/PlatformContract.h) against this system's form of the platform
// layer: each case a test, skipped where this form cannot produce what it needs.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "PlatformContract.h"

namespace contract {

void PrintTo(const Case& contractCase, std::ostream* out) {
  *out << contractCase.name;
}

}  // namespace contract

namespace {

class PlatformContract : public ::testing::TestWithParam<contract::Case> {};

TEST_P(PlatformContract, Holds) {
  const contract::Checks checks =
      contract::runCase(GetParam(), std::filesystem::temp_directory_path());
  for (const std::string& failure : checks.failures()) {
    ADD_FAILURE() << failure;
  }
  if (checks.skipped() && checks.failures().empty()) {
    GTEST_SKIP() << *checks.skipped();
  }
}

INSTANTIATE_TEST_SUITE_P(ThisSystem, PlatformContract, ::testing::ValuesIn(contract::cases()),
                         [](const auto& test) { return test.param.name; });

}  // namespace

int main(int argc, char** argv) {
  // The contract's second processes are this program again.
  if (std::optional<int> code = contract::runHelper({argv + 1, argv + argc})) {
    return *code;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
