// File names as the users type them: default extensions, names defaulted
// from other names, the same-file test, and lookup of an input whose name
// differs only in case (the programs' files come from a platform whose
// names ignore case). "/" and "\" both separate directories.
#pragma once

#include <optional>
#include <string>

// Completes `name` with `ext` (with or without its leading "."): appends
// "." + ext when the name part (after the last separator) has no ".", appends
// ext when its first "." is its last character, and leaves it unchanged when
// it already has an extension. Only the first "." of the name part counts.
void AddDefaultExtension(std::string& name, const std::string& ext);

// `name` without its extension: the name part cut at its first ".".
std::string WithoutExtension(const std::string& name);

// The name as the system sees it: every "\" becomes "/".
std::string SystemPath(const std::string& name);

// True when the file can be opened for reading (a directory cannot).
bool FileExists(const std::string& name);

// The path under which to open an input typed as `name`: the name itself
// when it exists; else the one entry of its directory that matches it
// ignoring ASCII case; else the name itself (the open then fails). Several
// entries that match stop the run: "<program>: <name> matches several files
// that differ only in case." (exit code 1).
std::string ResolveInput(const std::string& name);

// True when the two names are the same file: the same device and inode where
// both exist, else the same normalized path ignoring case.
bool SameFile(const std::string& a, const std::string& b);
