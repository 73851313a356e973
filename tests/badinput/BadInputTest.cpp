// Both programs on broken inputs, end to end: the real programs in a
// temporary folder that already holds good inputs and the results of an
// earlier run. For every case: the exit code, a message that names the file,
// no crash and no sanitizer report, and no file created or changed but the
// ones the case expects (an earlier results file survives a failed run, and
// no temporary ".quorv-*" file or publishing lock is left behind).
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/common/TestUtil.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::RunResult;
using testutil::TempDir;
using testutil::WriteFile;

std::string Example(const std::string& name) { return ReadFile(std::string(SOURCE_DIR) + "/examples/" + name); }

// What a folder holds: each entry's name with its contents ("<folder>" for
// a folder, "-> target" for a symbolic link).
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (e.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      files[name] = "<folder>";
    } else {
      files[name] = ReadFile(e.path().string());
    }
  }
  return files;
}

// A text of CR LF lines with the end of line i (from 0) replaced by `end(i)`.
std::string WithLineEnds(const std::string& crlf, const std::function<std::string(int)>& end) {
  std::string out;
  size_t start = 0;
  int i = 0;
  for (size_t p; (p = crlf.find("\r\n", start)) != std::string::npos; start = p + 2)
    out += crlf.substr(start, p - start) + end(i++);
  return out + crlf.substr(start);
}

// The first `n` lines of a text of CR LF lines, line ends included.
std::string FirstLines(const std::string& crlf, int n) {
  size_t end = 0;
  for (int i = 0; i < n; ++i) end = crlf.find("\r\n", end) + 2;
  return crlf.substr(0, end);
}

int LineCount(const std::string& crlf) {
  int n = 0;
  for (size_t p = 0; (p = crlf.find("\r\n", p)) != std::string::npos; p += 2) ++n;
  return n;
}


// A folder where creating a file fails even for the superuser (chmod does
// not stop root): the kernel's own /sys, which holds no files but its own.
std::string SysReason() {
#ifdef _WIN32
  return "no /sys on Windows";
#else
  struct statfs fs;
  if (::statfs("/sys", &fs) != 0 || fs.f_type != SYSFS_MAGIC) return "no /sys to stand for a read-only folder";
  return "";
#endif
}

// Why a case of /proc or of file modes cannot be set up here.
std::string PosixReason() {
#ifdef _WIN32
  return "no /proc and no file modes on Windows";
#else
  return "";
#endif
}

std::string RootReason() {
#ifdef _WIN32
  return PosixReason();
#else
  return ::geteuid() == 0 ? std::string("running as root, which reads any file") : std::string();
#endif
}

enum class Prog { kQuorvB, kTallon };

struct Case {
  using Prepare = std::function<void(const TempDir&)>;
  using SkipReason = std::function<std::string()>;
  Case(const char* what, Prepare prepare, std::vector<std::string> args, int code, std::vector<std::string> says,
       std::set<std::string> written = {}, SkipReason skipReason = nullptr)
      : what(what), prepare(std::move(prepare)), args(std::move(args)), code(code), says(std::move(says)),
        written(std::move(written)), skipReason(std::move(skipReason)) {}
  const char* what;
  // Writes the case's inputs over the good ones already in the folder.
  Prepare prepare;
  std::vector<std::string> args;
  int code;
  // Texts that standard output and standard error together must hold.
  std::vector<std::string> says;
  // Files the run may create or replace; every other file stays as it was.
  std::set<std::string> written;
  // Why the case cannot be set up here (empty: it can); null: always.
  SkipReason skipReason;
};

// The checks every case shares.
void CheckRun(const Case& c, const RunResult& r, const std::map<std::string, std::string>& before,
              const TempDir& dir) {
  const std::string all = r.out + r.err;
  EXPECT_EQ(r.exitCode, c.code) << all;
  EXPECT_EQ(all.find("Sanitizer"), std::string::npos) << all;
  EXPECT_EQ(all.find("runtime error:"), std::string::npos) << all;
  EXPECT_EQ(all.find("internal error"), std::string::npos) << all;
  for (const auto& text : c.says) EXPECT_NE(all.find(text), std::string::npos) << "missing: " << text << "\n" << all;
  if (c.code != 0) {
    EXPECT_FALSE(r.err.empty()) << "a failed run says why on standard error";
  } else {
    EXPECT_EQ(r.err, "");
  }
  const auto after = Snapshot(dir.Path());
  for (const auto& [name, contents] : after) {
    EXPECT_NE(name.rfind(".quorv-", 0), 0u) << "temporary file left: " << name;
    if (c.written.count(name)) continue;
    auto was = before.find(name);
    if (was == before.end()) {
      ADD_FAILURE() << "file created: " << name;
    } else {
      EXPECT_TRUE(was->second == contents) << "file changed: " << name;
    }
  }
  for (const auto& [name, contents] : before)
    EXPECT_TRUE(after.count(name)) << "file removed: " << name;
  for (const auto& name : c.written) EXPECT_TRUE(after.count(name)) << "not written: " << name;
}

void RunCases(Prog prog, const std::vector<Case>& cases, const std::function<void(const TempDir&)>& goodFolder) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string why = c.skipReason ? c.skipReason() : ""; !why.empty()) {
      std::cout << "[ skipped  ] " << c.what << ": " << why << "\n";
      continue;
    }
    TempDir dir;
    goodFolder(dir);
    c.prepare(dir);
    const auto before = Snapshot(dir.Path());
    const RunResult r = prog == Prog::kQuorvB ? testutil::RunQuorvB(c.args, dir.Path())
                                              : testutil::RunTallon(c.args, dir.Path());
    CheckRun(c, r, before, dir);
  }
}

// The analysis program's folder: the MIXED example as EXP.RPT and EXP.LGF,
// and the results of an earlier run that a failed run must leave alone.
const std::string kEarlierFpr = "results of an earlier run\r\n";
const std::string kEarlierFbk = "second results of an earlier run\r\n";

void GoodAnalysisFolder(const TempDir& dir) {
  WriteFile(dir.File("EXP.RPT"), Example("MIXED.RPT"));
  WriteFile(dir.File("EXP.LGF"), Example("MIXED.LGF"));
  WriteFile(dir.File("EXP.FPR"), kEarlierFpr);
  WriteFile(dir.File("EXP.FBK"), kEarlierFbk);
  WriteFile(dir.File("AFILE"), "a plain file where a folder is expected\r\n");
}

std::function<void(const TempDir&)> Put(const std::string& name, const std::string& contents) {
  return [=](const TempDir& dir) { WriteFile(dir.File(name), contents); };
}

std::function<void(const TempDir&)> Nothing() {
  return [](const TempDir&) {};
}

std::function<void(const TempDir&)> FolderAt(const std::string& name) {
  return [=](const TempDir& dir) {
    fs::remove(dir.File(name));
    fs::create_directory(dir.File(name));
  };
}

// A name that opens but cannot be read: the process's own memory, whose
// first page is never mapped, so reading it fails with an input/output error.
std::function<void(const TempDir&)> UnreadableAt(const std::string& name) {
  return [=](const TempDir& dir) {
    fs::remove(dir.File(name));
    fs::create_symlink("/proc/self/mem", dir.File(name));
  };
}

// The MIXED data file without its last `linesDropped` lines, and then
// without its last `bytesDropped` bytes.
std::string MixedDataCut(int linesDropped, int bytesDropped) {
  std::string d = Example("MIXED.RPT");
  d = FirstLines(d, LineCount(d) - linesDropped);
  return d.substr(0, d.size() - bytesDropped);
}

const char kNamedDesign[] = "QuorvB: the run stopped on the design file EXP.LGF; no results file written.";
const char kNamedData[] = "QuorvB: the run stopped on the data file EXP.RPT; no results file written.";

TEST(BadInput, QuorvBStopsWithAMessageNamingTheFileAndKeepsEarlierResults) {
  const std::string mixed = Example("MIXED.RPT");
  const std::string crOnly = WithLineEnds(mixed, [](int) { return "\r"; });
  const std::string mixedEnds = WithLineEnds(mixed, [](int i) { return i % 2 ? "\r\n" : "\n"; });
  // The first data line of subject 1 ended by a lone carriage return.
  const std::string loneCr = WithLineEnds(mixed, [](int i) { return i == 5 ? "\r" : "\r\n"; });
  std::string nonAsciiDesign = Example("MIXED.LGF");
  nonAsciiDesign.replace(nonAsciiDesign.find("AGE 2"), 5, "\xC3\x84LTER 2");                    // UTF-8
  nonAsciiDesign.replace(nonAsciiDesign.find("VALIDITY 3"), 10, "G\xC3\xBCLTIGKEIT 3");           // UTF-8
  nonAsciiDesign.replace(nonAsciiDesign.find("RT\r\n"), 4, "Reaktionszeit\xE2\x80\x94ms\r\n");  // cut at 12 bytes
  nonAsciiDesign.insert(0, "* R\xE9sum\xE9 in Latin-1, \xFF\xFE and a control byte \x01\r\n");
  std::string nonAsciiData = mixed;
  nonAsciiData.replace(nonAsciiData.find("* subject  1"), 12, "* Versuchsperson \xC3\xA9 \xE9 1");
  std::string letterInNumber = mixed;
  letterInNumber.replace(letterInNumber.find("466.4"), 5, "46\xE9.4");

  const std::vector<Case> cases = {
      {"empty data file", Put("EXP.RPT", ""), {"EXP"}, 1,
       {"WARNING: the data file EXP.RPT ends before the three numbers of its header.",
        "ERROR: Number of DVs must lie between 1 and 50.", kNamedDesign}},
      {"empty design file", Put("EXP.LGF", ""), {"EXP"}, 1,
       {kNamedDesign, "ERROR: Number of DVs must lie between 1 and 50."}},
      {"a header of letters", Put("EXP.RPT", "* header in words\r\n NGROUPS LINES VALUES\r\n 1 2 3\r\n"), {"EXP"}, 106,
       {"QuorvB: EXP.RPT line 2: invalid number \"NGROUPS\" (run-time error 106)"}},
      {"binary bytes as the data file", Put("EXP.RPT", std::string("\x7F" "ELF\x02\x01\x01\x00\x00\r\n", 11)),
       {"EXP"}, 106, {"QuorvB: EXP.RPT line 1: invalid number \"ELF\\x02\\x01\\x01\\x00\\x00\" (run-time error 106)"}},
      {"a header that does not fit the design", Put("EXP.RPT", " 3 6 3\r\n" + mixed), {"EXP"}, 1,
       {"QuorvB: run stopped; the reason is in EXP.FER"}, {"EXP.FER"}},
      {"data cut after three lines of the last record", Put("EXP.RPT", MixedDataCut(3, 0)), {"EXP"}, 1,
       {kNamedData, "ERROR: the data file ends inside the record of subject 16."}},
      {"data cut inside the last line of a record", Put("EXP.RPT", MixedDataCut(0, 4)), {"EXP"}, 1,
       {kNamedData, "ERROR: the data file ends inside the record of subject 16."}},
      {"data cut after a whole record: 15 subjects for 2 groups", Put("EXP.RPT", MixedDataCut(7, 0)), {"EXP"}, 1,
       {kNamedData, "There only seem to be 15 subjects in the file."}},
      {"data file with carriage returns alone as line ends", Put("EXP.RPT", crOnly), {"EXP"}, 1,
       {"WARNING: the data file EXP.RPT ends before the three numbers of its header.", kNamedDesign}},
      {"design file with carriage returns alone as line ends",
       Put("EXP.LGF", WithLineEnds(Example("MIXED.LGF"), [](int) { return "\r"; })), {"EXP"}, 1,
       {kNamedDesign, "ERROR: Number of DVs must lie between 1 and 50."}},
      {"one data line ended by a carriage return alone", Put("EXP.RPT", loneCr), {"EXP"}, 106,
       {"QuorvB: EXP.RPT line 6: invalid number \"80\\r\" (run-time error 106)"}},
      {"a Latin-1 letter inside a number", Put("EXP.RPT", letterInNumber), {"EXP"}, 106,
       {"QuorvB: EXP.RPT line 6: invalid number \"46\xE9.4\" (run-time error 106)"}},
      {"no data file", Nothing(), {"NONE"}, 2, {"QuorvB: NONE.RPT: file not found (run-time error 2)"}},
      {"no design file", Nothing(), {"EXP", "NODESIGN"}, 2,
       {"QuorvB: NODESIGN.LGF: file not found (run-time error 2)"}},
      {"a folder in place of the data file", FolderAt("EXP.RPT"), {"EXP"}, 5,
       {"QuorvB: EXP.RPT: access denied: a folder, not a file (run-time error 5)"}},
      {"a folder in place of the design file", FolderAt("EXP.LGF"), {"EXP"}, 5,
       {"QuorvB: EXP.LGF: access denied: a folder, not a file (run-time error 5)"}},
      {"a data file that cannot be read", UnreadableAt("EXP.RPT"), {"EXP"}, 100,
       {"QuorvB: EXP.RPT: read error (run-time error 100)"}, {}, PosixReason},
      {"a design file that cannot be read", UnreadableAt("EXP.LGF"), {"EXP"}, 100,
       {"QuorvB: EXP.LGF: read error (run-time error 100)"}, {}, PosixReason},
      {"results into a folder that is a file", Nothing(), {"EXP", "EXP", "AFILE/OUT"}, 3,
       {"QuorvB: AFILE/OUT.FPR: path not found (run-time error 3)"}},
      {"results into a read-only folder", Nothing(), {"EXP", "EXP", "/sys/OUT"}, 5,
       {"QuorvB: /sys/OUT.FPR: access denied (run-time error 5)"}, {}, SysReason},
      {"an unreadable data file (owner without rights)", [](const TempDir& dir) {
         ::chmod(dir.File("EXP.RPT").c_str(), 0);
       },
       {"EXP"}, 5, {"QuorvB: EXP.RPT: access denied (run-time error 5)"}, {},
       RootReason},
      // Inputs that are good in spite of their bytes: the run completes.
      {"mixed line ends (LF and CR LF) in both files",
       [&](const TempDir& dir) {
         WriteFile(dir.File("EXP.RPT"), mixedEnds);
         WriteFile(dir.File("EXP.LGF"), WithLineEnds(Example("MIXED.LGF"), [](int i) { return i % 3 ? "\n" : "\r\n"; }));
       },
       {"EXP"}, 0, {}, {"EXP.FPR", "EXP.FBK"}},
      {"non-ASCII bytes in names, comments and the file names",
       [&](const TempDir& dir) {
         WriteFile(dir.File("\xC3\x96sterreich.RPT"), nonAsciiData);
         WriteFile(dir.File("\xC3\x96sterreich.LGF"), nonAsciiDesign);
       },
       {"\xC3\x96sterreich"}, 0, {}, {"\xC3\x96sterreich.FPR", "\xC3\x96sterreich.FBK"}},
  };
  RunCases(Prog::kQuorvB, cases, GoodAnalysisFolder);

  // What the good runs wrote: the same numbers as the example's.
  TempDir dir;
  GoodAnalysisFolder(dir);
  WriteFile(dir.File("EXP.RPT"), mixedEnds);
  ASSERT_EQ(testutil::RunQuorvB({"EXP"}, dir.Path()).exitCode, 0);
  EXPECT_EQ(ReadFile(dir.File("EXP.FPR")), Example("MIXED.FPR"));
  EXPECT_EQ(ReadFile(dir.File("EXP.FBK")), Example("MIXED.FBK"));
  WriteFile(dir.File("U.RPT"), nonAsciiData);
  WriteFile(dir.File("U.LGF"), nonAsciiDesign);
  ASSERT_EQ(testutil::RunQuorvB({"U"}, dir.Path()).exitCode, 0);
  const std::string fpr = ReadFile(dir.File("U.FPR"));
  EXPECT_EQ(fpr.rfind("* R\xE9sum\xE9 in Latin-1, \xFF\xFE and a control byte \x01\r\n", 0), 0u);
  EXPECT_NE(fpr.find("ANOVA For Reaktionszei\r\n"), std::string::npos);  // 12 bytes
  EXPECT_NE(fpr.find("\r\n\xC3\x84LTER      "), std::string::npos);     // 12 bytes, padded
  EXPECT_NE(fpr.find("\r\nG\xC3\xBCLTIGKEIT "), std::string::npos);
}

// A design file cut after each of its lines, for the three examples: every
// cut either stops with its message and a line naming the design file or
// the error file, or completes. Ranges of cuts (lines kept) that end alike.
struct CutOutcome {
  int fromLines, toLines;
  int code;
  std::string says;  // a text of standard output, or of the error file
  bool errorFile;    // the stop is reported in EXP.FER
};

TEST(BadInput, QuorvBOnADesignFileCutAtEachLine) {
  const std::string dvs = "ERROR: Number of DVs must lie between 1 and 50.";
  const std::string dvLines = "ERROR: The design file ends among its DV lines.";
  const std::string match = " do not match with respect to ";
  const std::string groups = match + "number of groups.";
  const std::string code0 = "ERROR: translation code 0 out of range for a dimension of 4 levels.";
  const std::map<std::string, std::vector<CutOutcome>> examples = {
      {"MIXED",  // full form: 4 comment lines, D, 1 between factor, ByGroup, 2 within factors, 3 DVs, separator
       {{0, 4, 1, dvs, false},
        {5, 5, 1, dvLines, false},
        {6, 6, 1, "ERROR: In str to num on levels for between factor - ", false},
        {7, 8, 1, dvLines, false},
        {9, 10, 1, "ERROR: In str to num on levels for within factor - ", false},
        {11, 14, 1, dvLines, false},
        {15, 16, 0, "", false}}},
      {"RECALL",  // full form: 2 comment lines, D, no between factor, ByGroup, 2 within factors, 1 DV, separator
       {{0, 2, 1, dvs, false},
        {3, 5, 1, dvLines, false},
        {6, 7, 1, "ERROR: In str to num on levels for within factor - ", false},
        {8, 9, 1, dvLines, false},
        {10, 11, 0, "", false}}},
      {"PRIMING",  // short form with a kind-2 translation record
       {{0, 7, 1, dvs, false},
        {8, 12, 1, "ERROR: ByGroup must be at least 1 (found 0).", false},
        {13, 13, 1, dvs, false},
        {14, 16, 1, groups, true},
        {17, 18, 1, "ERROR: Factor  must have at least 2 levels.", false},
        {19, 20, 1, "ERROR: Factor LANGUAGE must have at least 2 levels.", false},
        {21, 21, 1, "ERROR: Factor SOA must have at least 2 levels.", false},
        {22, 24, 1, match + "number of data values per subject: 6 <> 12.", true},
        {25, 26, 1, match + "size of the data layout: 4 <> 12.", true},
        {27, 28, 1, "ERROR: Size of layout dimension 2 must be at least 1 (found 0).", false},
        {29, 29, 1, match + "number of data values per subject: 6 <> 0.", true},
        {30, 30, 1, "ERROR: Number of levels of a pair list must be at least 1 (found 0).", false},
        {31, 31, 1, match + "number of data values per subject: 6 <> 0.", true},
        {32, 34, 1, code0, false},
        {35, 36, 1, match + "number of data values per subject: 6 <> 0.", true},
        {37, 39, 1, code0, false},
        {40, 41, 1, match + "number of data values per subject: 6 <> 0.", true},
        {42, 43, 0, "", false}}},
  };
  for (const auto& [name, outcomes] : examples) {
    const std::string design = Example(name + ".LGF");
    const int lines = LineCount(design);
    ASSERT_EQ(outcomes.back().toLines, lines) << name;
    for (const auto& o : outcomes) {
      for (int k = o.fromLines; k <= o.toLines; ++k) {
        SCOPED_TRACE(name + " cut after " + std::to_string(k) + " lines");
        TempDir dir;
        WriteFile(dir.File("EXP.RPT"), Example(name + ".RPT"));
        WriteFile(dir.File("EXP.LGF"), FirstLines(design, k));
        WriteFile(dir.File("EXP.FPR"), kEarlierFpr);
        WriteFile(dir.File("EXP.FBK"), kEarlierFbk);
        const auto before = Snapshot(dir.Path());
        const RunResult r = testutil::RunQuorvB({"EXP"}, dir.Path());
        Case c{name.c_str(), Nothing(), {"EXP"}, o.code, {}, {}};
        if (o.code == 0) {
          c.written = {"EXP.FPR", "EXP.FBK"};
        } else if (o.errorFile) {
          c.says = {"QuorvB: run stopped; the reason is in EXP.FER"};
          c.written = {"EXP.FER"};
        } else {
          c.says = {kNamedDesign, o.says};
        }
        CheckRun(c, r, before, dir);
        if (o.errorFile) {
          EXPECT_NE(ReadFile(dir.File("EXP.FER")).find(o.says), std::string::npos);
        }
        // A cut that keeps every line that matters gives the example's results.
        if (o.code == 0 && o.toLines == lines) {
          EXPECT_EQ(ReadFile(dir.File("EXP.FPR")), Example(name + ".FPR"));
          EXPECT_EQ(ReadFile(dir.File("EXP.FBK")), Example(name + ".FBK"));
        }
      }
    }
  }
}

// The collator's folder: the MIXED results as A.FPR, the other kinds of
// file an archive holds beside them, and an earlier P table OUT.PTb.
const std::string kEarlierPTable = "P table of an earlier run\r\n";

void GoodCollatorFolder(const TempDir& dir) {
  WriteFile(dir.File("A.FPR"), Example("MIXED.FPR"));
  WriteFile(dir.File("SECOND.FBK"), Example("MIXED.FBK"));
  WriteFile(dir.File("DESIGN.LGF"), Example("MIXED.LGF"));
  WriteFile(dir.File("DATA.RPT"), Example("MIXED.RPT"));
  WriteFile(dir.File("OUT.PTb"), kEarlierPTable);
  WriteFile(dir.File("AFILE"), "a plain file where a folder is expected\r\n");
}

TEST(BadInput, TallonStopsWithAMessageNamingTheFileAndKeepsTheEarlierTable) {
  const std::string fpr = Example("MIXED.FPR");
  std::string textInNumber = fpr;
  textInNumber.replace(textInNumber.find("1683.4"), 6, "1683,4");
  const std::vector<Case> cases = {
      {"an empty file", Put("E.FPR", ""), {"E", "OUT"}, 1, {"Tallon: no ANOVA table found in E.FPR."}},
      {"a second results file", Nothing(), {"SECOND.FBK", "OUT"}, 1,
       {"Tallon: no ANOVA table found in SECOND.FBK."}},
      {"a design file", Nothing(), {"DESIGN.LGF", "OUT"}, 1, {"Tallon: no ANOVA table found in DESIGN.LGF."}},
      {"a data file", Nothing(), {"DATA.RPT", "OUT"}, 1, {"Tallon: no ANOVA table found in DATA.RPT."}},
      {"a P table", Nothing(), {"OUT.PTb", "NEW"}, 1, {"Tallon: no ANOVA table found in OUT.PTb."}},
      {"binary bytes", Put("BIN.FPR", std::string("\x7F" "ELF\x02\x01\x00\x00\xFF\r\n\x1A", 12)), {"BIN", "OUT"}, 1,
       {"Tallon: no ANOVA table found in BIN.FPR."}},
      {"a second results file matched by the pattern", Put("B.FPR", Example("MIXED.FBK")), {"?.FPR", "OUT"}, 1,
       {"Tallon: B.FPR has 0 ANOVA tables; A.FPR has 3."}},
      {"a results file cut inside its second table", Put("B.FPR", FirstLines(fpr, 20)), {"?.FPR", "OUT"}, 1,
       {"Tallon: table 2 (ERRORS) of B.FPR has 2 rows; A.FPR has 8."}},
      {"a decimal comma in a mean square", Put("B.FPR", textInNumber), {"?.FPR", "OUT"}, 106,
       {"Tallon: B.FPR line 9: invalid number"}},
      {"carriage returns alone as line ends", Put("CR.FPR", WithLineEnds(fpr, [](int) { return "\r"; })),
       {"CR", "OUT"}, 1, {"Tallon: no ANOVA table found in CR.FPR."}},
      {"a file that cannot be read", UnreadableAt("M.FPR"), {"M", "OUT"}, 100,
       {"Tallon: M.FPR: read error (run-time error 100)"}, {}, PosixReason},
      // The program's classic text, which does not repeat the name typed.
      {"no matching file", Nothing(), {"NONE", "OUT"}, 1, {"No matching input files found."}},
      {"only a folder matches", FolderAt("D.FPR"), {"D", "OUT"}, 1, {"No matching input files found."}},
      {"the table into a folder that is a file", Nothing(), {"A", "AFILE/OUT"}, 3,
       {"Tallon: AFILE/OUT.PTb: path not found (run-time error 3)"}},
      {"the table into a read-only folder", Nothing(), {"A", "/sys/OUT"}, 5,
       {"Tallon: /sys/OUT.PTb: access denied (run-time error 5)"}, {}, SysReason},
      // Good in spite of their bytes.
      {"mixed line ends", Put("B.FPR", WithLineEnds(fpr, [](int i) { return i % 2 ? "\n" : "\r\n"; })),
       {"?.FPR", "OUT"}, 0, {"Found 2 file(s), 8 source(s), & 3 DVs."}, {"OUT.PTb"}},
  };
  RunCases(Prog::kTallon, cases, GoodCollatorFolder);
}

// A write that fails part-way (as on a full disk) leaves the earlier results
// as they were: the analysis program's pair of files is replaced together
// or not at all, and no temporary file stays. (File-size limits: POSIX's.)
#ifndef _WIN32
TEST(BadInput, AFailedWriteLeavesTheEarlierResults) {
  struct LimitCase {
    const char* what;
    Prog prog;
    std::string example;  // the analysis program's example; empty: the collator on A.FPR and B.FPR
    long long maxBytes;
    std::string says;
  };
  const std::vector<LimitCase> cases = {
      // MIXED.FPR has 4035 bytes: the first results file fails.
      {"the ANOVA results file fails", Prog::kQuorvB, "MIXED", 2048,
       "QuorvB: EXP.FPR: write error (file size limit) (run-time error 101)"},
      // RECALL.FPR has 811 bytes and is complete; RECALL.FBK has 933.
      {"the second results file fails after the first is complete", Prog::kQuorvB, "RECALL", 900,
       "QuorvB: EXP.FBK: write error (file size limit) (run-time error 101)"},
      {"the P table fails", Prog::kTallon, "", 512, "Tallon: OUT.PTb: write error (file size limit) (run-time error 101)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> args;
    std::set<std::string> earlier;
    if (c.prog == Prog::kQuorvB) {
      WriteFile(dir.File("EXP.RPT"), Example(c.example + ".RPT"));
      WriteFile(dir.File("EXP.LGF"), Example(c.example + ".LGF"));
      WriteFile(dir.File("EXP.FPR"), kEarlierFpr);
      WriteFile(dir.File("EXP.FBK"), kEarlierFbk);
      args = {"EXP"};
    } else {
      WriteFile(dir.File("A.FPR"), Example("MIXED.FPR"));
      WriteFile(dir.File("B.FPR"), Example("MIXED.FPR"));
      WriteFile(dir.File("OUT.PTb"), kEarlierPTable);
      args = {"?.FPR", "OUT"};
    }
    const auto before = Snapshot(dir.Path());
    const RunResult r =
        testutil::Run(c.prog == Prog::kQuorvB ? QUORVB_EXE : TALLON_EXE, args, dir.Path(), c.maxBytes);
    CheckRun(Case{c.what, Nothing(), args, 101, {c.says}, {}}, r, before, dir);
  }
}

#endif

}  // namespace
