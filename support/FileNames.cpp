/*
 * Handles names as typed. Extension defaulting and stripping look only at the name part after the
 * last "/" or "\". ResolveInput and ResolveOutput first try the path as typed and only then walk
 * it part by part through ResolveParts, matching each missing part against its folder's listing
 * while ignoring ASCII case. SameFile asks the platform for file identity and falls back to
 * comparing NormalizedKey strings when that cannot decide. Exists and IsRegularFile follow a link
 * at the end of the path.
 */
#include "support/FileNames.h"

#include <cerrno>
#include <vector>

#include "support/Platform.h"
#include "support/Stop.h"

namespace {
// Index just after the last separator, 0 for a bare name: "a/b.c" gives 2.
size_t NamePartStart(const std::string& name) {
  size_t p = name.find_last_of("/\\");
  return p == std::string::npos ? 0 : p + 1;
}

bool Exists(const std::string& path) {
  int err = 0;
  return platform::TargetKindAt(path, err) != platform::Kind::kMissing;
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
  const std::string path = platform::AbsolutePath(SystemPath(name));
  std::vector<std::string> parts;
  size_t i = 0;
  // The bound `<=` lets the final part be read even without a trailing "/". Empty parts from "//"
  // or a trailing "/" are skipped, and ".." at the root pops nothing. Example: "/a/./b/../c" gives
  // "/A/C".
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
  // Only the first "." of the name part decides: "EXP1." gains just the extension, and "a.b.c" is
  // left alone.
  size_t dot = name.find('.', start);
  if (dot == std::string::npos) {
    name += "." + e;
  } else if (dot == name.size() - 1) {
    name += e;
  }
}

std::string WithoutExtension(const std::string& name) {
  size_t start = NamePartStart(name);
  // The search covers the whole name, so a dot before `start` lies in a folder: for "data.v2/EXP1"
  // the dot is at 4 and start is 8, so nothing is cut.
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
  int err = 0;
  return platform::TargetKindAt(path, err) == platform::Kind::kFile;
}

bool ListFolder(const std::string& path, const std::string& shownName, std::vector<std::string>& names) {
  int err = 0;
  if (platform::ListEntries(path, names, err)) return true;
  // A missing folder or a file in its place is a plain false. Any other error stops the run
  // through OpenError.
  if (err == ENOENT || err == ENOTDIR) return false;
  OpenError("folder " + shownName, err);
}

namespace {

// `path` (the system's form) with each part from the first that is not
// there as typed looked up ignoring case in the folder found before it; the
// last part only when `lastToo`. Gives up (keeps the rest as typed) at a
// part without a match or in a folder that cannot be listed.
std::string ResolveParts(const std::string& name, const std::string& path, bool lastToo) {
  // The root ("/", or on Windows a drive or a server's share) as typed.
  std::string built = path.substr(0, platform::RootLength(path));
  // The root is never looked up; the walk starts after it.
  size_t i = built.size();
  while (i < path.size()) {
    size_t j = path.find('/', i);
    const bool last = j == std::string::npos;
    if (last) j = path.size();
    const std::string part = path.substr(i, j - i);
    const std::string rest = path.substr(j);  // "" or "/..."
    i = j + 1;
    // Empty parts, the last part of an output, and parts that exist as typed are taken unchanged.
    if (part.empty() || (last && !lastToo) || Exists(built + part)) {
      built += part + (last ? "" : "/");
      continue;
    }
    std::vector<std::string> listed, entries;
    int err = 0;
    // A folder that cannot be listed ends the search, and the rest is kept as typed.
    if (!platform::ListEntries(built, listed, err)) return built + part + rest;
    for (const std::string& entry : listed)
      if (EqualNoCase(entry, part)) entries.push_back(entry);
    if (entries.empty()) return built + part + rest;
    // Exactly one match replaces the typed part with its stored spelling: with "data/Exp1.dat"
    // typed and EXP1.DAT in data, built becomes "data/EXP1.DAT".
    if (entries.size() > 1) FatalLine(name + " matches several files that differ only in case.");
    built += entries[0] + (last ? "" : "/");
  }
  return built;
}

}  // namespace

std::string ResolveInput(const std::string& name) {
  const std::string path = SystemPath(name);
  if (Exists(path)) return platform::AsStored(path);
  return ResolveParts(name, path, true);
}

std::string ResolveOutput(const std::string& name) {
  const std::string path = SystemPath(name);
  const size_t slash = path.rfind('/');
  // The folder part keeps its "/", so "out/x.rpt" tests "out/". A bare name is returned at once.
  if (slash == std::string::npos || Exists(path.substr(0, slash + 1))) return path;
  return ResolveParts(name, path, false);
}

bool SameFile(const std::string& a, const std::string& b) {
  bool same = false;
  // Identity decides only when both files exist. Otherwise a not-yet-created output still matches
  // an input spelt the same way, ignoring case.
  if (platform::SameIdentity(SystemPath(a), SystemPath(b), same)) return same;
  return NormalizedKey(a) == NormalizedKey(b);
}
