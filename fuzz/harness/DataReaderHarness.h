// Fuzz harness of the data-file reader: the input's first byte chooses one
// of the fixed valid designs below ('0' + its index, taken modulo their
// number); the rest is the data file (comment lines, header, records). A
// capital letter ('A' + index) instead puts the data file behind comment
// lines so that it straddles the end of the reader's first block (see
// FuzzDataReader). The analysis program runs on the two files.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/harness/FuzzAnalysis.h"
#include "fuzz/harness/FuzzCommon.h"

namespace fuzzharness {

// Designs that cover the engine's paths: between and within factors,
// subjects in blocks, transformations before and after translation, group
// codes that merge groups, translation records of both kinds, a split
// within factor, designs without between or without within factors, and
// two designs of many within cells (the engine's sums of squares take
// another way above 4096 additions per subject).
inline constexpr std::array<std::string_view, 12> kFixedDesigns = {
    // 0: MIXED
    R"(* Spatial cueing: younger and older adults
* Between: AGE (1 younger, 2 older), 8 subjects each, in blocks
* Within: VALIDITY (1 valid, 2 neutral, 3 invalid cue) by FIELD (1 left, 2 right)
* DVs: mean correct RT in ms; errors out of 40 trials; confidence in percent
D
1
AGE 2
ByGroup: 8
2
VALIDITY 3
FIELD 2
DVs
RT
ERRORS SQRT(X+.5)
CONF ARCSIN(PC)
-
)",
    // 1: PRIMING
    R"(* Semantic priming at three prime-target intervals (SOA 100, 300, 700 ms)
* in monolingual and bilingual readers. The data hold RT and errors after
* related and after unrelated primes; the analysis takes the priming
* effects: unrelated minus related, for RT and for errors.
Priming effects by SOA and language group
F
F
T
-
-
-
-
10
2
RT_PRIMING
ERR_PRIMING
2
1
LANGUAGE
SOA
2
3
N
N
Y
N
1
SOA
3
2
2
2
2
1
1
-1
2
4
1
3
-1
N
N
)",
    // 2: RECALL
    R"(* Forgetting curve: words recalled out of 30 after four delays,
* free recall and cued recall; every subject serves in all eight cells
D
0
ByGroup: 0
2
DELAY 4
CUE 2
DVs
WORDS
-
)",
    // 3: PUBBET
    R"(* Teaching method by class level
D
2
METHOD 3
LEVEL 2
ByGroup: 0
0
DVs
SCORE
-
)",
    // 4: PUBTR
    R"(* Log RT and square-root error counts
D
1
GROUP 2
ByGroup: 0
1
COND 3
DVs
RT LNX 
NERR SQRTX
-
)",
    // 5: merged_groups
    R"(* Codes 1 1 2 merge data groups 1 and 2 into group 1
D
1
G 3 1 1 2
ByGroup: 0
1
TRIAL 2
DVs
RT
-
)",
    // 6: design_short_layout_records
    R"(* every table of the short form
Title of the short form
T
T
T
-
-
-
-
4
2
RT difference
ERRORS
2
1
GROUP
TRIAL
2
3
Y
1
0
Y
2
1
Y
N
1
LINE
3
K
2
1
2
3
1
1
1
1
2
1
2
3
1
1
-1
Y
0
-5
)",
    // 7: design_full_anova_definition
    R"(D
1
GROUP 3
subjects interleaved
1
TRIAL 6
DV
SCORE
-
1
GROUP 3
2
BLOCK 2
TRIAL 3
)",
    // 8: two_groups
    R"(* Two groups, one within factor
D
1
G 2
ByGroup: 0
1
TRIAL 2
DVs
RT
-
)",
    // 9: PUBMIX
    R"(* Two groups, three conditions, two blocks
D
1
GROUP 2
ByGroup: 0
2
COND 3
BLOCK 2
DVs
RT
ACC
-
)",
    // 10: seven two-level within factors, two groups
    R"(* 128 within cells
D
1
GROUP 2
ByGroup: 0
7
A 2
B 2
C 2
D 2
E 2
F 2
G 2
DVs
Y
-
)",
    // 11: five three-level within factors, two DVs, no groups
    R"(* 243 within cells, two DVs
D
0
ByGroup: 0
5
P 3
Q 3
R 3
S 3
T 3
DVs
Y1
Y2 LNX
-
)",
};

// The data file's reader takes the file in blocks of this size; inputs that
// ask for it are moved to straddle the first block's end.
inline constexpr size_t kReaderBlock = 65536;

// Comment lines of `length` bytes in all (at least 2).
inline std::string CommentPadding(size_t length) {
  std::string pad;
  while (length > 0) {
    const size_t line = std::min<size_t>(length, 100);
    if (line >= 2) {
      pad.append(line - 1, '*');
      pad += '\n';
    } else {
      pad.back() = '*';
      pad += '\n';
    }
    length -= line;
  }
  return pad;
}

inline int FuzzDataReader(const uint8_t* data, size_t size) {
  Scratch().Clear();
  std::string_view input = AsText(data, size);
  size_t choice = 0;
  std::string file;
  if (!input.empty()) {
    const unsigned char c = static_cast<unsigned char>(input[0]);
    input.remove_prefix(1);
    if (c >= 'A' && c <= 'Z') {
      // A letter: the design 'A' + index, and the next byte d puts the rest
      // of the input at d + 1 bytes before the end of the reader's first
      // block, behind comment lines.
      choice = static_cast<size_t>(c - 'A') % kFixedDesigns.size();
      const size_t back = input.empty() ? 1 : static_cast<unsigned char>(input[0]) + 1;
      if (!input.empty()) input.remove_prefix(1);
      file = CommentPadding(kReaderBlock - back);
    } else {
      choice = static_cast<unsigned char>(c - '0') % kFixedDesigns.size();
    }
  }
  file.append(input);
  RunQuietly("QuorvB", [&] { RunAnalysisProgram(file, kFixedDesigns[choice]); });
  return 0;
}

}  // namespace fuzzharness
