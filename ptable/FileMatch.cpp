#include "ptable/FileMatch.h"

#include <algorithm>

#include "support/FileNames.h"
#include "support/Stop.h"

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The folder of a typed prefix as the system sees it (a folder typed in
// another case than it has is found, so that DATA\EXPT* finds data/); ends
// in "/" unless empty.
std::string SystemDirectory(const std::string& prefix) {
  if (prefix.empty()) return "";
  std::string dir = ResolveOutput(prefix);
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // A hidden name (one that starts with ".") is matched only by a pattern
  // that starts with "." too.
  if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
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
  list.names.clear();
  const std::string pattern = inFileName.substr(list.directoryPrefix.size());
  if (!HasWildcards(pattern)) {
    // A plain name is that file: as typed, or its one match ignoring case.
    const std::string path = ResolveInput(inFileName);
    if (!IsRegularFile(path)) return;
    const size_t slash = path.rfind('/');
    list.systemDirectory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    list.names.push_back(path.substr(list.systemDirectory.size()));
    return;
  }
  list.systemDirectory = SystemDirectory(list.directoryPrefix);
  std::vector<std::string> entries;
  const std::string shownFolder = list.directoryPrefix.empty() ? "." : list.directoryPrefix;
  if (!ListFolder(list.systemDirectory, shownFolder, entries)) return;
  for (std::string& name : entries)
    if (WildcardMatch(pattern, name) && IsRegularFile(list.systemDirectory + name)) list.names.push_back(std::move(name));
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
