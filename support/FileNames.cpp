#include "support/FileNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "support/Stop.h"

namespace {
size_t NamePartStart(const std::string& name) {
  size_t p = name.find_last_of("/\\");
  return p == std::string::npos ? 0 : p + 1;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Absolute, with "." and ".." folded and ASCII upper case.
std::string NormalizedKey(const std::string& name) {
  std::string path = SystemPath(name);
  if (path.empty() || path[0] != '/') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) != nullptr) path = std::string(cwd) + "/" + path;
  }
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string key;
  for (auto& p : parts) {
    key += '/';
    for (char c : p) key += Upper(c);
  }
  return key;
}
}  // namespace

void AddDefaultExtension(std::string& name, const std::string& ext) {
  std::string e = (!ext.empty() && ext[0] == '.') ? ext.substr(1) : ext;
  size_t start = NamePartStart(name);
  size_t dot = name.find('.', start);
  if (dot == std::string::npos) {
    name += "." + e;
  } else if (dot == name.size() - 1) {
    name += e;
  }
}

std::string WithoutExtension(const std::string& name) {
  size_t start = NamePartStart(name);
  size_t dot = name.find('.', start);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string SystemPath(const std::string& name) {
  std::string s = name;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool FileExists(const std::string& name) {
  std::string path = SystemPath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string ResolveInput(const std::string& name) {
  std::string path = SystemPath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return path;
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return path;
  std::vector<std::string> matches;
  while (dirent* e = ::readdir(d)) {
    std::string entry = e->d_name;
    if (EqualNoCase(entry, base)) matches.push_back(entry);
  }
  ::closedir(d);
  if (matches.empty()) return path;
  if (matches.size() > 1) FatalLine(name + " matches several files that differ only in case.");
  return slash == std::string::npos ? matches[0] : path.substr(0, slash + 1) + matches[0];
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  std::string pa = SystemPath(a), pb = SystemPath(b);
  if (::stat(pa.c_str(), &sa) == 0 && ::stat(pb.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return NormalizedKey(a) == NormalizedKey(b);
}
