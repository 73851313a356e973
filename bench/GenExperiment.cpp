// gen_experiment: writes large balanced experiments for the benchmarks: a
// data file (.RPT) and a full-form design file (.LGF) that QuorvB reads.
//
// The output is a function of the flags alone (the random numbers come from
// a fixed integer generator and are formatted exactly), so the same command
// writes the same bytes on every machine.
//
// Layout of what is written:
// - data file: two comment lines, the header line " G L V" (groups, lines
//   per subject, values per line), then one record per subject. The record
//   has one line per within cell and one value per DV on each line, every
//   line beginning with a blank. Subjects cycle through the groups (subject
//   s belongs to group (s - 1) mod G + 1), so no grouping line is needed.
// - design file: the full form. Between factors first, within factors
//   after; the program holds its factors in reverse file order, so the last
//   within factor of the file varies fastest over the lines of a record and
//   the last between factor fastest over the groups, which is how the
//   generator numbers them.
//
// Scores: DV d has its own mean and scale; a score is mean + scale x (group
// effect + within-cell effect + subject effect + noise), rounded to the DV's
// number of decimals and never below zero, so that every transformation of
// the program accepts it.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxDV = 50;
constexpr long kMaxInt16 = 32767;
constexpr int kMaxFactors = 14;  // sources are numbered by 16-bit bit masks

struct Options {
  std::vector<long> between;  // levels of the between factors, file order
  std::vector<long> within;   // levels of the within factors, file order
  long dvs = 1;
  long subjects = 1;  // per group
  uint64_t seed = 1;
  long count = 1;          // experiments written; more than one numbers them
  std::string out;         // base name of the files
  std::string transform;   // transformation named on every DV line
};

// splitmix64: small, fast and the same everywhere.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1) with 53 bits.
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
  // Roughly normal, mean 0 and standard deviation 1: the sum of four
  // uniforms, centred and scaled (no library function, so no libm
  // differences between machines).
  double Normal() {
    double s = Uniform() + Uniform() + Uniform() + Uniform() - 2.0;
    return s * 1.7320508075688772;  // 1 / sqrt(4/12)
  }
};

[[noreturn]] void Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "gen_experiment: %s\n", problem.c_str());
  std::fprintf(stderr,
               "usage: gen_experiment [--scenario tall|wide|small] [--between L,L,..]\n"
               "         [--within L,L,..] [--dvs N] [--subjects N] [--seed S]\n"
               "         [--count N] [--transform NAME] --out BASE\n"
               "  Writes BASE.RPT and BASE.LGF (with --count N > 1: BASE000.. BASE<N-1>,\n"
               "  seeds S, S+1, ..). --subjects is per group; '-' means no factors.\n"
               "  Scenarios: tall  = between 2,3  within 3,4  4 DVs  50000 subjects\n"
               "             wide  = between 2x6  within 2x6  5 DVs  3 subjects\n"
               "             small = between 2    within 3    2 DVs  8 subjects\n");
  std::exit(2);
}

long ParseCount(std::string_view flag, std::string_view text, long lo, long hi) {
  long v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < lo || v > hi)
    Usage(std::string(flag) + ": \"" + std::string(text) + "\" is not a whole number in " +
          std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

std::vector<long> ParseLevels(std::string_view flag, std::string_view text) {
  std::vector<long> levels;
  if (text == "-" || text.empty()) return levels;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    levels.push_back(ParseCount(flag, part, 2, kMaxInt16));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return levels;
}

void ApplyScenario(Options& o, std::string_view name) {
  if (name == "tall") {
    o.between = {2, 3};
    o.within = {3, 4};
    o.dvs = 4;
    o.subjects = 50000;
  } else if (name == "wide") {
    o.between = {2, 2, 2, 2, 2, 2};
    o.within = {2, 2, 2, 2, 2, 2};
    o.dvs = 5;
    o.subjects = 3;
  } else if (name == "small") {
    o.between = {2};
    o.within = {3};
    o.dvs = 2;
    o.subjects = 8;
  } else {
    Usage("unknown scenario \"" + std::string(name) + "\"");
  }
}

Options ParseArgs(int argc, char** argv) {
  Options o;
  // A scenario sets defaults; flags given anywhere override them.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--scenario") == 0) ApplyScenario(o, argv[i + 1]);
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    if (flag == "-h" || flag == "--help") Usage("");
    if (i + 1 >= argc) Usage(std::string(flag) + " needs a value");
    std::string_view value = argv[++i];
    if (flag == "--scenario") {
      // applied above
    } else if (flag == "--between") {
      o.between = ParseLevels(flag, value);
    } else if (flag == "--within") {
      o.within = ParseLevels(flag, value);
    } else if (flag == "--dvs") {
      o.dvs = ParseCount(flag, value, 1, kMaxDV);
    } else if (flag == "--subjects") {
      o.subjects = ParseCount(flag, value, 1, 100000000);
    } else if (flag == "--seed") {
      o.seed = static_cast<uint64_t>(ParseCount(flag, value, 0, 2000000000));
    } else if (flag == "--count") {
      o.count = ParseCount(flag, value, 1, 1000);  // three-digit numbers
    } else if (flag == "--out") {
      o.out = value;
    } else if (flag == "--transform") {
      o.transform = value;
    } else {
      Usage("unknown flag " + std::string(flag));
    }
  }
  if (o.out.empty()) Usage("--out is required");
  if (o.between.size() + o.within.size() > static_cast<size_t>(kMaxFactors))
    Usage("at most " + std::to_string(kMaxFactors) + " factors");
  if (o.transform.find(' ') != std::string::npos || (!o.transform.empty() && o.transform.size() <= 3))
    Usage("--transform: a name of more than 3 characters without blanks");
  return o;
}

long long Product(const std::vector<long>& levels) {
  long long p = 1;
  for (long l : levels) p *= l;
  return p;
}

// Output through a large buffer: the data file of the tall scenario has
// about 14 million numbers.
class Out {
 public:
  explicit Out(const std::string& path) : path_(path), f_(std::fopen(path.c_str(), "wb")) {
    if (f_ == nullptr) {
      std::perror(path.c_str());
      std::exit(1);
    }
    buf_.reserve(kFlushAt + 4096);
  }
  ~Out() { Close(); }
  void Text(std::string_view s) {
    buf_.append(s);
    if (buf_.size() >= kFlushAt) Flush();
  }
  void Line(std::string_view s) {
    Text(s);
    Text("\r\n");
  }
  // A blank and then the value with `decimals` decimals.
  void Value(double v, int decimals) {
    char tmp[64];
    tmp[0] = ' ';
    auto res = std::to_chars(tmp + 1, tmp + sizeof tmp, v, std::chars_format::fixed, decimals);
    Text(std::string_view(tmp, static_cast<size_t>(res.ptr - tmp)));
  }
  void Close() {
    if (f_ == nullptr) return;
    Flush();
    if (std::fclose(f_) != 0) Fail();
    f_ = nullptr;
  }

 private:
  static constexpr size_t kFlushAt = 1 << 20;
  void Flush() {
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) Fail();
    buf_.clear();
  }
  [[noreturn]] void Fail() {
    std::perror(path_.c_str());
    std::exit(1);
  }
  std::string path_;
  std::FILE* f_;
  std::string buf_;
};

// Mean, scale and decimals of DV d (0-based): four kinds of measure in turn,
// like a reaction time, a count, a rating and a proportion.
struct DVShape {
  double mean, scale;
  int decimals;
};
DVShape ShapeOf(long d) {
  static const DVShape kShapes[] = {{520.0, 60.0, 1}, {12.0, 3.0, 2}, {4.5, 0.8, 3}, {0.62, 0.09, 4}};
  return kShapes[d % 4];
}

void WriteDesign(const Options& o, const std::string& path, long index) {
  Out f(path);
  f.Line("* Benchmark experiment written by gen_experiment (seed " +
         std::to_string(o.seed + static_cast<uint64_t>(index)) + ").");
  f.Line("* Between factors first, within factors after; subjects cycle through the groups.");
  f.Line("D");
  // Factor names start with different letters: interactions are labelled by
  // the first letters of their factors.
  char letter = 'A';
  f.Line(std::to_string(o.between.size()));
  for (long l : o.between) f.Line(std::string(1, letter++) + "FAC " + std::to_string(l));
  f.Line("ByGroup: 0");
  f.Line(std::to_string(o.within.size()));
  for (long l : o.within) f.Line(std::string(1, letter++) + "FAC " + std::to_string(l));
  f.Line("DV");
  for (long d = 1; d <= o.dvs; ++d)
    f.Line("Y" + std::to_string(d) + (o.transform.empty() ? "" : " " + o.transform));
  f.Line("-");
  f.Close();
}

void WriteData(const Options& o, const std::string& path, long index) {
  const long long groups = Product(o.between);
  const long long cells = Product(o.within);
  Random rng{o.seed + static_cast<uint64_t>(index)};
  // Fixed effects of the groups and of the within cells, per DV, in units
  // of the DV's scale: half of them zero, so that some sources are null.
  std::vector<double> groupEffect(static_cast<size_t>(groups * o.dvs));
  std::vector<double> cellEffect(static_cast<size_t>(cells * o.dvs));
  for (double& e : groupEffect) e = rng.Uniform() < 0.5 ? 0.0 : 0.6 * rng.Normal();
  for (double& e : cellEffect) e = rng.Uniform() < 0.5 ? 0.0 : 0.6 * rng.Normal();

  Out f(path);
  f.Line("* Benchmark data written by gen_experiment (seed " +
         std::to_string(o.seed + static_cast<uint64_t>(index)) + ").");
  f.Line("* One line per within cell, one value per DV.");
  f.Line(" " + std::to_string(groups) + " " + std::to_string(cells) + " " + std::to_string(o.dvs));
  std::vector<double> subjectEffect(static_cast<size_t>(o.dvs));
  const long long subjects = groups * o.subjects;
  for (long long s = 0; s < subjects; ++s) {
    const long long g = s % groups;
    for (long d = 0; d < o.dvs; ++d) subjectEffect[static_cast<size_t>(d)] = 0.8 * rng.Normal();
    for (long long c = 0; c < cells; ++c) {
      for (long d = 0; d < o.dvs; ++d) {
        const DVShape sh = ShapeOf(d);
        const size_t di = static_cast<size_t>(d);
        double z = groupEffect[static_cast<size_t>(g * o.dvs + d)] +
                   cellEffect[static_cast<size_t>(c * o.dvs + d)] + subjectEffect[di] + rng.Normal();
        double v = sh.mean + sh.scale * z;
        if (v < 0) v = 0;
        f.Value(v, sh.decimals);
      }
      f.Text("\r\n");
    }
  }
  f.Close();
}

std::string NumberedBase(const std::string& base, long i) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%03ld", i);
  return base + digits;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = ParseArgs(argc, argv);
  if (Product(o.between) > kMaxInt16) Usage("more than 32767 groups");
  if (Product(o.within) > kMaxInt16) Usage("more than 32767 within cells (lines per subject)");
  for (long i = 0; i < o.count; ++i) {
    std::string base = o.count == 1 ? o.out : NumberedBase(o.out, i);
    WriteDesign(o, base + ".LGF", i);
    WriteData(o, base + ".RPT", i);
  }
  return 0;
}
