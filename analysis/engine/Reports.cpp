/*
 * Builds the lines of the engine's two error-file reports from the mismatch reason or from the
 * range value formatted by FormatFloat, and passes them to ReportToErrorFile.
 */
#include "analysis/engine/Reports.h"

#include "support/Fields.h"
#include "support/Stop.h"

void ReportDesignMismatch(const std::string& reason) {
  ReportToErrorFile({"FATAL ERROR DETECTED in ANOVA DESIGN", "ANOVA Design and (Translated) Data File",
                     " do not match with respect to " + reason + "."});
}

void ReportRangeError(std::string_view label, long double value) {
  ReportToErrorFile({"Warning! range error in " + std::string(label) + " transformation.",
                     "     Input value = " + FormatFloat(value)});
}
