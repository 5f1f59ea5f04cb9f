#pragma once

#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>

// Raised when a question cannot be answered: the dialogue cannot go on, so the run ends.
class AnswerMissing : public std::exception {
 public:
  enum class Why { inputEnded, notANumber };
  explicit AnswerMissing(Why why) : why_(why) {}

  Why why() const { return why_; }
  const char* what() const noexcept override {
    return why_ == Why::inputEnded ? "input ended" : "not a number";
  }

 private:
  Why why_;
};

// The terminal conventions of every dialogue: fixed texts out, whitespace-delimited words and
// numbers in. Output is flushed before every read and every screen clear, so prompts always show
// in order, whether standard output is a terminal or a pipe.
class Console {
 public:
  // How the screen is cleared; nothing clears it when there is none.
  using ScreenClearer = void (*)();

  Console(std::istream& in, std::ostream& out, ScreenClearer clearer = nullptr);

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

  // "Press any key then enter " and what it is for, such as "to continue": a text that is
  // always followed by its pause.
  void pressAnyKeyThenEnter(std::string_view toDoWhat);

 private:
  bool tryReadWord(std::string& word);

  std::istream& in_;
  std::ostream& out_;
  ScreenClearer clearer_;
};
