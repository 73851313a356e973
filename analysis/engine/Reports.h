// The engine's fatal reports into the error file. Each writes its lines
// into the error file (".FER"), tells standard error where the reason is and
// stops the run with exit code 1; nothing else is written on the console.
#pragma once

#include <string>
#include <string_view>

// The design does not describe the data file: "FATAL ERROR DETECTED in
// ANOVA DESIGN", "ANOVA Design and (Translated) Data File" and " do not
// match with respect to " + reason + ".".
[[noreturn]] void ReportDesignMismatch(const std::string& reason);

// A score outside the domain of its transformation: "Warning! range error
// in " + label + " transformation." and "     Input value = " with the
// value in the 23-character floating field.
[[noreturn]] void ReportRangeError(std::string_view label, long double value);
