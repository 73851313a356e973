#include "workflow/CsvReader.h"

#include <csv.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "workflow/WorkflowError.h"

namespace {

constexpr size_t kChunk = 1 << 20;

// Blanks are trimmed around unquoted fields; a tab only when it is not the
// delimiter (libcsv's own test, blank or tab, serves the other delimiters).
int IsBlankOnly(unsigned char c) { return c == ' ' ? 1 : 0; }

// The state shared with libcsv's callbacks. libcsv is C: an exception must
// not pass through it, so the first one is kept and the rest of the input is
// passed over until it is thrown again after the parse.
struct Collector {
  const CsvRecordFn* onRecord = nullptr;
  std::string text;          // the fields of the current record, end to end
  std::vector<size_t> ends;  // where each field ends in `text`
  std::vector<std::string_view> fields;
  long row = 0;
  int lastTerm = 0;  // the character that ended the last record
  std::exception_ptr failure;
};

void OnField(void* s, size_t len, void* data) {
  auto* c = static_cast<Collector*>(data);
  if (c->failure) return;
  if (len > 0) c->text.append(static_cast<const char*>(s), len);
  c->ends.push_back(c->text.size());
}

// libcsv reports every unquoted line end (CSV_REPALL_NL), so that rows are
// numbered as a spreadsheet numbers them, blank lines included: a record
// without fields is a blank line, unless it is the LF of a CR LF.
void OnRecordEnd(int term, void* data) {
  auto* c = static_cast<Collector*>(data);
  const int previous = c->lastTerm;
  c->lastTerm = term;
  if (c->failure) return;
  if (c->ends.empty()) {
    if (!(term == '\n' && previous == '\r')) ++c->row;
    return;
  }
  ++c->row;
  c->fields.clear();
  size_t begin = 0;
  for (size_t end : c->ends) {
    c->fields.emplace_back(c->text.data() + begin, end - begin);
    begin = end;
  }
  try {
    (*c->onRecord)(std::span<const std::string_view>(c->fields), c->row);
  } catch (...) {
    c->failure = std::current_exception();
  }
  c->text.clear();
  c->ends.clear();
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

char DetectDelimiter(std::string_view head) {
  long commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char ch : head) {
    if (ch == '"') quoted = !quoted;
    if (quoted) continue;
    if (ch == '\n' || ch == '\r') break;
    commas += ch == ',';
    semicolons += ch == ';';
    tabs += ch == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

char ReadCsv(const std::string& path, char delimiter, bool progress, const CsvRecordFn& onRecord) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) FileError(path + ": cannot open the file for reading");
  long long total = -1;
  if (progress && std::fseek(file.get(), 0, SEEK_END) == 0) {
    total = std::ftell(file.get());
    std::rewind(file.get());
  }

  csv_parser parser;
  if (csv_init(&parser, CSV_REPALL_NL) != 0) FileError(path + ": out of memory");
  std::unique_ptr<csv_parser, void (*)(csv_parser*)> owner(&parser, csv_free);

  Collector c;
  c.onRecord = &onRecord;
  std::vector<char> buf(kChunk);
  bool first = true;
  long long done = 0;
  const auto start = std::chrono::steady_clock::now();
  auto lastShown = start;
  bool shown = false;
  for (;;) {
    size_t n = std::fread(buf.data(), 1, buf.size(), file.get());
    if (n == 0) {
      if (std::ferror(file.get())) FileError(path + ": read error");
      break;
    }
    const char* p = buf.data();
    if (first) {
      first = false;
      if (n >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
          static_cast<unsigned char>(p[2]) == 0xBF) {
        p += 3;
        n -= 3;
      }
      if (delimiter == 0) delimiter = DetectDelimiter(std::string_view(p, n));
      csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
      if (delimiter == '\t') csv_set_space_func(&parser, IsBlankOnly);
    }
    if (csv_parse(&parser, p, n, OnField, OnRecordEnd, &c) != n)
      FileError(path + ": " + csv_strerror(csv_error(&parser)));
    if (c.failure) std::rethrow_exception(c.failure);
    done += static_cast<long long>(n);
    if (progress) {
      const auto now = std::chrono::steady_clock::now();
      if (now - start > std::chrono::seconds(1) && now - lastShown > std::chrono::milliseconds(250)) {
        lastShown = now;
        shown = true;
        if (total > 0)
          std::fprintf(stderr, "\rquorv import: %lld of %lld MB read", done / 1000000, total / 1000000);
        else
          std::fprintf(stderr, "\rquorv import: %lld MB read", done / 1000000);
        std::fflush(stderr);
      }
    }
  }
  csv_fini(&parser, OnField, OnRecordEnd, &c);
  if (shown) std::fprintf(stderr, "\r%60s\r", "");
  if (c.failure) std::rethrow_exception(c.failure);
  if (delimiter == 0) delimiter = ',';
  return delimiter;
}
