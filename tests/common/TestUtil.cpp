/*
 * Implements the shared test helpers: conversion between UTF-8 strings and filesystem paths, a
 * temporary folder that removes itself, whole-file reads and writes, and two ways of running code.
 * Run starts a real program as a child process, with separate Windows and POSIX branches. It
 * creates its own TempDir to hold the standard output and error captures, points the child's input
 * at the null device, waits for it to end, and then reads the captures back. CaptureRun instead
 * routes the in-process console into strings and turns a RunStop into an exit code.
 */
#include "tests/common/TestUtil.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The system's macro of that name would rename testutil::CopyFile.
#undef CopyFile
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/Console.h"
#include "support/Stop.h"

namespace testutil {

// The bytes are reinterpreted as char8_t so std::filesystem takes the name as UTF-8 whatever the
// locale.
std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The generic form separates parts with '/' on every system.
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string s = path.generic_u8string();
  return std::string(s.begin(), s.end());
}

TempDir::TempDir() {
#ifdef _WIN32
  std::random_device random;
  // create_directory returns false for a name that already exists, so a taken random name just
  // leads to another attempt, up to 100.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("quorv-test-" + std::to_string(random() % 1000000000u));
    if (std::filesystem::create_directory(p)) path_ = Utf8(p);
  }
  if (path_.empty()) throw std::runtime_error("no temporary folder");
#else
  // mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder.
  std::string tmpl = (std::filesystem::temp_directory_path() / "quorv-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
#endif
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner permissions are added back first so remove_all can enter and empty folders whose
  // permissions were taken away. The error_code overloads keep the destructor from throwing.
  std::filesystem::permissions(FsPath(path_), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(FsPath(path_), ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened inserts no characters, so the result is an empty string. Binary
  // mode keeps "\r\n" as it is.
  std::ifstream in(FsPath(path), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& contents) {
  // trunc replaces any earlier contents; binary mode writes the line ends exactly as given.
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out << contents;
}

bool Exists(const std::string& path) { return std::filesystem::exists(FsPath(path)); }

void CopyFile(const std::string& from, const std::string& to) { WriteFile(to, ReadFile(from)); }

std::string DataPath(const std::string& relative) { return std::string(TEST_DATA_DIR) + "/" + relative; }

#ifdef _WIN32
namespace {

std::wstring Wide(const std::string& s) {
  // A buffer one unit longer than the byte count is enough, because UTF-8 never yields more UTF-16
  // units than bytes. On failure n is 0 and the result is empty.
  std::wstring w(s.size() + 1, L'\0');
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(),
                                      static_cast<int>(w.size()));
  w.resize(static_cast<size_t>(n > 0 ? n : 0));
  return w;
}

// One argument quoted as the system's command-line parser reads it back:
// backslashes doubled only before a quote.
std::wstring Quoted(const std::wstring& arg) {
  // An argument with no blank, tab or quote passes as it is; an empty argument is still quoted so
  // it stays a separate argument.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring q = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes run before a quote are doubled, and one more escapes the quote: a\"b becomes
    // a\\\"b. Backslashes not followed by a quote are kept single.
    q.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    q += c;
  }
  q.append(slashes * 2, L'\\');
  return q + L"\"";
}

HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition) {
  // The handle is made inheritable so the child, created with handle inheritance on, receives it
  // as its standard input, output or error.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return ::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace
#endif

RunResult Run(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
              long long maxFileBytes) {
  // The captures live outside the run's folder, where no pattern can match them.
  TempDir captures;
#ifdef _WIN32
  // No file-size limits on Windows: a test that needs one skips there.
  if (maxFileBytes > 0) throw std::runtime_error("no file-size limit on this system");
  std::wstring command = Quoted(Wide(exe));
  for (const std::string& a : args) command += L" " + Quoted(Wide(a));
  ::SetEnvironmentVariableW(L"NO_COLOR", L"1");
  ::SetEnvironmentVariableW(L"TERM", nullptr);
  HANDLE in = Inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = Inheritable(captures.File("stdout"), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = Inheritable(captures.File("stderr"), GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  RunResult r;
  const std::wstring folder = Wide(cwd);
  // A null environment makes the child inherit this process's environment, including the NO_COLOR
  // and TERM changes made just above.
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi)) {
    // On failure, err holds the message and exitCode stays -1; the captures are not read, so the
    // message is kept.
    r.err = "spawn failed";
  } else {
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    r.exitCode = static_cast<int>(code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }
  for (HANDLE h : {in, out, err})
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  if (r.err.empty()) {
    r.out = ReadFile(captures.File("stdout"));
    r.err = ReadFile(captures.File("stderr"));
  }
  return r;
#else
  std::string outPath = captures.File("stdout"), errPath = captures.File("stderr");
  // The executable path also serves as argv[0].
  std::vector<std::string> argv{exe};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  // The child's environment is built from scratch: NO_COLOR, a fixed PATH, and only the sanitizer
  // options and HOME copied from this process. TERM and every other variable are dropped.
  std::vector<std::string> env{"NO_COLOR=1", "PATH=/usr/bin:/bin"};
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    // rfind(prefix, 0) == 0 tests whether the string starts with the prefix.
    if (v.rfind("ASAN_OPTIONS=", 0) == 0 || v.rfind("UBSAN_OPTIONS=", 0) == 0 || v.rfind("HOME=", 0) == 0)
      env.push_back(v);
  }
  // The argument and environment pointer arrays are built before fork, so the child does no
  // allocation before execve.
  std::vector<char*> cenv;
  for (auto& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  RunResult r;
  const pid_t pid = ::fork();
  if (pid < 0) {
    r.err = "spawn failed";
    return r;
  }
  if (pid == 0) {
    // If any open, dup2 or chdir fails, the child exits with 127, the same code as a failed
    // execve.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(cwd.c_str()) != 0)
      ::_exit(127);
    // The programs themselves must turn a write beyond a size limit into an
    // error: the signal keeps its default action here.
    ::signal(SIGXFSZ, SIG_DFL);
    if (maxFileBytes > 0) {
      // Soft and hard limits are both set, so the child cannot raise its own limit.
      const rlimit limit{static_cast<rlim_t>(maxFileBytes), static_cast<rlim_t>(maxFileBytes)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(exe.c_str(), cargv.data(), cenv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal is reported the way shells report it, as 128 plus the signal
  // number; SIGKILL, for example, gives 137.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
#endif
}

// Output and error go into c.out and c.err while body runs. A RunStop supplies c.code; a normal
// return leaves it at -1. Any other exception restores the console before it is rethrown, so later
// output is not captured into a Captured that no longer exists.
Captured CaptureRun(const std::function<void()>& body) {
  Captured c;
  Con().CaptureTo(&c.out, &c.err);
  try {
    body();
  } catch (const RunStop& stop) {
    c.code = stop.code;
  } catch (...) {
    Con().CaptureTo(nullptr, nullptr);
    throw;
  }
  Con().CaptureTo(nullptr, nullptr);
  return c;
}

}  // namespace testutil
