// gen_long_csv: writes a long-format CSV file of trial-level data for the
// import benchmark: one row per subject, cell and trial, with a between
// factor (2 groups), two within factors (4 conditions by 5 blocks) and two
// DVs (a reaction time with one decimal and a 0/1 accuracy). The same flags
// give the same bytes on any machine (a fixed integer random generator).
//   gen_long_csv SUBJECTS TRIALS FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gen_long_csv SUBJECTS TRIALS FILE\n");
    return 1;
  }
  const long subjects = std::atol(argv[1]), trials = std::atol(argv[2]);
  std::FILE* f = std::fopen(argv[3], "wb");
  if (f == nullptr || subjects < 2 || subjects % 2 != 0 || trials < 1) {
    std::fprintf(stderr, "gen_long_csv: cannot write %s, or SUBJECTS not even, or TRIALS < 1\n", argv[3]);
    return 1;
  }
  uint64_t state = 0x2545F4914F6CDD1DULL;
  auto next = [&state]() {  // xorshift64
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  std::string out = "subject,group,condition,block,trial,rt,correct\n";
  for (long s = 1; s <= subjects; ++s) {
    const char* group = s <= subjects / 2 ? "control" : "training";
    for (int c = 1; c <= 4; ++c)
      for (int b = 1; b <= 5; ++b)
        for (long t = 1; t <= trials; ++t) {
          const uint64_t r = next();
          const long rt10 = 3500 + 150 * c + static_cast<long>(r % 2500);
          char line[96];
          const int n = std::snprintf(line, sizeof line, "S%05ld,%s,cond%d,block%d,%ld,%ld.%ld,%d\n", s, group, c, b, t,
                                      rt10 / 10, rt10 % 10, static_cast<int>((r >> 20) % 10 != 0));
          out.append(line, static_cast<size_t>(n));
          if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), f);
            out.clear();
          }
        }
  }
  std::fwrite(out.data(), 1, out.size(), f);
  return std::fclose(f) == 0 ? 0 : 1;
}
