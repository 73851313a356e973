// File names as the users type them: default extensions, names defaulted
// from other names, the same-file test, and lookup of an input whose name
// differs only in case (the programs' files come from a platform whose
// names ignore case). "/" and "\" both separate directories.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Completes `name` with `ext` (with or without its leading "."): appends
// "." + ext when the name part (after the last separator) has no ".", appends
// ext when its first "." is its last character, and leaves it unchanged when
// it already has an extension. Only the first "." of the name part counts.
void AddDefaultExtension(std::string& name, const std::string& ext);

// `name` without its last extension: the name part (after the last
// separator) loses everything from its last "." on; a name part without "."
// is kept whole, and a "." in a folder never counts. So study.v1.RPT gives
// study.v1, EXP1. gives EXP1, and data.v2/EXP1 stays as it is.
std::string WithoutExtension(const std::string& name);

// The name as the system sees it: every "\" becomes "/".
std::string SystemPath(const std::string& name);

// The path under which to open an input typed as `name`: the name itself
// when it exists (its last part spelt as stored where names ignore case); else each folder of its path and then its name part is
// taken as typed when it is there, else as the one entry of the folder
// before it that matches it ignoring ASCII case; a part that has no match
// is kept as typed (the open then fails). Several entries that match one
// part stop the run: "<program>: <name> matches several files that differ
// only in case." (exit code 1).
std::string ResolveInput(const std::string& name);

// The path under which to create an output typed as `name`: its folders
// found as ResolveInput finds them, its name part as typed.
std::string ResolveOutput(const std::string& name);

// The names of the entries of the folder `path` (as the system sees it; ""
// is the current folder), "." and ".." left out, in the order the system
// gives them. Returns false when there is no such folder (nothing there, or
// a file in its place). A folder that cannot be listed stops the run with
// its run-time error: "<program>: folder <shownName>: access denied
// (run-time error 5)".
bool ListFolder(const std::string& path, const std::string& shownName, std::vector<std::string>& names);

// True when `path` (as the system sees it) is a regular file, a symbolic
// link to one included.
bool IsRegularFile(const std::string& path);

// True when the two names are the same file: the same device and inode where
// both exist, else the same normalized path ignoring case.
bool SameFile(const std::string& a, const std::string& b);
