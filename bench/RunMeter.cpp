// zorv-run-meter INPUT_FILE PROGRAM [ARGUMENTS...]
//
// Runs PROGRAM with INPUT_FILE as its standard input and TERM=dumb, reading its output, then
// prints six numbers: its peak resident memory in KiB, its exit status, its wall time in ms,
// the ms until the summary ("The level.dat has been opened correctly!") had appeared, or -1,
// and the same two times in microseconds, for runs that take a few ms.
// The memory is the largest of the program and of any children it waited for (the tool starts
// none).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zorv-run-meter INPUT_FILE PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  int output[2];
  if (::pipe(output) != 0) {
    std::perror("pipe");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    const int input = ::open(argv[1], O_RDONLY);
    if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(output[1], 1) < 0 ||
        ::setenv("TERM", "dumb", 1) != 0) {
      std::perror("zorv-run-meter: child set-up");
      std::_Exit(127);
    }
    ::close(output[0]);
    ::close(output[1]);
    ::execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    std::_Exit(127);
  }
  ::close(output[1]);
  const std::string summary = "The level.dat has been opened correctly!";
  std::string seen;
  long long summaryUs = -1;
  char buffer[4096];
  for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
    seen.append(buffer, static_cast<std::size_t>(got));
    if (summaryUs < 0 && seen.find(summary) != std::string::npos) {
      summaryUs = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
    }
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child) {
    std::perror("wait4");
    return 2;
  }
  const long long wallUs = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const long long summaryMs = summaryUs < 0 ? -1 : summaryUs / 1000;
  std::printf("%ld %d %lld %lld %lld %lld\n", usage.ru_maxrss, exitStatus, wallUs / 1000, summaryMs,
              wallUs, summaryUs);
  return 0;
}
