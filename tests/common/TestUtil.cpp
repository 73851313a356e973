#include "tests/common/TestUtil.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/Console.h"
#include "support/Stop.h"

extern char** environ;

namespace testutil {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "quorv-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

void CopyFile(const std::string& from, const std::string& to) { WriteFile(to, ReadFile(from)); }

std::string DataPath(const std::string& relative) { return std::string(TEST_DATA_DIR) + "/" + relative; }

RunResult Run(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
              long long maxFileBytes) {
  // The captures live outside the run's folder, where no pattern can match them.
  TempDir captures;
  std::string outPath = captures.File("stdout"), errPath = captures.File("stderr");
  std::vector<std::string> argv{exe};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<std::string> env{"NO_COLOR=1", "PATH=/usr/bin:/bin"};
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("ASAN_OPTIONS=", 0) == 0 || v.rfind("UBSAN_OPTIONS=", 0) == 0 || v.rfind("HOME=", 0) == 0)
      env.push_back(v);
  }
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
      const rlimit limit{static_cast<rlim_t>(maxFileBytes), static_cast<rlim_t>(maxFileBytes)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(exe.c_str(), cargv.data(), cenv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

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
