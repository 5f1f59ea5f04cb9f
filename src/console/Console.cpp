#include "console/Console.h"

#include <cctype>
#include <climits>
#include <istream>
#include <ostream>
#include <string>

Console::Console(std::istream& in, std::ostream& out, ScreenClearer clearer)
    : in_(in), out_(out), clearer_(clearer) {}

void Console::clearScreen() {
  out_.flush();
  if (clearer_ != nullptr) {
    clearer_();
  }
}

void Console::print(std::string_view text) {
  out_ << text;
}

void Console::printNumber(long long value) {
  out_ << value;
}

void Console::printHearts(float hearts) {
  out_ << hearts;
}

bool Console::tryReadWord(std::string& word) {
  out_.flush();
  return static_cast<bool>(in_ >> word);
}

std::string Console::readWord() {
  std::string word;
  if (!tryReadWord(word)) {
    throw AnswerMissing(AnswerMissing::Why::inputEnded);
  }
  return word;
}

namespace {

bool isDigit(int c) {
  return c >= '0' && c <= '9';
}

}  // namespace

int Console::readNumber() {
  out_.flush();
  in_ >> std::ws;
  int next = in_.peek();
  if (next == std::char_traits<char>::eof()) {
    throw AnswerMissing(AnswerMissing::Why::inputEnded);
  }
  bool negative = false;
  if (next == '-' || next == '+') {
    negative = next == '-';
    in_.get();
    next = in_.peek();
  }
  if (!isDigit(next)) {
    throw AnswerMissing(AnswerMissing::Why::notANumber);
  }
  // The magnitude stops growing once it is past INT_MAX + 1, so it cannot overflow; the sign
  // and the clamp to int come last, and INT_MIN (-(INT_MAX + 1)) is reachable.
  long long magnitude = 0;
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  while (isDigit(next)) {
    if (magnitude < kLimit) {
      magnitude = magnitude * 10 + (next - '0');
    }
    in_.get();
    next = in_.peek();
  }
  // A digit run that ends the input leaves eofbit set; the number itself was read fine.
  in_.clear(in_.rdstate() & ~std::ios::eofbit);
  if (negative) {
    return magnitude >= kLimit ? INT_MIN : static_cast<int>(-magnitude);
  }
  return magnitude >= kLimit ? INT_MAX : static_cast<int>(magnitude);
}

void Console::pause() {
  std::string ignored;
  tryReadWord(ignored);
}

void Console::pressAnyKeyThenEnter(std::string_view toDoWhat) {
  out_ << "Press any key then enter " << toDoWhat << " \n";
  pause();
}
