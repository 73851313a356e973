// Small text and number helpers shared by the readers of the data-file
// header and of the two design-file forms.
#pragma once

#include <string>
#include <string_view>

#include "support/TextReader.h"

// `s` padded with blanks to at least `width` characters (longer stays whole).
std::string PadRight(std::string s, size_t width);
// The text in ASCII upper case (other bytes unchanged).
std::string UpperAscii(std::string_view s);
// The text without trailing blanks.
std::string TrimRight(std::string s);

// An integer field: optional blanks, then an optional sign and decimal
// digits, or "$" and hexadecimal digits, within -32768..32767, with nothing
// after it. False (value unchanged) when the text is not one.
bool StrToInt(std::string_view text, int& value);

// An integer line: the first number in free format (blanks and line ends
// before it skipped), then the rest of its line is passed over. At the end
// of the file it reads 0; a text that is no 16-bit integer stops the run
// with run-time error 106.
int ReadIntegerLine(TextReader& f);

// A design-file error: WriteAndStop (Stop.h): `line` on the console, exit
// code 1.
[[noreturn]] void DesignError(const std::string& line);

// "ERROR: translation code <code> out of range for a dimension of <size>
// levels." and the stop of DesignError.
[[noreturn]] void TranslationCodeOutOfRange(long long code, long long size);

// a * b for counts of cells and groups that are at least 0, held at a ceiling
// far above every table limit so that a product never wraps; a count that
// large stops later at the allocator that would hold it.
inline constexpr long long kCountCeiling = 1LL << 40;
long long CountProduct(long long a, long long b);
