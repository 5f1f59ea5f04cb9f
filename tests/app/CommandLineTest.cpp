/*
 * Checks which command lines answerCommandLine handles itself and the exact text it prints for
 * them. The helper answer builds the argument array and captures the output, and two tables cover
 * the answered and the unanswered cases.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CommandLineTexts.h"

namespace {

// Runs answerCommandLine on these arguments, after the program's own name, as main does.
struct Answer {
  bool answered;
  std::string output;
};

Answer answer(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"zorv-inventory-editor"};
  for (const std::string& argument : arguments) {
    // These pointers borrow from arguments, which outlives the call below.
    argv.push_back(argument.c_str());
  }
  // The array ends in a null pointer, as main's does, and the count leaves it out: for {"-h"} argv
  // holds three entries and the count passed is 2.
  argv.push_back(nullptr);
  std::ostringstream out;
  const bool answered = answerCommandLine(static_cast<int>(argv.size() - 1), argv.data(), out);
  return {answered, out.str()};
}

TEST(CommandLineTest, EachOptionPrintsItsTextAndTheFirstOneWins) {
  const std::string names = expectedNamesList();
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"--help"}, kUsage},
      {{"-h"}, kUsage},
      {{"--version"}, kVersion},
      {{"--names"}, names},
      {{"--names", "--help"}, names},
      {{"--version", "--names"}, kVersion},
      {{"-h", "--version", "--names"}, kUsage},
      {{"level.dat", "--names"}, names},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Answer got = answer(c.arguments);
    EXPECT_TRUE(got.answered);
    EXPECT_EQ(got.output, c.output);
  }
}

// The last row gathers near misses, such as a longer word, a missing dash or another case; a
// single one taken for an option fails it.
TEST(CommandLineTest, OtherArgumentsLeaveTheRunToTheDialogue) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"level.dat"},
      {"--helper", "-H", "version", "--", "-v", "--name", "-n", "names", "--NAMES"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const Answer got = answer(arguments);
    EXPECT_FALSE(got.answered);
    EXPECT_EQ(got.output, "");
  }
}

}  // namespace
