// The field kinds of the output files, as tables of value -> exact text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/Fields.h"
#include "support/StoredReal.h"

namespace {

struct IntCase {
  long long value;
  int width;
  const char* text;
};

TEST(Fields, IntegerField) {
  const IntCase cases[] = {
      {0, 0, "0"},         {7, 0, "7"},          {-5, 4, "  -5"},
      {1, 4, "   1"},      {12345, 4, "12345"},  // a df too wide widens its field
      {-32768, 0, "-32768"}, {100000, 5, "100000"}, {10, -3, "10"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatInt(c.value, c.width), c.text) << c.value << " width " << c.width;
}

struct FixedCase {
  long double value;
  int width;
  int decimals;
  const char* text;
};

TEST(Fields, FixedFieldRoundsHalvesAwayFromZeroOnTheExactValue) {
  const FixedCase cases[] = {
      // exact binary halves go away from zero (printf would go to even)
      {0.0625L, 0, 3, "0.063"},
      {2.5L, 0, 0, "3"},
      {-2.5L, 0, 0, "-3"},
      {0.5L, 0, 0, "1"},
      {0.125L, 0, 2, "0.13"},
      {-0.125L, 0, 2, "-0.13"},
      {1.0009765625L, 0, 9, "1.000976563"},  // 1 + 2^-10, a tie at 9 decimals
      // a hair below the half stays down
      {0.0625L - 0x1p-60L, 0, 3, "0.062"},
      {2.5L - 0x1p-61L, 0, 0, "2"},
      // the decimal value 0.0005 is not a binary tie: its double lies above
      {static_cast<long double>(0.0005), 0, 3, "0.001"},
      // at least one integer digit; no point with 0 decimals
      {0.5L, 0, 3, "0.500"},
      {0.0L, 0, 0, "0"},
      {123.0L, 0, 0, "123"},
      // right-aligned, and widened (never cut) when the value needs more
      {0.0L, 7, 3, "  0.000"},
      {1.0L, 7, 3, "  1.000"},
      {123456789.5L, 12, 1, " 123456789.5"},
      {1234567890.25L, 12, 1, "1234567890.3"},
      {12345678901.5L, 12, 1, "12345678901.5"},
      {9.9996L, 0, 3, "10.000"},  // the carry adds an integer digit
      {-999.96L, 8, 1, " -1000.0"},
      // signs: a negative zero is zero; a value below zero keeps its sign
      {-0.0L, 0, 2, "0.00"},
      {-0.0L, 6, 0, "     0"},
      {-0.0001L, 0, 3, "-0.000"},
      {-1.0L, 7, 5, "-1.00000"},
      // large magnitudes are written in full
      {0x1p100L, 0, 1, "1267650600228229401496703205376.0"},
      {-0x1p110L, 0, 2, "-1298074214633706907132624082305024.00"},
      // more decimals than the means tables use
      {0.000244140625L, 0, 11, "0.00024414063"},  // 2^-12, a tie at 11 decimals
      {1.0L / 3.0L, 12, 9, " 0.333333333"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.text)
        << static_cast<double>(c.value) << " width " << c.width << " decimals " << c.decimals;
}

TEST(Fields, FixedFieldOfStoredReals) {
  // A stored real is written from its exact value: 0.1 held in 40 bits is a
  // little above 0.1, 1/3 a little below.
  EXPECT_EQ(FormatFixed(StoredReal(0.1L), 0, 5), "0.10000");
  EXPECT_EQ(FormatFixed(StoredReal(1.0L / 3.0L), 0, 5), "0.33333");
  EXPECT_EQ(FormatFixed(StoredReal(2.0L / 3.0L), 9, 5), "  0.66667");
  EXPECT_EQ(FormatFixed(StoredReal(0.0625L), 7, 3), "  0.063");
}

// An independent oracle for the fixed field without width: the exact
// decimal expansion (printf with more decimals than the binary value has)
// rounded half away from zero by hand.
std::string FixedOracle(long double x, int decimals) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, "%.400Lf", std::fabs(x));
  std::string s(buf);
  size_t dot = s.find('.');
  std::string digits = s.substr(0, dot) + s.substr(dot + 1, static_cast<size_t>(decimals));
  if (s[dot + 1 + static_cast<size_t>(decimals)] >= '5') {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[i - 1];
  }
  size_t intLen = digits.size() - static_cast<size_t>(decimals);
  std::string out = x < 0 ? "-" : "";
  out += digits.substr(0, intLen);
  if (decimals > 0) out += "." + digits.substr(intLen);
  return out;
}

TEST(Fields, FixedFieldAgreesWithTheExactExpansion) {
  std::mt19937_64 rng(20240613);
  for (int i = 0; i < 60000; ++i) {
    const int decimals = static_cast<int>(rng() % (i % 2 ? 10 : 23));
    long double x;
    switch (i % 4) {
      case 0:
        // an exact tie at `decimals`: an odd number over 2^(decimals + 1)
        x = std::ldexp(static_cast<long double>((rng() % 2000001) * 2 + 1), -(decimals + 1));
        break;
      case 1:
        // a 40-bit significand at a random scale, as the stored reals hold
        x = std::ldexp(static_cast<long double>(rng() >> 24), static_cast<int>(rng() % 120) - 90);
        break;
      case 2:
        // a full 64-bit significand from tiny to beyond 2^128 after scaling
        x = std::ldexp(static_cast<long double>(rng() | (1ULL << 63)), static_cast<int>(rng() % 200) - 190);
        break;
      default:
        // a small integer plus a few binary fractions: ties and near ties
        x = static_cast<long double>(rng() % 100000) + std::ldexp(static_cast<long double>(rng() % 64), -6) +
            (rng() % 2 ? 0x1p-62L : 0.0L);
        break;
    }
    if (rng() % 2) x = -x;
    ASSERT_EQ(FormatFixed(x, 0, decimals), FixedOracle(x, decimals)) << static_cast<double>(x) << " " << decimals;
  }
}

TEST(Fields, AFixedSeriesIsItsFieldsOneAfterAnother) {
  // Values the series makes in place and values it leaves to the general
  // path: too wide for the field, beyond a double's exact product, NaN,
  // infinities, signs and zeros.
  const double special[] = {0.0,   -0.0,     -0.0001, 2.5,     -2.5,          0.0625,      123456789.5, 1e30, -1e-30,
                            1e300, 0x1p-1074, NAN,    INFINITY, -INFINITY, 9.9996, 1.0 / 3, 4503599627370495.0};
  std::mt19937_64 rng(5);
  for (int round = 0; round < 3000; ++round) {
    std::vector<double> values;
    const size_t count = rng() % 9;
    for (size_t i = 0; i < count; ++i) {
      if (rng() % 3 == 0) {
        values.push_back(special[rng() % (sizeof special / sizeof special[0])]);
      } else {
        const double x = std::ldexp(static_cast<double>(rng() >> 24), static_cast<int>(rng() % 60) - 70);
        values.push_back(static_cast<double>(StoredReal(rng() % 2 ? -x : x).Raw()));
      }
    }
    const int lead = static_cast<int>(rng() % 3);
    const int width = static_cast<int>(rng() % 14) - 1;
    const int decimals = static_cast<int>(rng() % 26) - 1;
    std::string want = "x";
    for (double v : values) {
      want.append(static_cast<size_t>(lead), ' ');
      AppendFixed(want, v, width, decimals);
    }
    std::string got = "x";
    AppendFixedSeries(got, values.data(), values.size(), lead, width, decimals);
    ASSERT_EQ(got, want) << "round " << round << " lead " << lead << " width " << width << " decimals " << decimals;
  }
}

// The same oracle for the floating field: 15 significant digits of the exact
// expansion, halves away from zero, then the 23-character layout.
std::string FloatOracle(long double x) {
  if (x == 0) return " 0.00000000000000E+0000";
  char buf[256];
  std::snprintf(buf, sizeof buf, "%.90Le", std::fabs(x));
  std::string s(buf);
  const size_t e = s.find('e');
  int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits = s.substr(0, 1) + s.substr(2, 14);
  if (s[16] >= '5') {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits = "1" + digits.substr(0, 14);
      ++exponent;
    } else {
      ++digits[i - 1];
    }
  }
  char ex[16];
  std::snprintf(ex, sizeof ex, "%04d", std::abs(exponent));
  return std::string(x < 0 ? "-" : " ") + digits[0] + "." + digits.substr(1) + "E" + (exponent < 0 ? "-" : "+") + ex;
}

TEST(Fields, FloatingFieldAgreesWithTheExactExpansion) {
  std::mt19937_64 rng(99);
  for (int i = 0; i < 60000; ++i) {
    long double x;
    if (i % 3 == 0) {
      // an exact tie at the 16th significant digit: c * 5^j / 10^j = c / 2^j
      // with c * 5^j a 16-digit number ending in 5 (c odd)
      const int j = 1 + static_cast<int>(rng() % 22);
      long double p5 = 1;
      for (int k = 0; k < j; ++k) p5 *= 5;
      const long double lo = std::ceil(1e15L / p5), hi = std::floor(1e16L / p5);
      long double c = lo + std::floor((hi - lo) * static_cast<long double>(rng() >> 11) * 0x1p-53L);
      if (std::fmod(c, 2.0L) == 0) c += c + 1 <= hi ? 1 : -1;
      x = std::ldexp(c, -j);
    } else {
      // a 40- or 64-bit significand from 2^-140 to 2^135
      const uint64_t m = (i % 3 == 1) ? (rng() >> 24) | (1ULL << 39) : rng() | (1ULL << 63);
      x = std::ldexp(static_cast<long double>(m), static_cast<int>(rng() % 275) - 140 - (i % 3 == 1 ? 39 : 63));
    }
    if (rng() % 2) x = -x;
    ASSERT_EQ(FormatFloat(x), FloatOracle(x)) << static_cast<double>(x);
  }
}

struct FloatCase {
  long double value;
  const char* text;
};

TEST(Fields, FloatingFieldOf23Characters) {
  const FloatCase cases[] = {
      {1234.5L, " 1.23450000000000E+0003"},
      {-1.0L, "-1.00000000000000E+0000"},
      {0.0L, " 0.00000000000000E+0000"},
      {-0.0L, " 0.00000000000000E+0000"},
      {0.5L, " 5.00000000000000E-0001"},
      {10.0L, " 1.00000000000000E+0001"},
      {6.0L, " 6.00000000000000E+0000"},
      // 16 significant digits with an exact 5 last: away from zero
      {1000000000000005.0L, " 1.00000000000001E+0015"},
      {-1000000000000005.0L, "-1.00000000000001E+0015"},
      {1000000000000004.0L, " 1.00000000000000E+0015"},
      // the carry runs into the exponent
      {9999999999999995.0L, " 1.00000000000000E+0016"},
      {999999999999999.5L, " 1.00000000000000E+0015"},
      {0.0999999999999999995L, " 1.00000000000000E-0001"},
      {999999999999999.4L, " 9.99999999999999E+0014"},
      // exact ties of the 16th digit in the common range, and small values
      {123456789012345.5L, " 1.23456789012346E+0014"},
      {12345678901234.25L, " 1.23456789012343E+0013"},
      {0.000244140625L, " 2.44140625000000E-0004"},
      {1e-13L, " 1.00000000000000E-0013"},
      {-0.1L, "-1.00000000000000E-0001"},
      // the ends of the stored range
      {0x1p-128L, " 2.93873587705572E-0039"},
      {0x1p126L, " 8.50705917302346E+0037"},
      {-0x1p126L, "-8.50705917302346E+0037"},
  };
  for (const auto& c : cases) {
    std::string s = FormatFloat(c.value);
    EXPECT_EQ(s, c.text) << static_cast<double>(c.value);
    EXPECT_EQ(s.size(), 23u);
  }
}

TEST(Fields, TextAndCharacterFields) {
  const auto text = [](std::string_view t, int width) {
    std::string s;
    AppendText(s, t, width);
    return s;
  };
  const auto character = [](char c, int width) {
    std::string s;
    AppendChar(s, c, width);
    return s;
  };
  EXPECT_EQ(text("RT", 8), "      RT");
  EXPECT_EQ(text("Reaction tim", 8), "Reaction tim");  // widens
  EXPECT_EQ(text("", 3), "   ");
  EXPECT_EQ(text("x", 0), "x");
  EXPECT_EQ(character(' ', 3), "   ");
  EXPECT_EQ(character('x', 4), "   x");
  EXPECT_EQ(character('x', 1), "x");
  EXPECT_EQ(character('x', 0), "x");
  EXPECT_EQ(character('x', -6), "x");
}

TEST(Fields, AppendingFormsBuildOneLine) {
  std::string line = "Mean        ";
  AppendInt(line, 1, 4);
  AppendFixed(line, 2468.25L, 12, 1);  // a tie at 1 decimal
  EXPECT_EQ(line, "Mean           1      2468.3");
}

}  // namespace
