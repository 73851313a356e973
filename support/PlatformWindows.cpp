// The platform services of Platform.h on Windows.
//
// Names are UTF-8 in the programs and UTF-16 at the system's calls (a name
// that is not UTF-8 is taken in the ANSI code page, as older files name
// theirs). Files are the system's handles wrapped in the C library's
// descriptors, so that a descriptor reads and closes as on POSIX. The
// system's error codes are mapped to the errno-style codes of Platform.h:
// file not found ENOENT, path not found ENOTDIR, access denied and a
// sharing violation (a file open in another program) EACCES, a full disk
// ENOSPC.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which they need.
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "support/Platform.h"
#include "support/PlatformSystem.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace platform {

namespace {


// UTF-8 to UTF-16 with "\\" separators (Wine takes a path that starts with
// "/" for one of its host); a name that is not UTF-8 in the ANSI code page.
std::wstring Wide(const std::string& s) {
  if (s.empty()) return std::wstring();
  const int len = static_cast<int>(s.size());
  UINT page = CP_UTF8;
  int n = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, s.data(), len, nullptr, 0);
  if (n <= 0) {
    page = CP_ACP;
    n = ::MultiByteToWideChar(page, 0, s.data(), len, nullptr, 0);
  }
  std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(page, page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, s.data(), len, w.data(), n);
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  return w;
}

std::string Narrow(const wchar_t* w, size_t len) {
  if (len == 0) return std::string();
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), s.data(), n, nullptr, nullptr);
  return s;
}

// The errno-style code of a system error code.
int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_DELETE_PENDING:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANT_ACCESS_FILE:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

int LastErrno() { return ErrnoOf(::GetLastError()); }

// A handle on the entry at `path` (a link followed) that neither reads nor
// writes it, so that no other program's sharing mode refuses it.
HANDLE OpenForQuery(const std::string& path) {
  return ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

Kind KindOfHandle(HANDLE h) {
  switch (::GetFileType(h)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info;
      if (::GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Kind::kFolder;
      return Kind::kFile;
    }
    case FILE_TYPE_PIPE:
      return Kind::kPipe;
    default:
      return Kind::kDevice;
  }
}

// A descriptor of the C library for the handle `h`, in binary mode.
int Descriptor(HANDLE h, int flags, int& err) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
  if (fd < 0) {
    ::CloseHandle(h);
    err = EMFILE;
    return -1;
  }
  ::_setmode(fd, _O_BINARY);
  return fd;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The files removed when a console's stop comes: fixed slots that the
// handler (a thread of its own) reads while it holds the stop lock.
constexpr int kTrackSlots = 16;
constexpr size_t kTrackChars = 4096;
struct TrackSlot {
  bool used;
  wchar_t path[kTrackChars];
};
TrackSlot tracked[kTrackSlots];

std::recursive_mutex& StopLock() {
  static std::recursive_mutex lock;
  return lock;
}

BOOL WINAPI OnConsoleStop(DWORD event) {
  int code;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      code = 130;  // as an interrupt (128 + 2)
      break;
    case CTRL_CLOSE_EVENT:
      code = 129;  // as a hang-up (128 + 1)
      break;
    default:
      code = 143;  // as a termination (128 + 15)
      break;
  }
  // Waits while a step of renames is under way, and never lets go.
  StopLock().lock();
  for (TrackSlot& slot : tracked)
    if (slot.used) ::DeleteFileW(slot.path);
  ::_exit(code);
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (wide == nullptr) return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
  std::vector<std::string> args;
  for (int i = 1; i < n; ++i) args.push_back(Narrow(wide[i], std::wcslen(wide[i])));
  ::LocalFree(wide);
  return args;
}

Kind KindAt(const std::string& path, int& err) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  const std::wstring w = Wide(path);
  if (!::GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &data)) {
    err = LastErrno();
    return Kind::kMissing;
  }
  err = 0;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // Symbolic links and junctions are links; other reparse points (files
    // kept in the cloud, deduplicated files) are what they hold.
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW(w.c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      ::FindClose(h);
      if (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT)
        return Kind::kLink;
    }
  }
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Kind::kFolder;
  return Kind::kFile;
}

Kind TargetKindAt(const std::string& path, int& err) {
  HANDLE h = OpenForQuery(path);
  if (h == INVALID_HANDLE_VALUE) {
    err = LastErrno();
    return Kind::kMissing;
  }
  err = 0;
  const Kind kind = KindOfHandle(h);
  ::CloseHandle(h);
  return kind;
}

bool CanOpenForReading(const std::string& path) {
  int err = 0;
  const Kind kind = TargetKindAt(path, err);
  if (kind == Kind::kMissing || kind == Kind::kFolder) return false;
  HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

bool ListEntries(const std::string& path, std::vector<std::string>& names, int& err) {
  names.clear();
  const std::string pattern = path.empty() ? "*" : path + (path.back() == '/' || path.back() == '\\' ? "*" : "/*");
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileExW(Wide(pattern).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    // Nothing found in a folder that is there: an empty root of a drive.
    int kindErr = 0;
    if (code == ERROR_FILE_NOT_FOUND && TargetKindAt(path.empty() ? "." : path, kindErr) == Kind::kFolder)
      return true;
    err = code == ERROR_FILE_NOT_FOUND ? ENOENT : ErrnoOf(code);
    return false;
  }
  do {
    const std::string entry = Narrow(found.cFileName, std::wcslen(found.cFileName));
    if (entry != "." && entry != "..") names.push_back(entry);
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
  return true;
}

std::string AsStored(const std::string& path) {
  const size_t start = path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1;
  const std::string part = path.substr(start);
  // A pattern's characters, "." and "..", and a drive are no stored names.
  if (part.empty() || part == "." || part == ".." || part.find_first_of("?*:") != std::string::npos) return path;
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileExW(Wide(path).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return path;
  ::FindClose(h);
  const std::string stored = Narrow(found.cFileName, std::wcslen(found.cFileName));
  // The same name in another case only (not the short name of a long one).
  if (stored.size() != part.size() || ::CompareStringOrdinal(found.cFileName, -1, Wide(part).c_str(), -1, TRUE) != CSTR_EQUAL)
    return path;
  return path.substr(0, start) + stored;
}

bool SameIdentity(const std::string& a, const std::string& b, bool& same) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  HANDLE ha = OpenForQuery(a);
  if (ha == INVALID_HANDLE_VALUE) return false;
  const bool gotA = ::GetFileInformationByHandle(ha, &ia) != 0;
  ::CloseHandle(ha);
  HANDLE hb = OpenForQuery(b);
  if (hb == INVALID_HANDLE_VALUE) return false;
  const bool gotB = ::GetFileInformationByHandle(hb, &ib) != 0;
  ::CloseHandle(hb);
  if (!gotA || !gotB) return false;
  same = ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
  return true;
}

std::string AbsolutePath(const std::string& path) {
  const std::wstring w = Wide(path.empty() ? "." : path);
  const DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return path;
  std::string s = Narrow(full.data(), got);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool IsAbsolute(const std::string& path) { return RootLength(path) > 2 || (RootLength(path) == 2 && path[0] == '/'); }

size_t RootLength(const std::string& path) {
  auto sep = [&path](size_t i) { return i < path.size() && (path[i] == '/' || path[i] == '\\'); };
  if (sep(0) && sep(1)) {
    // "//server/share/": the server and the share are taken as typed.
    size_t i = 2;
    for (int parts = 0; parts < 2 && i < path.size(); ++parts) {
      while (i < path.size() && !sep(i)) ++i;
      if (i < path.size()) ++i;
    }
    return i;
  }
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return sep(2) ? 3 : 2;
  return sep(0) ? 1 : 0;
}

bool IsTerminal(int stream) {
  DWORD mode = 0;
  const DWORD which = stream == 0 ? STD_INPUT_HANDLE : stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
  return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

const char* TerminalType() {
  if (const char* term = std::getenv("TERM"); term != nullptr && *term != '\0') return term;
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(out, &mode)) return nullptr;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return "vt";
  return ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) ? "vt" : nullptr;
}

bool IsDiskFull(int err) { return err == ENOSPC; }

// Huge pages on Windows need the privilege to lock pages in memory, which
// users are not given: large blocks come from the heap.
void* AllocateLarge(size_t bytes) { return std::malloc(bytes > 0 ? bytes : 1); }

void FreeLarge(void* block) { std::free(block); }

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SystemRandomBytes(unsigned char* bytes, size_t n) {
  return BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

unsigned long long FallbackSeed() {
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return static_cast<unsigned long long>(t.QuadPart) ^ (static_cast<unsigned long long>(::GetCurrentProcessId()) << 17);
}

int CreateNew(const std::string& path, int& err) {
  // CREATE_NEW fails on anything at the name, a link included. The handle
  // is not inherited by other programs.
  HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    err = LastErrno();
    return -1;
  }
  err = 0;
  return Descriptor(h, 0, err);
}

// A new file takes the folder's inherited access rights, an earlier file's
// rights go with its name: nothing to copy.
void SetPermissions(int, const std::string&) {}

bool WriteAll(int fd, const char* data, size_t n, int& err) {
  HANDLE h = HandleOf(fd);
  size_t done = 0;
  while (done < n) {
    const DWORD chunk = static_cast<DWORD>(n - done > (1u << 30) ? (1u << 30) : n - done);
    DWORD wrote = 0;
    if (!::WriteFile(h, data + done, chunk, &wrote, nullptr)) {
      err = LastErrno();
      return false;
    }
    if (wrote == 0) {
      err = ENOSPC;
      return false;
    }
    done += wrote;
  }
  return true;
}

bool CloseFile(int fd, int& err) {
  if (::_close(fd) != 0) {
    err = EIO;
    return false;
  }
  return true;
}

void Discard(int fd) { ::_close(fd); }

bool Rename(const std::string& from, const std::string& to, int& err) {
  // On NTFS a replace by MoveFileEx is one step: readers see the old file
  // or the new one. A target open in another program without leave to
  // delete it refuses (a sharing violation: access denied).
  if (::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  err = LastErrno();
  return false;
}

bool HardLink(const std::string& from, const std::string& to, int& err) {
  // A file that another program holds open without leave to delete it (an
  // editor showing it) cannot be replaced, and a second name of it could not
  // be removed afterwards: refused before the link is made.
  HANDLE h = ::CreateFileW(Wide(from).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    err = LastErrno();
    return false;
  }
  ::CloseHandle(h);
  if (::CreateHardLinkW(Wide(to).c_str(), Wide(from).c_str(), nullptr)) return true;
  err = LastErrno();
  return false;
}

bool Remove(const std::string& path) { return ::DeleteFileW(Wide(path).c_str()) != 0; }

int ReplaceBlocker(const std::string& path) {
  // A read-only file cannot be replaced; the rights on the folder show only
  // when the rename is tried.
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
  return 0;
}

int OpenRegularForReading(const std::string& path, int& err, Kind& kind) {
  err = 0;
  kind = Kind::kFile;
  int kindErr = 0;
  const Kind before = TargetKindAt(path, kindErr);
  if (before != Kind::kMissing && before != Kind::kFile) {
    kind = before;
    return -1;
  }
  // Others may go on reading and writing the file while it is read.
  HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    err = LastErrno();
    return -1;
  }
  const Kind opened = KindOfHandle(h);
  if (opened != Kind::kFile) {
    kind = opened;
    ::CloseHandle(h);
    return -1;
  }
  return Descriptor(h, _O_RDONLY, err);
}

int LockFile(const std::string& lockPath, int maxWaitMs, bool& locked, int& err) {
  locked = false;
  int kindErr = 0;
  switch (KindAt(lockPath, kindErr)) {
    case Kind::kLink:
      err = ELOOP;
      return -1;
    case Kind::kMissing:
    case Kind::kFile:
      break;
    default:
      err = EINVAL;
      return -1;
  }
  const ULONGLONG start = ::GetTickCount64();
  auto waited = [start, maxWaitMs] { return ::GetTickCount64() - start >= static_cast<ULONGLONG>(maxWaitMs); };
  // No run shares the right to delete the lock file: its holder removes it
  // at the end only when no other run has it open, so a run never locks a
  // removed file.
  HANDLE h;
  for (;;) {
    h = ::CreateFileW(Wide(lockPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    const DWORD code = ::GetLastError();
    // Being removed by the run that held it: try again.
    if ((code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED || code == ERROR_DELETE_PENDING) &&
        !waited()) {
      ::Sleep(2);
      continue;
    }
    err = code == ERROR_SHARING_VIOLATION ? EWOULDBLOCK : ErrnoOf(code);
    return -1;
  }
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    err = EINVAL;
    return -1;
  }
  for (;;) {
    OVERLAPPED at{};
    if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) break;
    const DWORD code = ::GetLastError();
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) {
      // A file system without locks: go on without one.
      return Descriptor(h, _O_RDONLY, err);
    }
    if (waited()) {
      ::CloseHandle(h);
      err = EWOULDBLOCK;
      return -1;
    }
    ::Sleep(2);
  }
  locked = true;
  return Descriptor(h, _O_RDONLY, err);
}

void UnlockFile(int handle, const std::string& lockPath) {
  if (handle < 0) return;
  OVERLAPPED at{};
  ::UnlockFileEx(HandleOf(handle), 0, 1, 0, &at);
  ::_close(handle);
  // Fails (and leaves it for the last run) while another run has it open.
  ::DeleteFileW(Wide(lockPath).c_str());
}

void SetUpStopSignals() {
  // No dialog boxes for a missing disk or a fault: the programs run in
  // batches, and a fault ends the process with its code.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  // The bytes written are the bytes meant: "\n" stays "\n".
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  ::SetConsoleCtrlHandler(OnConsoleStop, TRUE);
}

bool TrackFile(const std::string& path) {
  const std::wstring w = Wide(path);
  if (w.size() >= kTrackChars) return false;
  HoldStopSignals hold;
  for (TrackSlot& slot : tracked) {
    if (!slot.used) {
      std::memcpy(slot.path, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
      slot.used = true;
      return true;
    }
  }
  return false;
}

void UntrackFile(const std::string& path) {
  const std::wstring w = Wide(path);
  HoldStopSignals hold;
  for (TrackSlot& slot : tracked) {
    if (slot.used && w == slot.path) {
      slot.used = false;
      return;
    }
  }
}

HoldStopSignals::HoldStopSignals() { StopLock().lock(); }

HoldStopSignals::~HoldStopSignals() { StopLock().unlock(); }

}  // namespace platform
