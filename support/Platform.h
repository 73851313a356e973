// The operating system's services behind the writer, the publishing of
// results files, the opening of inputs and the stops by signal: small
// functions, one implementation per platform (PlatformPosix.cpp, and
// PlatformWindows.cpp for Windows).
//
// Paths are as the system sees them ("/" separates folders; on Windows "\"
// does too, and names are UTF-8, turned into the system's wide characters
// only at its calls; a drive letter or "//server/share" may lead a path).
// A function that
// can fail returns false (or -1) and puts an errno-style code into `err`
// (ENOENT, ENOTDIR, EACCES, EEXIST, ...), which OpenError() turns into the
// programs' run-time errors; another platform maps its own codes to these.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// What stands at a path; a link at the end of the path is not followed.
enum class Kind { kMissing, kFile, kFolder, kLink, kDevice, kPipe, kSocket };

// The program's arguments, the program's name left out, as UTF-8 texts: the
// `argv` given on POSIX; on Windows the system's own wide command line (the
// bytes of `argv` there are in a code page that cannot name every file).
std::vector<std::string> Arguments(int argc, char** argv);

// The kind of the entry at `path`. kMissing when nothing can be found there;
// `err` then says why (ENOENT: no such entry; ENOTDIR: a part of its folder
// path is not a folder; EACCES: the folder cannot be searched).
Kind KindAt(const std::string& path, int& err);
// The same with a link at the end of the path followed (a dangling link is
// kMissing).
Kind TargetKindAt(const std::string& path, int& err);

// True when `path` is anything but a folder and opens for reading.
bool CanOpenForReading(const std::string& path);

// The names of the entries of the folder `path` ("" is the current folder),
// "." and ".." left out, in the order the system gives them. False with
// `err` when it cannot be listed (ENOENT or ENOTDIR: there is no such
// folder).
bool ListEntries(const std::string& path, std::vector<std::string>& names, int& err);

// `path`, which exists, with its last part spelt as its folder stores it:
// where names ignore case (Windows) the typed case may differ from it. On
// POSIX a name that exists as typed is stored so: `path` itself.
std::string AsStored(const std::string& path);

// True when both paths exist and the system can tell whether they are one
// file (the same device and inode; on Windows the same volume serial number
// and file index, whatever the case, short name or "." parts of the names);
// `same` then says so.
bool SameIdentity(const std::string& a, const std::string& b, bool& same);

// `path` made absolute against the current folder, with "/" separators
// ("." and ".." parts left in).
std::string AbsolutePath(const std::string& path);

// True when `path` is absolute ("/..." on POSIX; "C:/...", "//server/..."
// on Windows, with either separator).
bool IsAbsolute(const std::string& path);

// The length of the root that leads `path`, which names no entry to look
// up: 1 for "/" (0 for a relative path); on Windows also a drive ("C:/" 3,
// "C:" 2) or a server's share ("//server/share/").
size_t RootLength(const std::string& path);

// True when standard input (`stream` 0), standard output (1) or standard
// error (2) is a terminal (on Windows a console).
bool IsTerminal(int stream);

// The terminal's type for the choice of colours: $TERM on POSIX; on Windows
// $TERM when set, else "vt" when the console of standard output takes the
// terminal sequences (its virtual-terminal mode is switched on here), else
// null.
const char* TerminalType();

// True when the error code `err` means that the disk (or the user's quota
// on it) is full.
bool IsDiskFull(int err);

// A block of `bytes` bytes, uninitialised, in whole huge pages where the
// system offers them for a large block; null when there is no memory.
// FreeLarge gives back a block from AllocateLarge (null is ignored).
void* AllocateLarge(size_t bytes);
void FreeLarge(void* block);

// How a kind is named in messages: "a folder", "a device", "a pipe", ...
const char* KindName(Kind kind);

// The folder part of `path` including its last "/" ("" for a bare name).
std::string FolderOf(const std::string& path);

// `n` characters of [0-9A-Za-z] from the system's random source (a mix of
// the clock and the process id when it has none). Tests may replace the
// source: `source` then gives the characters (it is called with n), and a
// null source restores the system's.
std::string RandomChars(size_t n);
void SetRandomSourceForTests(std::string (*source)(size_t));

// Creates a new file at `path` and opens it for writing. Fails (EEXIST) when
// anything stands there, a link or a dangling link included: a link is never
// followed. Only its owner may read the new file until SetPermissions.
// Returns the descriptor, or -1 with `err`.
int CreateNew(const std::string& path, int& err);

// Gives the open file `fd` the permissions that the regular file `earlier`
// has (its mode bits without set-id bits, and its group when the user may
// set it), or, when there is no such file, those of any new file (0666 less
// the process's mask). Failures leave the file as it is.
void SetPermissions(int fd, const std::string& earlier);

// Writes all `n` bytes (interrupted writes are resumed). A size limit gives
// EFBIG, a full disk ENOSPC.
bool WriteAll(int fd, const char* data, size_t n, int& err);

// Closes `fd`; false with `err` when the system reports a late write error.
bool CloseFile(int fd, int& err);
// Closes `fd`, errors ignored (a file being thrown away).
void Discard(int fd);

// Renames `from` to `to` in one step, replacing a file at `to` (both in one
// folder). Readers see either the old file or the new one, never neither.
bool Rename(const std::string& from, const std::string& to, int& err);

// Gives the existing file `from` the second name `to`, which must not exist
// (EEXIST). Fails where the file system has no hard links, and on Windows
// with EACCES for a file that another program holds open without leave to
// delete it (it could be neither replaced nor given back its one name).
bool HardLink(const std::string& from, const std::string& to, int& err);

// Removes the name `path` (a file or a link, never a folder); false when it
// could not.
bool Remove(const std::string& path);

// 0 when this user may replace or remove the entry at `path` within its
// folder: the folder is writable, and when the folder is sticky (a shared
// folder), the entry or the folder is the user's. Else EACCES or EPERM.
int ReplaceBlocker(const std::string& path);

// Opens `path` for reading when it is a regular file (a link to one is
// followed). Returns the descriptor, or -1 with `err` from the open, or with
// err 0 and `kind` set when it is something else (a folder, a device, a
// pipe, a socket). Never waits for a writer of a pipe.
int OpenRegularForReading(const std::string& path, int& err, Kind& kind);

// The publishing lock of a folder: an advisory lock on the empty file
// `lockPath`, which is made when missing (readable by all, so that other
// users' runs can lock it too; another user's lock file that this user
// cannot open counts as held). LockFile waits at most `maxWaitMs`
// milliseconds for another holder and returns a handle >= 0; on failure -1
// with `err` (EWOULDBLOCK: still held by another run; ELOOP or EINVAL: the
// name holds a link or something other than a file; else why it could not
// be opened). A file system without advisory locks gives a handle that locks
// nothing (`locked` false). UnlockFile removes the lock file when it may and
// releases the lock; a run that waited on the removed file notices and locks
// the new one, so removing it never lets two holders in.
int LockFile(const std::string& lockPath, int maxWaitMs, bool& locked, int& err);
void UnlockFile(int handle, const std::string& lockPath);

// Stops by signal. SetUpStopSignals makes an interrupt, a termination or a
// hang-up (SIGINT, SIGTERM, SIGHUP) remove every tracked file and end the
// process at once with exit code 128 + the signal's number; and makes a write
// beyond the file-size limit fail with EFBIG instead of killing the process.
// On Windows a console's control events stand for the signals (Ctrl+C and
// Ctrl+Break 130, the console closed 129, log-off and shut-down 143); there
// it also turns off the system's error dialogs and makes standard output and
// standard error binary, so that the programs write the bytes they write on
// POSIX.
void SetUpStopSignals();
// Adds `path` to the files removed on such a stop (a temporary file of the
// run); false when the table of tracked files is full. UntrackFile takes it
// out again (after it was renamed or removed).
bool TrackFile(const std::string& path);
void UntrackFile(const std::string& path);

// While an object lives, the stop signals wait: a step of several renames
// is finished (or undone) before the process ends.
class HoldStopSignals {
 public:
  HoldStopSignals();
  ~HoldStopSignals();
  HoldStopSignals(const HoldStopSignals&) = delete;
  HoldStopSignals& operator=(const HoldStopSignals&) = delete;
};

}  // namespace platform
