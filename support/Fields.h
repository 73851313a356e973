// The field kinds in which both programs write numbers and texts. Every
// field is right-aligned in its width; a value that needs more characters
// than the width is written in full (the field widens, nothing is cut).
//
// Numbers are rounded half away from zero on their exact binary value
// (0.0625 with 3 decimals is 0.063; 2.5 with 0 decimals is 3). A value below
// zero is written with its "-", also when it rounds to zero (-0.0001 with 3
// decimals is -0.000); a negative zero is written as zero. Nothing depends
// on the locale.
#pragma once

#include <string>
#include <string_view>

// Integer: the digits with "-" for a negative value, width `width` (0: no
// leading blanks).
std::string FormatInt(long long value, int width);
// Fixed: rounded to `decimals` digits after the point (none and no point
// when 0), at least one integer digit.
std::string FormatFixed(long double value, int width, int decimals);
// Floating, 23 characters: a blank or "-", one digit, ".", 14 digits, "E",
// the exponent's sign and 4 exponent digits, e.g. " 1.23450000000000E+0003".
std::string FormatFloat(long double value);

// Appending forms, for writers that build a line in a buffer.
void AppendInt(std::string& out, long long value, int width);
void AppendFixed(std::string& out, long double value, int width, int decimals);
// `count` fixed fields of values[0..count-1], each after `lead` blanks: the
// same text as AppendChar/AppendFixed field by field, made at once (the
// means tables' lines).
void AppendFixedSeries(std::string& out, const double* values, size_t count, int lead, int width, int decimals);
void AppendFloat(std::string& out, long double value);
// Text right-aligned in `width` columns.
void AppendText(std::string& out, std::string_view text, int width);
// Character: width - 1 blanks and the character (the character alone for a
// width of 1 or less).
void AppendChar(std::string& out, char c, int width);
