#include "support/FileNames.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "support/Stop.h"

namespace {
size_t NamePartStart(const std::string& name) {
  size_t p = name.find_last_of("/\\");
  return p == std::string::npos ? 0 : p + 1;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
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
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot < start ? name : name.substr(0, dot);
}

std::string SystemPath(const std::string& name) {
  std::string s = name;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ListFolder(const std::string& path, const std::string& shownName, std::vector<std::string>& names) {
  names.clear();
  DIR* d = ::opendir(path.empty() ? "." : path.c_str());
  if (d == nullptr) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return false;
    OpenError("folder " + shownName, err);
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (entry != "." && entry != "..") names.push_back(entry);
  }
  ::closedir(d);
  return true;
}

namespace {

// `path` (the system's form) with each part from the first that is not
// there as typed looked up ignoring case in the folder found before it; the
// last part only when `lastToo`. Gives up (keeps the rest as typed) at a
// part without a match or in a folder that cannot be listed.
std::string ResolveParts(const std::string& name, const std::string& path, bool lastToo) {
  std::string built = !path.empty() && path[0] == '/' ? "/" : "";
  size_t i = built.size();
  while (i < path.size()) {
    size_t j = path.find('/', i);
    const bool last = j == std::string::npos;
    if (last) j = path.size();
    const std::string part = path.substr(i, j - i);
    const std::string rest = path.substr(j);  // "" or "/..."
    i = j + 1;
    if (part.empty() || (last && !lastToo) || Exists(built + part)) {
      built += part + (last ? "" : "/");
      continue;
    }
    std::vector<std::string> entries;
    DIR* d = ::opendir(built.empty() ? "." : built.c_str());
    if (d == nullptr) return built + part + rest;
    while (const dirent* e = ::readdir(d)) {
      const std::string entry = e->d_name;
      if (EqualNoCase(entry, part)) entries.push_back(entry);
    }
    ::closedir(d);
    if (entries.empty()) return built + part + rest;
    if (entries.size() > 1) FatalLine(name + " matches several files that differ only in case.");
    built += entries[0] + (last ? "" : "/");
  }
  return built;
}

}  // namespace

std::string ResolveInput(const std::string& name) {
  const std::string path = SystemPath(name);
  if (Exists(path)) return path;
  return ResolveParts(name, path, true);
}

std::string ResolveOutput(const std::string& name) {
  const std::string path = SystemPath(name);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || Exists(path.substr(0, slash + 1))) return path;
  return ResolveParts(name, path, false);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  std::string pa = SystemPath(a), pb = SystemPath(b);
  if (::stat(pa.c_str(), &sa) == 0 && ::stat(pb.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return NormalizedKey(a) == NormalizedKey(b);
}
