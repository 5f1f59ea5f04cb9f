#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised when a question cannot be answered: the dialogue cannot go on, so the run ends.
// The message is shown to the user as the run's last words.
class AnswerMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The terminal conventions of every dialogue: fixed texts out, whitespace-delimited words and
// numbers in. Output is flushed before every read and every screen clear, so prompts always show
// in order, whether standard output is a terminal or a pipe.
class Console {
 public:
  Console(std::istream& in, std::ostream& out);

  void clearScreen();
  void print(std::string_view text);
  void printNumber(long long value);
  void printHearts(float hearts);

  // Both throw AnswerMissing when input has ended; readNumber also when the answer is not a
  // number. Numbers beyond the range of int are clamped to it.
  std::string readWord();
  int readNumber();

  // Waits for one visible word and ignores it. End of input simply ends the pause.
  void pause();

 private:
  bool tryReadWord(std::string& word);

  std::istream& in_;
  std::ostream& out_;
};

inline constexpr std::string_view kInputEndedMessage =
    "No more input! level.dat was not changed. \n";
inline constexpr std::string_view kNotANumberMessage =
    "That is not a number! level.dat was not changed. \n";
