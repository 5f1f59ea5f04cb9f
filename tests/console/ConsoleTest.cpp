/*
 * Pins down how Console splits input into answers, what it throws when an answer is missing, and
 * how it prints. String streams stand in for the terminal, and the tables run through readAll,
 * where an AnswerMissing from any read passes straight to the test.
 */
#include "console/Console.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads every answer of `input` in the order given by `kinds` ('w' word, 'n' number) and
// returns them as text, so one table row shows how a line of input is consumed.
std::vector<std::string> readAll(const std::string& input, const std::string& kinds) {
  std::istringstream in(input);
  std::ostringstream out;
  Console console(in, out);
  std::vector<std::string> answers;
  for (char kind : kinds) {
    // Numbers are turned back into text, so the input 0036 is compared as "36".
    answers.push_back(kind == 'w' ? console.readWord() : std::to_string(console.readNumber()));
  }
  return answers;
}

TEST(ConsoleTest, ReadsWordsAndNumbersOneTokenAtATime) {
  struct Case {
    std::string input;
    std::string kinds;
    std::vector<std::string> answers;
  };
  // A number ends at the first character that cannot belong to it and leaves the rest for the next
  // read, so 12abc gives 12 and then abc. Values out of range are clamped: 2147483648 is one more
  // than INT_MAX and reads as INT_MAX.
  const std::vector<Case> cases = {
      {"y Health\n", "ww", {"y", "Health"}},
      {"   Stone  \n", "w", {"Stone"}},
      {"\n\n\t y\n", "w", {"y"}},
      {"12abc\n", "nw", {"12", "abc"}},
      {"-7\n", "n", {"-7"}},
      {"+5 x", "nw", {"5", "x"}},
      {"0036\n", "n", {"36"}},
      {"42", "n", {"42"}},
      {"99999999999999999999\n", "n", {std::to_string(INT_MAX)}},
      {"-99999999999999999999\n", "n", {std::to_string(INT_MIN)}},
      {"2147483648 -2147483648", "nn", {std::to_string(INT_MAX), std::to_string(INT_MIN)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readAll(c.input, c.kinds), c.answers) << c.input;
  }
}

TEST(ConsoleTest, MissingAnswersEndTheDialogueAndSayWhy) {
  using Why = AnswerMissing::Why;
  struct Case {
    std::string input;
    std::string kinds;
    Why why;
  };
  // In the rows with two reads the first succeeds and the second must fail: 12abc gives 12, then
  // meets abc where a number is wanted.
  const std::vector<Case> cases = {
      {"", "w", Why::inputEnded},       {"  \n\n", "w", Why::inputEnded},
      {"", "n", Why::inputEnded},       {"one", "ww", Why::inputEnded},
      {"abc\n", "n", Why::notANumber},  {"- 5\n", "n", Why::notANumber},
      {"12abc", "nn", Why::notANumber},
  };
  for (const Case& c : cases) {
    try {
      readAll(c.input, c.kinds);
      // Reached only when readAll returned normally, which would otherwise let the row pass
      // unnoticed.
      ADD_FAILURE() << "no failure for " << c.input;
    } catch (const AnswerMissing& missing) {
      EXPECT_EQ(missing.why(), c.why) << c.input;
    }
  }
}

TEST(ConsoleTest, PauseWaitsForAVisibleWordAndSurvivesEndOfInput) {
  std::istringstream in("\n\n x\nnext");
  std::ostringstream out;
  Console console(in, out);
  // The pause skips the blank lines and takes the x, so the word read next is the one on the
  // following line.
  console.pause();
  EXPECT_EQ(console.readWord(), "next");
  console.pause();  // input has ended: the pause just ends
  EXPECT_THROW(console.readWord(), AnswerMissing);
}

TEST(ConsoleTest, PrintsNumbersAndHeartsPlainly) {
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  // Half hearts are halved before printing: 19 becomes 9.5, while 20 prints as 10 with no decimal
  // part.
  for (int halfHearts : {20, 19, 255, 0, 1}) {
    console.printHearts(static_cast<float>(halfHearts) / 2.0f);
    console.print("|");
  }
  // Nothing is added around a number, so -8 and 1234567 run together as -81234567 in the expected
  // text.
  console.printNumber(-8);
  console.printNumber(1234567);
  EXPECT_EQ(out.str(), "10|9.5|127.5|0|0.5|-81234567");
}

// Holds output back until it is flushed, like a pipe's buffer does.
class HeldBackOutput : public std::stringbuf {
 public:
  std::string shown;

 protected:
  // Flushing the stream calls this. The buffer is not emptied, so shown holds everything written
  // up to the last flush, and the expected texts below grow with each prompt.
  int sync() override {
    shown = str();
    return 0;
  }
};

TEST(ConsoleTest, PromptIsFlushedBeforeEveryRead) {
  HeldBackOutput held;
  std::ostream out(&held);
  // One token for each of the three reads: a for the word, 1 for the number, b for the pause.
  std::istringstream in("a 1 b");
  Console console(in, out);
  console.print("first? ");
  console.readWord();
  EXPECT_EQ(held.shown, "first? ");
  console.print("second? ");
  console.readNumber();
  EXPECT_EQ(held.shown, "first? second? ");
  console.print("third? ");
  console.pause();
  EXPECT_EQ(held.shown, "first? second? third? ");
}

}  // namespace
