#include "ptable/FileMatch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "support/FileNames.h"
#include "support/Stop.h"

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The folder of a typed prefix as the system sees it: each component that is
// not there as typed is looked up ignoring case (ResolveInput), so that
// DATA\EXPT* finds the folder data/. Ends in "/" unless empty.
std::string SystemDirectory(const std::string& prefix) {
  if (prefix.empty()) return "";
  std::string path = SystemPath(prefix);
  if (Exists(path)) return path;
  std::string built = path[0] == '/' ? "/" : "";
  size_t i = built.size();
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (!part.empty()) {
      std::string candidate = built + part;
      built = (Exists(candidate) ? candidate : ResolveInput(candidate)) + "/";
    }
    i = j + 1;
  }
  return built;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Greedy matching with one point of return: after a "*", a mismatch
  // retries with the "*" taking one more character.
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool HasWildcards(std::string_view name) { return name.find_first_of("?*") != std::string_view::npos; }

std::string DirectoryPrefix(const std::string& name) {
  size_t p = name.find_last_of("/\\");
  return p == std::string::npos ? std::string() : name.substr(0, p + 1);
}

void BuildFileList(const std::string& inFileName, FileList& list) {
  list.directoryPrefix = DirectoryPrefix(inFileName);
  list.systemDirectory = SystemDirectory(list.directoryPrefix);
  list.names.clear();
  const std::string pattern = inFileName.substr(list.directoryPrefix.size());
  const std::string dir = list.systemDirectory.empty() ? "." : list.systemDirectory;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    int err = errno;
    if (err == ENOENT || err == ENOTDIR) return;
    OpenError(list.directoryPrefix, err);
  }
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (!WildcardMatch(pattern, name)) continue;
    struct stat st;
    if (::stat((list.systemDirectory + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    list.names.push_back(std::move(name));
  }
  ::closedir(d);
  // std::string compares its characters as unsigned bytes.
  std::sort(list.names.begin(), list.names.end());
}

std::string EntryPath(const FileList& list, size_t index) { return list.systemDirectory + list.names.at(index); }

std::string EntryShownName(const FileList& list, size_t index) {
  return list.directoryPrefix + list.names.at(index);
}

void StripExtensions(FileList& list) {
  for (auto& name : list.names) {
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
  }
}
