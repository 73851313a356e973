// floor: the least work any reader of a data file must do. Reads the file
// in chunks of the same size as the programs' text reader, passes over the
// leading comment lines (those beginning with "*"), and converts every
// blank-separated number with std::from_chars, printing how many there were
// and their sum. Its time is the bound the analysis program is measured
// against: reading and converting the numbers, nothing else.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kChunk = 1 << 16;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void Fail(const char* path, const std::string& what) {
  std::fprintf(stderr, "floor: %s: %s\n", path, what.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor DATAFILE\n");
    return 2;
  }
  const char* path = argv[1];
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path, std::strerror(errno));

  std::vector<char> buf(kChunk * 2);
  size_t len = 0;  // bytes held in buf, starting at 0
  bool done = false;
  bool lineStart = true;
  bool inComment = false;
  bool headDone = false;  // comment lines only at the head of the file
  long long count = 0;
  double sum = 0;

  while (!done || len > 0) {
    if (!done) {
      ssize_t got;
      do {
        got = ::read(fd, buf.data() + len, buf.size() - len);
      } while (got < 0 && errno == EINTR);
      if (got < 0) Fail(path, std::strerror(errno));
      if (got == 0) done = true;
      len += static_cast<size_t>(got);
    }
    const char* p = buf.data();
    const char* end = p + len;
    while (p < end) {
      char c = *p;
      if (inComment) {
        const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (nl == nullptr) {
          p = end;
          break;
        }
        p = static_cast<const char*>(nl) + 1;
        inComment = false;
        lineStart = true;
        continue;
      }
      if (lineStart && !headDone) {
        if (c == '*') {
          inComment = true;
          continue;
        }
        headDone = true;
      }
      if (IsSpace(c)) {
        lineStart = c == '\n';
        ++p;
        continue;
      }
      // A number: it must end inside the buffer unless the file is done.
      const char* q = p;
      while (q < end && !IsSpace(*q)) ++q;
      if (q == end && !done) break;  // keep the partial number for the next read
      double v;
      auto [ptr, ec] = std::from_chars(p, q, v);
      if (ec != std::errc() || ptr != q) Fail(path, "invalid number \"" + std::string(p, q) + "\"");
      sum += v;
      ++count;
      lineStart = false;
      p = q;
    }
    // Move what is left (a partial number) to the front.
    size_t rest = static_cast<size_t>(end - p);
    if (rest == buf.size()) Fail(path, "a number longer than the buffer");
    std::memmove(buf.data(), p, rest);
    len = rest;
  }
  ::close(fd);
  std::printf("%lld numbers, sum %.17g\n", count, sum);
  return 0;
}
