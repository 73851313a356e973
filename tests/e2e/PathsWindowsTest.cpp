// Windows paths as users type them: drive letters, server shares, either
// separator, another case, a folder with a non-ASCII name, "." and ".."
// parts and short names, each opened or refused as expected; outputs that
// name an input through another name; and a results file held open by
// another program.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The system's macro of that name would rename testutil::CopyFile.
#undef CopyFile

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/FileNames.h"
#include "support/Platform.h"
#include "support/TextReader.h"
#include "tests/common/TestUtil.h"

namespace {

namespace fs = std::filesystem;
using testutil::FsPath;

// Returns a copy with every '/' turned into '\', so "C:/x/EXP1.RPT" becomes "C:\x\EXP1.RPT"; it
// lets the cases type Windows separators onto paths that the temporary folder reports with '/'.
std::string Backslashed(std::string s) {
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

std::string ExamplePath(const std::string& name) { return std::string(SOURCE_DIR) + "/examples/" + name; }

// The short (8.3) form of an existing path's last part, or "" where the
// volume keeps no short names.
std::string ShortNameOf(const std::string& path) {
  // The wide form goes to the W call so that the non-ASCII folder name survives the conversion.
  const std::wstring wide = FsPath(path).wstring();
  wchar_t buffer[MAX_PATH * 4];
  const DWORD n = ::GetShortPathNameW(wide.c_str(), buffer, MAX_PATH * 4);
  // On success the call returns the length without the terminator; it returns 0 on failure and the
  // needed size when the buffer is too small, so n at or above the buffer size means no usable
  // result.
  if (n == 0 || n >= MAX_PATH * 4) return "";
  const std::string shortPath = testutil::Utf8(fs::path(std::wstring(buffer, n)));
  const std::string part = shortPath.substr(shortPath.find_last_of('/') + 1);
  // A short part equal to the long one (a name that already fits 8.3, or none made) also yields
  // "", so callers skip the check instead of comparing a name with itself.
  return part == path.substr(path.find_last_of('/') + 1) ? "" : part;
}

// A folder named with a non-ASCII letter, made the current folder.
class WindowsPaths : public ::testing::Test {
 protected:
  // Both files hold the same small content. The earlier folder is saved before the change, and
  // TearDown restores it, so the temporary folder is no longer the current one when dir_ is
  // removed.
  void SetUp() override {
    folder_ = dir_.File("Zo\xC3\xAB");  // "Zoë" in UTF-8
    ASSERT_TRUE(fs::create_directory(FsPath(folder_)));
    testutil::WriteFile(folder_ + "/EXP1.RPT", " 1 1 1\n 5\n");
    testutil::WriteFile(folder_ + "/Long experiment name.RPT", " 1 1 1\n 5\n");
    earlier_ = fs::current_path();
    // Relative cases such as "EXP1.RPT" and "..\Zoë" resolve against this folder.
    fs::current_path(FsPath(folder_));
  }
  void TearDown() override { fs::current_path(earlier_); }

  testutil::TempDir dir_;
  std::string folder_;
  fs::path earlier_;
};

TEST_F(WindowsPaths, InputsOpenedOrRefused) {
  const std::string drive = dir_.Path().substr(0, 2);  // "C:"
  // Setting bit 0x20 lowers an ASCII capital: 'C' (0x43) becomes 'c' (0x63).
  const std::string lowerDrive = std::string(1, static_cast<char>(drive[0] | 0x20)) + ":";
  // rest starts with '/', which the root-relative case drops and replaces with a single '\'.
  const std::string rest = dir_.Path().substr(2);      // "/users/.../quorv-test-..."
  struct Case {
    std::string typed;
    std::string err;  // "" when the file opens
  };
  const Case cases[] = {
      {Backslashed(folder_ + "/EXP1.RPT"), ""},                                 // a drive letter and "\"
      {folder_ + "/EXP1.RPT", ""},                                              // and "/"
      {Backslashed(dir_.Path()) + "/Zo\xC3\xAB\\EXP1.RPT", ""},                 // both
      {lowerDrive + Backslashed(rest) + "\\ZO\xC3\xAB\\exp1.rpt", ""},          // another case
      {"EXP1.RPT", ""},
      {".\\EXP1.RPT", ""},
      {"..\\Zo\xC3\xAB\\EXP1.RPT", ""},
      {".\\..\\ZO\xC3\xAB\\.\\Exp1.Rpt", ""},
      {"\\" + Backslashed(rest.substr(1)) + "\\Zo\xC3\xAB\\EXP1.RPT", ""},      // the current drive's root
      {"LONG EXPERIMENT NAME.rpt", ""},
      {".\\NONE.RPT", "QuorvB: .\\NONE.RPT: file not found (run-time error 2)\n"},
      {"..\\Nowhere\\EXP1.RPT", "QuorvB: ..\\Nowhere\\EXP1.RPT: path not found (run-time error 3)\n"},
      {"..\\Zo\xC3\xAB", "QuorvB: ..\\Zo\xC3\xAB: access denied: a folder, not a file (run-time error 5)\n"},
      {"\\\\no-such-server\\share\\EXP1.RPT",
       "QuorvB: \\\\no-such-server\\share\\EXP1.RPT: path not found (run-time error 3)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The reader lives only inside the lambda, so each opened file is closed before the next case.
    auto got = testutil::CaptureRun([&] { TextReader r = TextReader::Open(ResolveInput(c.typed), c.typed); });
    // A code of -1 marks a run that got through the open; a refusal shows as another code with the
    // message on the error stream.
    if (c.err.empty()) {
      EXPECT_EQ(got.code, -1);
      EXPECT_EQ(got.err, "");
    } else {
      EXPECT_NE(got.code, -1);
      EXPECT_EQ(got.err, c.err);
    }
  }
  // The short-name check comes after the table because GTEST_SKIP ends the test, and volumes
  // without short names still run every case above.
  const std::string shortName = ShortNameOf(folder_ + "/Long experiment name.RPT");
  if (shortName.empty()) GTEST_SKIP() << "no short names on this volume";
  auto got = testutil::CaptureRun([&] { TextReader r = TextReader::Open(ResolveInput(shortName), shortName); });
  EXPECT_EQ(got.code, -1) << shortName;
}

TEST(WindowsRoots, DrivesAndServerSharesAreTakenAsTyped) {
  // The length counts the root's characters with its separator: "C:/" is 3, "//server/share/" is
  // 15, and "\\server\share", which has no trailing separator, is 14.
  EXPECT_EQ(platform::RootLength("C:/DATA/EXP1"), 3u);
  EXPECT_EQ(platform::RootLength("c:\\DATA"), 3u);
  EXPECT_EQ(platform::RootLength("C:EXP1"), 2u);
  EXPECT_EQ(platform::RootLength("//server/share/DATA/EXP1"), 15u);
  EXPECT_EQ(platform::RootLength("\\\\server\\share"), 14u);
  EXPECT_EQ(platform::RootLength("/DATA"), 1u);
  EXPECT_EQ(platform::RootLength("DATA/EXP1"), 0u);
  EXPECT_TRUE(platform::IsAbsolute("C:\\DATA"));
  EXPECT_TRUE(platform::IsAbsolute("//server/share"));
  // "C:DATA" has a root of 2 but is relative to the drive's current folder, so it is not absolute.
  EXPECT_FALSE(platform::IsAbsolute("C:DATA"));
  EXPECT_FALSE(platform::IsAbsolute("DATA"));
}

TEST_F(WindowsPaths, SameFileThroughOtherNames) {
  const std::string file = folder_ + "/EXP1.RPT";
  const std::string longFile = folder_ + "/Long experiment name.RPT";
  struct Case {
    std::string a, b;
    bool same;
  };
  std::vector<Case> cases = {
      {file, "exp1.rpt", true},
      {file, Backslashed(file), true},
      {file, ".\\EXP1.RPT", true},
      {file, "..\\zo\xC3\xAB\\.\\Exp1.RPT", true},
      {"EXP1.RPT", "Exp1.Rpt", true},
      {"EXP1.RPT", "Long experiment name.RPT", false},
      {"EXP1.RPT", "exp1.fpr", false},  // not there: compared by name
      {"NEW.FPR", ".\\new.fpr", true},
  };
  const std::string shortName = ShortNameOf(longFile);
  // This case is added only where the volume keeps short names.
  if (!shortName.empty()) cases.push_back({longFile, shortName, true});
  for (const Case& c : cases) EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
}

TEST_F(WindowsPaths, AnOutputNamingAnInputIsRefused) {
  testutil::CopyFile(ExamplePath("MIXED.RPT"), folder_ + "/Mixed experiment data.RPT");
  testutil::CopyFile(ExamplePath("MIXED.LGF"), folder_ + "/MIXED.LGF");
  const std::string data = testutil::ReadFile(folder_ + "/Mixed experiment data.RPT");
  std::vector<std::pair<std::string, std::string>> outputs = {
      {".\\mixed experiment DATA.rpt", "Mixed experiment data.RPT"},
      {"..\\ZO\xC3\xAB\\mixed.lgf", "MIXED.LGF"},
  };
  const std::string shortName = ShortNameOf(folder_ + "/Mixed experiment data.RPT");
  if (!shortName.empty()) outputs.push_back({shortName, "Mixed experiment data.RPT"});
  for (const auto& [output, input] : outputs) {
    SCOPED_TRACE(output);
    // The arguments are the data name, the layout name and the output name, which reaches the
    // input through another case, a "..", or a short name.
    auto r = testutil::RunQuorvB({"Mixed experiment data", "MIXED", output}, folder_);
    EXPECT_EQ(r.exitCode, 1);
    // The message quotes the output as typed and the input by its name in the folder, and the data
    // file must stay unchanged.
    EXPECT_EQ(r.err, "QuorvB: output file " + output + " would replace input file " + input + "; nothing written.\n");
    EXPECT_EQ(testutil::ReadFile(folder_ + "/Mixed experiment data.RPT"), data);
  }
}

// The files in `folder`, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(FsPath(folder))) names.push_back(testutil::Utf8(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(WindowsPaths, AResultsFileHeldOpenKeepsTheEarlierResults) {
  testutil::CopyFile(ExamplePath("MIXED.RPT"), folder_ + "/MIXED.RPT");
  testutil::CopyFile(ExamplePath("MIXED.LGF"), folder_ + "/MIXED.LGF");
  // A first, normal run writes the results that the held-open runs must leave in place.
  ASSERT_EQ(testutil::RunQuorvB({"MIXED"}, folder_).exitCode, 0);
  const std::string fpr = testutil::ReadFile(folder_ + "/MIXED.FPR");
  const std::string fbk = testutil::ReadFile(folder_ + "/MIXED.FBK");
  ASSERT_EQ(fpr, testutil::ReadFile(ExamplePath("MIXED.FPR")));
  const std::vector<std::string> before = FilesIn(folder_);
  // An editor showing a results file: open, shared with nobody.
  for (const char* held : {"MIXED.FPR", "MIXED.FBK"}) {
    SCOPED_TRACE(held);
    // A share mode of 0 refuses every other open, so the program's open for writing fails with
    // access denied.
    HANDLE h = ::CreateFileW(FsPath(folder_ + "/" + held).wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The run happens while the handle is still open; closing it only afterwards keeps the file
    // held for the whole run.
    auto r = testutil::RunQuorvB({"MIXED"}, folder_);
    ::CloseHandle(h);
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.err, std::string("QuorvB: ") + held + ": access denied (run-time error 5)\n");
    EXPECT_EQ(testutil::ReadFile(folder_ + "/MIXED.FPR"), fpr);
    EXPECT_EQ(testutil::ReadFile(folder_ + "/MIXED.FBK"), fbk);
    // An unchanged listing shows that the refused run left no new file behind.
    EXPECT_EQ(FilesIn(folder_), before);
  }
}

}  // namespace
