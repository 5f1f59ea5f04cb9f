#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "ToolRun.h"

// A run of the real tool whose standard input stays open: the test types answers a few at a
// time and looks at the screen and the folder while the tool waits for the next one. This is
// what a user at a terminal sees, where a run fed all its input at once would go on at once.
class HeldRun {
 public:
  explicit HeldRun(const std::filesystem::path& folder, const RunOptions& options = {});
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;
  ~HeldRun();  // a tool still running is killed

  // Types text and waits until the tool waits for input again or has ended. False when it
  // did neither in time.
  bool type(const std::string& text);
  // Waits until the tool is blocked reading its standard input; false when it ended first or
  // took too long.
  bool waitForRead();
  // Types text and goes on at once.
  bool send(const std::string& text);
  // Waits until what the tool printed is screen: for a tool whose reads /proc does not show,
  // such as the Windows build under wine. False when it ended first or took too long.
  bool waitForScreen(const std::string& screen);
  // Everything the tool has printed so far.
  const std::string& screen();

  void sendSignal(int signal);
  // Ends the input and waits for the tool to end.
  ToolRun finish();

  pid_t pid() const { return child_; }

 private:
  void drainOutput();
  bool exited();

  pid_t child_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string screen_;
  bool ended_ = false;
  int status_ = 0;
};
