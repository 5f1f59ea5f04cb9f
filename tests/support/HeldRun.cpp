/*
 * Starts the tool with a pipe on each side and talks to it step by step. Text goes in through
 * send, output is gathered into screen_ by non-blocking reads, and the wait methods poll both the
 * pipe and the child until a condition holds, the tool ends or kPatience runs out. ended_ records
 * that the child has been reaped and status_ is final. finish closes the input, so it comes last.
 */
#include "HeldRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

constexpr auto kPatience = std::chrono::seconds(30);

// Whether the process sleeps in read(2) on its standard input, from what the system shows of
// it in /proc.
bool sleepsReadingInput(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself hold ')' or spaces, so the last ')' is
  // taken: in "12 (a) b) S 1" the state S is two characters after it.
  std::size_t afterName = text.rfind(')');
  if (afterName == std::string::npos || afterName + 2 >= text.size() ||
      text[afterName + 2] != 'S') {
    return false;
  }
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string firstArgument;
  syscall >> number >> firstArgument;
  // A text such as "running" leaves 0 in number, which is SYS_read on x86-64, but firstArgument
  // then stays empty and the answer is still false.
  return number == SYS_read && firstArgument == "0x0";
}

}  // namespace

HeldRun::HeldRun(const std::filesystem::path& folder, const RunOptions& options) {
  int toTool[2];
  int fromTool[2];
  if (::pipe2(toTool, O_CLOEXEC) != 0 || ::pipe2(fromTool, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot make pipes");
  }
  ::signal(SIGPIPE, SIG_IGN);
  child_ = startTool(folder, toTool[0], fromTool[1], options);
  ::close(toTool[0]);
  ::close(fromTool[1]);
  input_ = toTool[1];
  output_ = fromTool[0];
  ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
}

HeldRun::~HeldRun() {
  if (!ended_ && child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, &status_, 0);
  }
  if (input_ >= 0) {
    ::close(input_);
  }
  if (output_ >= 0) {
    ::close(output_);
  }
}

void HeldRun::drainOutput() {
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(output_, buffer, sizeof buffer);
    // Zero is end of file and a negative result usually means an empty pipe for now; both end this
    // drain.
    if (got <= 0) {
      return;
    }
    screen_.append(buffer, static_cast<std::size_t>(got));
  }
}

bool HeldRun::exited() {
  // Once reaped, the process id may be reused, so ended_ keeps waitpid from being called on it
  // again.
  if (!ended_ && ::waitpid(child_, &status_, WNOHANG) == child_) {
    ended_ = true;
  }
  return ended_;
}

bool HeldRun::send(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t written = ::write(input_, text.data() + done, text.size() - done);
    if (written <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool HeldRun::waitForScreen(const std::string& screen) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (exited()) {
      // What the tool wrote just before ending is still in the pipe; this keeps it for screen().
      drainOutput();
      return false;
    }
    drainOutput();
    // The comparison covers all output since the start, not only what came after the last answer.
    if (screen_ == screen) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool HeldRun::type(const std::string& text) {
  if (!send(text)) {
    return false;
  }
  // The answers just typed may still be waiting to be read: the tool's own read comes first.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // waitForRead gives false for an ended tool as well as for a timeout; exited() tells the two
  // apart.
  return waitForRead() || exited();
}

bool HeldRun::waitForRead() {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  int quietPolls = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    drainOutput();
    if (exited()) {
      drainOutput();
      return false;
    }
    // Twice in a row, a few milliseconds apart: a read that is about to be answered from
    // input already typed does not count.
    quietPolls = sleepsReadingInput(child_) ? quietPolls + 1 : 0;
    if (quietPolls >= 2) {
      drainOutput();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

const std::string& HeldRun::screen() {
  drainOutput();
  return screen_;
}

void HeldRun::sendSignal(int signal) {
  ::kill(child_, signal);
}

ToolRun HeldRun::finish() {
  ::close(input_);
  // Keeps the destructor from closing the descriptor a second time.
  input_ = -1;
  if (!ended_) {
    ::waitpid(child_, &status_, 0);
    ended_ = true;
  }
  ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) & ~O_NONBLOCK);
  // With blocking reads restored, this goes on to end of file.
  drainOutput();
  ToolRun run;
  run.output = screen_;
  run.exitedNormally = WIFEXITED(status_);
  run.exitStatus = run.exitedNormally ? WEXITSTATUS(status_) : -1;
  run.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
  return run;
}
