#include "console/Console.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <string>

#ifdef _WIN32
#include <io.h>
#endif

Console::Console(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

void Console::clearScreen() {
  out_.flush();
#ifdef _WIN32
  // Windows has "cls", and only a console is cleared: into a redirected output it would write
  // a form feed.
  if (_isatty(_fileno(stdout))) {
    [[maybe_unused]] int ignored = std::system("cls");
  }
#else
  // What "clear" prints or returns does not matter to the run.
  [[maybe_unused]] int ignored = std::system("clear");
#endif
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
    throw AnswerMissing(std::string(kInputEndedMessage));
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
    throw AnswerMissing(std::string(kInputEndedMessage));
  }
  bool negative = false;
  if (next == '-' || next == '+') {
    negative = next == '-';
    in_.get();
    next = in_.peek();
  }
  if (!isDigit(next)) {
    throw AnswerMissing(std::string(kNotANumberMessage));
  }
  // Accumulate as a negative magnitude so INT_MIN is reachable, then clamp.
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
