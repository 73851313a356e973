// The text reader and its number conversion. One rule, a number is read as
// the C library's strtold reads it (correctly rounded to the long double),
// within the reader's syntax, is carried out in three tiers; the first that
// takes a token decides it:
//
// - ScanReal, eight characters at a time: up to 7 digits, a point and 1 to
//   7 digits, no exponent, with 17 characters readable ahead (the usual
//   scores of a data file);
// - ScanReal, digit by digit: up to 19 significant digits and a value
//   m * 10^q with |q| <= 27;
// - ConvertBySystem (strtold itself): every other well-formed token.
//
// Each tier is proven against strtold as the oracle in
// tests/support/TextReaderTest.cpp: ParseReal.AgreesWithTheLibraryOnCraftedTokens
// (tokens made for each tier and their edges), ParseReal.AgreesWithThe-
// LibraryOnRandomTokens and ParseReal.ReaderAgreesWithTheLibraryOnRandomText
// (the reader over random text). Where the token stands is
// a second choice: TextReader::ReadReal converts it straight from the buffer
// when it ends there, and otherwise takes the whole token first (across a
// chunk's edge) and converts it with ParseReal (TextReader.FileReadAcross-
// BufferBoundaries, NumbersAndLineEndsAtTheBufferEdge).
#include "support/TextReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/Platform.h"
#include "support/StoredReal.h"
#include "support/Stop.h"

namespace {
constexpr size_t kChunk = 1 << 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal or "$" hexadecimal integer within [lo, hi].
bool ParseInteger(std::string_view t, long long lo, long long hi, long long& out) {
  if (t.empty()) return false;
  size_t i = 0;
  if (t[0] == '$') {
    if (t.size() == 1) return false;
    long long v = 0;
    for (i = 1; i < t.size(); ++i) {
      int h = HexValue(t[i]);
      if (h < 0) return false;
      v = v * 16 + h;
      if (v > hi) return false;
    }
    out = v;
    return true;
  }
  bool neg = false;
  if (t[0] == '+' || t[0] == '-') {
    neg = t[0] == '-';
    i = 1;
  }
  if (i == t.size()) return false;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (!IsDigit(t[i])) return false;
    v = v * 10 + (t[i] - '0');
    if (v > hi + 1) return false;
  }
  if (neg) v = -v;
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}
}  // namespace

bool ParseInt16(std::string_view text, int& value) {
  long long v;
  if (!ParseInteger(text, -32768, 32767, v)) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseLong(std::string_view text, long& value) {
  long long v;
  if (!ParseInteger(text, -2147483648LL, 2147483647LL, v)) return false;
  value = static_cast<long>(v);
  return true;
}

namespace {

// Powers of ten that a long double holds exactly: 10^k = 2^k * 5^k, and 5^27
// still fits in the 64-bit significand (5^28 does not).
constexpr int kMaxExactPow10 = 27;
constexpr long double kExactPow10[kMaxExactPow10 + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// The conversion of a token already known to be a well-formed decimal
// number, correctly rounded to the long double (the C library's).
long double ConvertBySystem(std::string_view t) {
  char small[128];
  std::string big;
  const char* s;
  if (t.size() < sizeof small) {
    std::memcpy(small, t.data(), t.size());
    small[t.size()] = '\0';
    s = small;
  } else {
    big.assign(t);
    s = big.c_str();
  }
  return std::strtold(s, nullptr);
}

// Eight characters as one little-endian word, each less the code of "0":
// a digit's byte then holds its value 0..9.
uint64_t Load8Digits(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w ^ 0x3030303030303030ULL;  // equal to subtracting "0" for digits
}

// How many of the eight bytes, from the first, are digits (0..8): a byte is
// one when it is below 10 (the additions cannot carry between bytes).
int LeadingDigits(uint64_t x) {
  const uint64_t big = (((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7676767676767676ULL) | x) & 0x8080808080808080ULL;
  return big == 0 ? 8 : __builtin_ctzll(big) >> 3;
}

// The value of the first n (1..8) digits: moved to the top of the word
// (zeros, as leading digits, fill the rest), then combined pairwise.
uint64_t DigitsValue(uint64_t x, int n) {
  uint64_t v = x << (8 * (8 - n));
  v = v * 10 + (v >> 8);
  return (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
          (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
         32;
}

constexpr uint64_t kSmallPow10[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// Reads a number of the reader's real syntax at the start of [p, end):
//   [sign] (digits [. digits] | . digits) [(E|e) [sign] digits]
// and returns the position after it, or nullptr when the characters there
// do not begin such a number (also for a magnitude above the stored range).
// Whether the number ends there is the caller's question.
//
// The significant digits are gathered into a 64-bit integer m (at most 19
// digits, so m < 10^19 < 2^64) with a decimal exponent q, so that the value
// is m * 10^q. When |q| <= 27 both m and 10^|q| are exact long doubles, and
// one multiplication or division of exact operands is correctly rounded: it
// gives the very value of the C library's conversion. Everything else (a
// nonzero digit beyond the 19th, a larger exponent) goes to that conversion.
const char* ScanReal(const char* p, const char* const end, long double& value) {
  bool neg = false;
  if (p < end && (*p == '+' || *p == '-')) {
    neg = *p == '-';
    ++p;
  }
  // The data files' usual scores, at most 7 digits before and 7 after the
  // point and no exponent, with 17 characters to read ahead: digits found
  // and converted eight at a time, m / 10^f in one exact division. Any other
  // form goes the digit-by-digit way below, from the start.
  if (end - p >= 17) {
    const uint64_t x = Load8Digits(p);
    const int n = LeadingDigits(x);
    if (n < 8) {
      const uint64_t whole = n > 0 ? DigitsValue(x, n) : 0;
      const char* q = p + n;
      if (*q == '.') {
        const uint64_t y = Load8Digits(q + 1);
        const int f = LeadingDigits(y);
        q += 1 + f;
        if (f > 0 && f < 8 && *q != 'e' && *q != 'E') {
          const uint64_t m = whole * kSmallPow10[f] + DigitsValue(y, f);
          const long double v = m == 0 ? 0.0L : static_cast<long double>(m) / kExactPow10[f];
          value = neg && m != 0 ? -v : v;
          return q;
        }
      } else if (n > 0 && *q != 'e' && *q != 'E') {
        value = neg && whole != 0 ? -static_cast<long double>(whole) : static_cast<long double>(whole);
        return q;
      }
    }
  }
  const char* const unsignedStart = p;
  uint64_t m = 0;
  int digits = 0;       // significant digits in m
  long long scale = 0;  // the power of ten of m's last digit
  bool exact = true;    // false once a nonzero digit did not fit into m
  while (p < end && *p == '0') ++p;  // leading zeros
  for (; p < end && IsDigit(*p); ++p) {
    const unsigned d = static_cast<unsigned>(*p - '0');
    if (digits < 19) {
      m = m * 10 + d;
      ++digits;
    } else {
      ++scale;  // a digit beyond the 19th counts in the exponent
      if (d != 0) exact = false;
    }
  }
  const bool hasInt = p != unsignedStart;
  if (p < end && *p == '.') {
    ++p;
    const char* const fracStart = p;
    if (m == 0)
      for (; p < end && *p == '0'; ++p) --scale;  // zeros ahead of the first significant digit
    for (; p < end && IsDigit(*p); ++p) {
      const unsigned d = static_cast<unsigned>(*p - '0');
      if (digits < 19) {
        m = m * 10 + d;
        ++digits;
        --scale;
      } else if (d != 0) {
        exact = false;
      }
    }
    if (p == fracStart) return nullptr;  // a point needs digits after it
  } else if (!hasInt) {
    return nullptr;
  }
  long long exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool expNeg = false;
    if (p < end && (*p == '+' || *p == '-')) {
      expNeg = *p == '-';
      ++p;
    }
    const char* const expStart = p;
    for (; p < end && IsDigit(*p); ++p) {
      if (exponent < 100000)
        exponent = exponent * 10 + (*p - '0');
      else
        exact = false;  // far beyond any range: the library decides
    }
    if (p == expStart) return nullptr;
    if (expNeg) exponent = -exponent;
  }

  long double v;
  const long long q = scale + exponent;
  if (m == 0) {
    v = 0;
  } else if (exact && q >= -kMaxExactPow10 && q <= kMaxExactPow10) {
    const long double mant = static_cast<long double>(m);
    v = q >= 0 ? mant * kExactPow10[q] : mant / kExactPow10[-q];
  } else {
    v = ConvertBySystem(std::string_view(unsignedStart, static_cast<size_t>(p - unsignedStart)));
  }
  // Values that would round to 2^127 or beyond in the stored format are out
  // of range; values below its smallest magnitude read as zero.
  if (!(v < kStoredLimit - 0x1p86L)) return nullptr;
  if (v < kStoredMin) v = 0;
  value = neg && v != 0 ? -v : v;
  return p;
}

}  // namespace

bool ParseReal(std::string_view t, long double& value) {
  const char* const end = t.data() + t.size();
  long double v;
  const char* const stop = ScanReal(t.data(), end, v);
  if (stop == nullptr || stop != end) return false;
  value = v;
  return true;
}

TextReader TextReader::Open(const std::string& path, std::string shownName) {
  int err = 0;
  platform::Kind kind = platform::Kind::kFile;
  int fd = platform::OpenRegularForReading(path, err, kind);
  // A folder, a device or a pipe is no text file: reading /dev/zero or a
  // pipe would never end.
  if (fd < 0 && err == 0)
    RuntimeError(kAccessDenied, shownName + ": access denied: " + platform::KindName(kind) + ", not a file");
  if (fd < 0) {
    // A name whose folder does not exist is a path not found, not a file.
    size_t slash = path.rfind('/');
    int dirErr = 0;
    if (err == ENOENT && slash != std::string::npos && slash > 0 &&
        platform::TargetKindAt(path.substr(0, slash), dirErr) == platform::Kind::kMissing)
      err = ENOTDIR;
    OpenError(shownName, err);
  }
  TextReader r;
  r.fd_ = fd;
  r.fileDone_ = false;
  r.name_ = std::move(shownName);
  r.buf_.reserve(kChunk * 2);
  r.Fill(3);
  if (r.len_ >= 3 && static_cast<unsigned char>(r.buf_[0]) == 0xEF &&
      static_cast<unsigned char>(r.buf_[1]) == 0xBB && static_cast<unsigned char>(r.buf_[2]) == 0xBF)
    r.pos_ = 3;
  return r;
}

TextReader TextReader::FromString(std::string text, std::string shownName) {
  TextReader r;
  r.name_ = std::move(shownName);
  size_t cut = text.find('\x1a');
  if (cut != std::string::npos) text.resize(cut);
  r.buf_ = std::move(text);
  r.len_ = r.buf_.size();
  r.fileDone_ = true;
  if (r.len_ >= 3 && r.buf_.compare(0, 3, "\xEF\xBB\xBF") == 0) r.pos_ = 3;
  return r;
}

TextReader::TextReader(TextReader&& o) noexcept { *this = std::move(o); }

TextReader& TextReader::operator=(TextReader&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
    buf_ = std::move(o.buf_);
    pos_ = o.pos_;
    len_ = o.len_;
    fileDone_ = o.fileDone_;
    hitEofChar_ = o.hitEofChar_;
    line_ = o.line_;
    missing_ = o.missing_;
    name_ = std::move(o.name_);
  }
  return *this;
}

TextReader::~TextReader() {
  if (fd_ >= 0) ::close(fd_);
}

void TextReader::Fill(size_t n) {
  if (fileDone_) return;
  if (pos_ > 0) {
    buf_.erase(0, pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  while (len_ < n && !fileDone_) {
    size_t want = std::max(kChunk, n - len_);
    buf_.resize(len_ + want);
    ssize_t got;
    do {
      got = ::read(fd_, buf_.data() + len_, want);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      buf_.resize(len_);
      RuntimeError(kReadError, name_ + ": read error");
    }
    if (got == 0) {
      fileDone_ = true;
      break;
    }
    const void* eofMark = std::memchr(buf_.data() + len_, 26, static_cast<size_t>(got));
    if (eofMark != nullptr) {
      len_ = static_cast<size_t>(static_cast<const char*>(eofMark) - buf_.data());
      fileDone_ = true;
      hitEofChar_ = true;
    } else {
      len_ += static_cast<size_t>(got);
    }
  }
  buf_.resize(len_);
  if (fileDone_ && fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool TextReader::AtEnd() { return !Avail(1); }

bool TextReader::AtLineEnd() {
  if (!Avail(1)) return false;
  char c = buf_[pos_];
  if (c == '\n') return true;
  if (c != '\r') return false;
  if (!Avail(2)) return true;  // a CR that is the last byte of the file
  return buf_[pos_ + 1] == '\n';
}

void TextReader::PassLineEnd() {
  if (buf_[pos_] == '\r') ++pos_;
  if (Avail(1) && buf_[pos_] == '\n') ++pos_;
  ++line_;
}

int TextReader::ReadChar() {
  if (pos_ < len_) {  // the common case: a character that is no line end
    const char c = buf_[pos_];
    if (c != '\n' && c != '\r') {
      ++pos_;
      return static_cast<unsigned char>(c);
    }
  }
  if (AtEnd()) return kEofChar;
  if (AtLineEnd()) return kLineEnd;
  return static_cast<unsigned char>(buf_[pos_++]);
}

int TextReader::PeekChar() {
  if (AtEnd()) return kEofChar;
  if (AtLineEnd()) return kLineEnd;
  return static_cast<unsigned char>(buf_[pos_]);
}

std::string TextReader::ReadLine() {
  std::string s;
  while (!AtEnd() && !AtLineEnd()) {
    if (s.size() < kMaxLine) s.push_back(buf_[pos_]);
    ++pos_;
  }
  if (!AtEnd()) PassLineEnd();
  return s;
}

void TextReader::SkipLine() {
  // A line ends at the first LF (alone or after a CR; a CR alone is a
  // character of the line). When the buffer holds one, that is all.
  if (pos_ < len_) {
    const void* lf = std::memchr(buf_.data() + pos_, '\n', len_ - pos_);
    if (lf != nullptr) {
      pos_ = static_cast<size_t>(static_cast<const char*>(lf) - buf_.data()) + 1;
      ++line_;
      return;
    }
  }
  while (!AtEnd() && !AtLineEnd()) ++pos_;
  if (!AtEnd()) PassLineEnd();
}

bool TextReader::SeekEof() {
  for (;;) {
    // Blanks, tabs and line ends that lie whole in the buffer are passed
    // here; a CR at the buffer's end and the buffer's end itself take the
    // careful step below, which may read more of the file.
    const char* const data = buf_.data();
    size_t i = pos_;
    while (i < len_) {
      const char c = data[i];
      if (c == ' ' || c == '\t') {
        ++i;
      } else if (c == '\n') {
        ++i;
        ++line_;
      } else if (c == '\r' && i + 1 < len_ && data[i + 1] == '\n') {
        i += 2;
        ++line_;
      } else {
        break;
      }
    }
    pos_ = i;
    if (AtEnd()) return true;
    char c = buf_[pos_];
    if (c == ' ' || c == '\t') {
      ++pos_;
    } else if (AtLineEnd()) {
      PassLineEnd();
    } else {
      return false;
    }
  }
}

bool TextReader::SeekEoln() {
  for (;;) {
    if (AtEnd()) return true;
    char c = buf_[pos_];
    if (c == ' ' || c == '\t') {
      ++pos_;
    } else {
      return AtLineEnd();
    }
  }
}

std::string_view TextReader::NextToken() {
  missing_ = false;
  if (SeekEof()) {
    missing_ = true;
    return {};
  }
  // Fast path: the whole token lies in the buffer and ends before its end.
  size_t start = pos_;
  size_t i = pos_;
  while (i < len_) {
    char c = buf_[i];
    if (c == ' ' || c == '\t' || c == '\n') break;
    if (c == '\r' && (i + 1 >= len_ || buf_[i + 1] == '\n')) break;
    ++i;
  }
  if (i < len_ || fileDone_) {
    if (i + 1 >= len_ && !fileDone_) {
      // a CR at the buffer's end: take the careful path
    } else {
      pos_ = i;
      return std::string_view(buf_.data() + start, i - start);
    }
  }
  token_.clear();
  while (!AtEnd() && !AtLineEnd()) {
    char c = buf_[pos_];
    if (c == ' ' || c == '\t') break;
    // One character beyond the limit is kept, so that a token too long to
    // be a number is one here as well as where it lies whole in the buffer.
    if (token_.size() <= kMaxToken) token_.push_back(c);
    ++pos_;
  }
  return token_;
}

std::string_view TextReader::ReadWord() { return NextToken().substr(0, kMaxToken); }

void TextReader::InvalidNumber(std::string_view text) const {
  std::string shown(text.substr(0, 40));
  if (text.size() > 40) shown += "...";
  RuntimeError(kInvalidNumber,
               name_ + " line " + std::to_string(line_) + ": invalid number \"" + shown + "\"");
}

int TextReader::ReadInt() {
  std::string_view t = NextToken();
  if (missing_) return 0;
  int v;
  if (t.size() > kMaxToken || !ParseInt16(t, v)) InvalidNumber(t);
  return v;
}

long TextReader::ReadLong() {
  std::string_view t = NextToken();
  if (missing_) return 0;
  long v;
  if (t.size() > kMaxToken || !ParseLong(t, v)) InvalidNumber(t);
  return v;
}

long double TextReader::ReadReal() {
  missing_ = false;
  // Blanks and tabs ahead of the number on the same line are passed here;
  // anything else (line ends, the buffer's end) by SeekEof.
  {
    const char* const text = buf_.data();
    while (pos_ < len_ && (text[pos_] == ' ' || text[pos_] == '\t')) ++pos_;
    if ((pos_ >= len_ || text[pos_] == '\n' || text[pos_] == '\r') && SeekEof()) {
      missing_ = true;
      return 0;
    }
  }
  // Fast path: the number is read straight from the buffer when it ends
  // there, at a blank, a tab, a line end or the end of the file.
  const char* const data = buf_.data();  // SeekEof may have read on
  long double v;
  const char* const stop = ScanReal(data + pos_, data + len_, v);
  if (stop != nullptr) {
    const size_t i = static_cast<size_t>(stop - data);
    bool ends;
    if (i < len_) {
      const char c = data[i];
      ends = c == ' ' || c == '\t' || c == '\n' ||
             (c == '\r' && (i + 1 < len_ ? data[i + 1] == '\n' : fileDone_));
    } else {
      ends = fileDone_;
    }
    if (ends && i - pos_ <= kMaxToken) {
      pos_ = i;
      return v;
    }
  }
  // Otherwise the whole token is taken first (reading on where it crosses
  // the buffer's end) and then converted, or reported.
  std::string_view t = NextToken();
  if (t.size() > kMaxToken || !ParseReal(t, v)) InvalidNumber(t);
  return v;
}
