// Turning the collator's input name, which may hold the wildcards "?" and
// "*", into the list of files to read.
//
// The results files come from a platform whose file names ignore case, so
// the pattern is matched ignoring ASCII case; it applies to the last
// component of the name only, and "/" and "\" both separate folders.
#pragma once

#include <string>
#include <string_view>

#include "ptable/CollatorRun.h"

// True when `name` matches `pattern`: "?" matches any one character, "*" any
// run of characters ("." included, also none); every other character matches
// itself ignoring ASCII case. A name that starts with "." (a hidden file) is
// matched only by a pattern that starts with ".".
bool WildcardMatch(std::string_view pattern, std::string_view name);

// True when `name` holds "?" or "*".
bool HasWildcards(std::string_view name);

// The characters of `name` up to and including its last "\" or "/"; empty
// when it has neither.
std::string DirectoryPrefix(const std::string& name);

// Fills `list` from `inFileName`: the folder part as typed, the folder as the
// system sees it (a folder typed in another case than it has is found), and
// the names of the matching regular files of that folder (symbolic links
// followed). A last component without wildcards names one file: the file of
// that name, else its one match ignoring case (several such matches stop the
// run, as for the analysis program's inputs). A pattern takes every entry
// that matches it, sorted byte by byte. A folder that does not exist gives
// an empty list; one that cannot be listed stops the run with its run-time
// error, naming the folder.
void BuildFileList(const std::string& inFileName, FileList& list);

// The path under which entry `index` (0-based) of `list` is opened.
std::string EntryPath(const FileList& list, size_t index);
// The entry's name as messages show it: the folder part as typed and the
// name as found.
std::string EntryShownName(const FileList& list, size_t index);

// Cuts every name of `list` at its last "." (a name without one is kept
// whole), so that the names serve as column headings.
void StripExtensions(FileList& list);
