// Reading a CSV file as spreadsheets and experiment software write it, through
// libcsv: quoted fields with embedded delimiters, doubled quotes and line
// ends; comma, semicolon or tab as the delimiter; an optional UTF-8 byte-order
// mark; LF or CR LF line ends. Empty lines are passed over (but counted).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

// Called for each record: its fields (valid during the call only) and its
// row number as a spreadsheet shows it: the header is row 1, a blank line is
// a row, and a quoted field with line ends in it stays in one row.
using CsvRecordFn = std::function<void(std::span<const std::string_view> fields, long row)>;

// Reads the file `path` record by record. `delimiter` is ',', ';' or '\t', or
// 0 to detect it from the header line: of the three, the one that occurs
// most often outside quotes (a comma when none occurs). Unquoted fields lose
// their leading and trailing blanks. With `progress` set and the file taking
// longer than about a second, the bytes read so far are shown on standard
// error. A file that cannot be opened or read throws a file error (exit 2);
// an exception thrown by `onRecord` ends the reading and passes through.
// Returns the delimiter used.
char ReadCsv(const std::string& path, char delimiter, bool progress, const CsvRecordFn& onRecord);

// The delimiter detected from the first line of `head` (see ReadCsv).
char DetectDelimiter(std::string_view head);
