// From the example's long-format CSV to the HTML report, as the README walks
// it: import, QuorvB, plot --html; the figures are well-formed XML and the
// report renders in a real browser. Also the command line of quorv.
#include <gtest/gtest.h>
#include <png.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/common/TestUtil.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::RunResult;
using testutil::TempDir;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The three commands of the README in a fresh folder.
void ThreeCommands(const TempDir& dir) {
  testutil::CopyFile(std::string(SOURCE_DIR) + "/examples/CUEING.csv", dir.File("CUEING.csv"));
  RunResult i = testutil::Run(QUORV_EXE,
                              {"import", "CUEING.csv", "--id", "subject", "--between", "age group", "--within",
                               "cue,field", "--dv", "rt,confidence", "--aggregate", "mean"},
                              dir.Path());
  ASSERT_EQ(i.exitCode, 0) << i.err;
  RunResult q = testutil::RunQuorvB({"CUEING.RPT", "CUEING.LGF"}, dir.Path());
  ASSERT_EQ(q.exitCode, 0) << q.err;
  RunResult p = testutil::Run(QUORV_EXE, {"plot", "CUEING.FBK", "--html"}, dir.Path());
  ASSERT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(p.out, "Wrote 14 figure(s) to .\nWrote CUEING.html\n");
}

TEST(Plot, FromCsvToReport) {
  TempDir dir;
  ThreeCommands(dir);
  // Seven sources with one to three factors for each of the two DVs.
  std::vector<std::string> svgs;
  for (const auto& e : fs::directory_iterator(dir.Path()))
    if (e.path().extension() == ".svg") svgs.push_back(e.path().filename().string());
  EXPECT_EQ(svgs.size(), 14u);
  for (const auto& name : svgs) {
    SCOPED_TRACE(name);
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(dir.File(name).c_str()), tinyxml2::XML_SUCCESS) << doc.ErrorStr();
    ASSERT_NE(doc.RootElement(), nullptr);
    EXPECT_STREQ(doc.RootElement()->Name(), "svg");
    const char* title = doc.RootElement()->FirstChildElement("title")->GetText();
    ASSERT_NE(title, nullptr);
    EXPECT_NE(std::string(title).find(", p "), std::string::npos) << title;
  }
  // The three-factor figure: a panel per field, a line per cue level, the
  // level labels, the G-G P and the axis titles.
  const std::string fca = ReadFile(dir.File("CUEING_rt_fca.svg"));
  EXPECT_NE(fca.find("rt: fca   F(2, 28) = "), std::string::npos);
  EXPECT_NE(fca.find("G-G p = "), std::string::npos);
  for (const char* t :
       {">field = left<", ">field = right<", ">invalid<", ">younger<", ">age group<", ">rt (mean, 1 SE)<"})
    EXPECT_NE(fca.find(t), std::string::npos) << t;
  EXPECT_EQ(Count(fca, "<polyline"), 6u);  // three lines in each of two panels

  const std::string html = ReadFile(dir.File("CUEING.html"));
  EXPECT_EQ(Count(html, "<svg"), 14u) << "every figure inline";
  EXPECT_EQ(Count(html, "<table>"), 2u);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("src="), std::string::npos) << "nothing loaded from elsewhere";
  EXPECT_NE(html.find("<td>cue</td><td>2</td>"), std::string::npos);
  EXPECT_NE(html.find("&eta;<sup>2</sup><sub>G</sub>"), std::string::npos);
  EXPECT_NE(html.find("<td>***</td>"), std::string::npos);
  EXPECT_NE(html.find("Data: CUEING.csv"), std::string::npos);
}

TEST(Plot, ChosenDvsOnly) {
  TempDir dir;
  ThreeCommands(dir);
  RunResult p = testutil::Run(QUORV_EXE, {"plot", "CUEING.FBK", "--dv", "confidence", "--out", "figs"}, dir.Path());
  ASSERT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(p.out, "Wrote 7 figure(s) to figs\n");
  EXPECT_TRUE(testutil::Exists(dir.File("figs/CUEING_confidence_cue.svg")));
  RunResult bad = testutil::Run(QUORV_EXE, {"plot", "CUEING.FBK", "--dv", "speed"}, dir.Path());
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err, "quorv: CUEING.FBK: no DV named 'speed' (its DVs: rt, confidence)\n");
}

// The distinct colours of a PNG file (at most `limit` counted).
size_t DistinctColours(const std::string& path, size_t limit) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
  std::set<unsigned> colours;
  for (size_t i = 0; i + 2 < pixels.size() && colours.size() < limit; i += 3)
    colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
  return colours.size();
}

// The report in headless Chromium: a screenshot is taken and shows more
// than a blank page (text, grey grid lines and the coloured lines).
TEST(Plot, ReportRendersInBrowser) {
  const std::string chromium = "/usr/bin/chromium";
  if (::access(chromium.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << chromium;
  TempDir dir;
  ThreeCommands(dir);
  fs::create_directory(dir.File("profile"));
  RunResult r = testutil::Run(chromium,
                              {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                               "--disable-background-networking", "--disable-component-update", "--disable-sync",
                               "--user-data-dir=" + dir.File("profile"), "--window-size=1200,1600",
                               "--screenshot=" + dir.File("shot.png"), "file://" + dir.File("CUEING.html")},
                              dir.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GT(DistinctColours(dir.File("shot.png"), 1000), 50u);
}

TEST(Cli, HelpVersionAndUsageErrors) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out, err;  // texts that must be there
  };
  const Case cases[] = {
      {{"--help"}, 0, "import", ""},
      {{"import", "--help"}, 0, "--aggregate", ""},
      {{"export", "--help"}, 0, "--format", ""},
      {{"plot", "--help"}, 0, "--html", ""},
      {{"--version"}, 0, "quorv 1.0\n", ""},
      {{}, 1, "", "A subcommand is required"},
      {{"import", "x.csv", "--id", "s"}, 1, "", "--dv is required"},
      {{"import", "x.csv", "--id", "s", "--dv", "y", "--aggregate", "mode"}, 1, "", "--aggregate"},
      {{"export", "x.FBK", "--format", "xml"}, 1, "", "--format"},
      {{"draw"}, 1, "", "A subcommand is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    RunResult r = testutil::Run(QUORV_EXE, c.args, dir.Path());
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_TRUE(fs::is_empty(dir.Path())) << "nothing is written";
}

}  // namespace
