// zorv-peak-rss INPUT_FILE PROGRAM [ARGUMENTS...]
//
// Runs PROGRAM with INPUT_FILE as its standard input, its output thrown away and TERM=dumb,
// then prints its peak resident memory in KiB and its exit status. The figure is the largest of
// the program and of the children it waited for ("clear", which is smaller than the tool).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zorv-peak-rss INPUT_FILE PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    const int input = ::open(argv[1], O_RDONLY);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (input < 0 || nowhere < 0 || ::dup2(input, 0) < 0 || ::dup2(nowhere, 1) < 0 ||
        ::setenv("TERM", "dumb", 1) != 0) {
      std::perror("zorv-peak-rss: child set-up");
      std::_Exit(127);
    }
    ::execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    std::_Exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child) {
    std::perror("wait4");
    return 2;
  }
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%ld %d\n", usage.ru_maxrss, exitStatus);
  return 0;
}
