// peak_rss: runs a command and reports its peak resident memory, for
// machines without /usr/bin/time. Usage: peak_rss COMMAND [ARGS...]
// The command's own output passes through; the last line on standard error
// is "Maximum resident set size (kbytes): N", as /usr/bin/time -v writes it.
// The exit code is the command's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: peak_rss COMMAND [ARGS...]\n");
    return 2;
  }
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("peak_rss: fork");
    return 1;
  }
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) < 0) {
    std::perror("peak_rss: wait4");
    return 1;
  }
  std::fprintf(stderr, "Maximum resident set size (kbytes): %ld\n", ru.ru_maxrss);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
