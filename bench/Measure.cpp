// measure: runs a command and reports what it cost, for the benchmark
// script. Usage: measure -o FILE COMMAND [ARGS...]
// Writes one line "WALL_US CPU_US MAXRSS_KB" into FILE: the wall-clock time
// from start to exit, the user and system CPU time of the command and of
// every process it waited for, and the peak resident memory of the largest
// of them. The command's own output passes through; the exit code is the
// command's. CPU time counts what the command did whatever else the machine
// was doing, so it is the steadier figure on a loaded machine; process
// start (loading, linking, page faults) is part of it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {
long long Micros(const timeval& t) { return t.tv_sec * 1000000LL + t.tv_usec; }
long long NowMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[1], "-o") != 0) {
    std::fprintf(stderr, "usage: measure -o FILE COMMAND [ARGS...]\n");
    return 2;
  }
  const char* report = argv[2];
  const long long start = NowMicros();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("measure: fork");
    return 1;
  }
  if (pid == 0) {
    execvp(argv[3], argv + 3);
    std::perror(argv[3]);
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) < 0) {
    std::perror("measure: wait4");
    return 1;
  }
  const long long wall = NowMicros() - start;
  std::FILE* f = std::fopen(report, "w");
  if (f == nullptr || std::fprintf(f, "%lld %lld %ld\n", wall, Micros(ru.ru_utime) + Micros(ru.ru_stime),
                                   ru.ru_maxrss) < 0 || std::fclose(f) != 0) {
    std::perror(report);
    return 1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
