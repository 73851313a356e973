/*
 * Formats the collected P values into the text table, with column widths chosen so that headings,
 * DV names and P cells line up. Headings take 8 characters plus 3 blanks, the width of a P cell.
 * DV names take 8 plus 2, the width of the "      DV: " prefix.
 */
#include "ptable/PTableWriter.h"

namespace {

constexpr int kNameWidth = 8;
constexpr std::string_view kDVHeading = "      DV: ";

// An 8-wide fixed field followed by the 3-character mark: 11 characters.
void WritePCell(TextWriter& f, StoredReal p) {
  f.Fixed(p, 8, 4);
  f.Text(StarText(p));
}

// A heading field over a P cell: the heading ends at the last digit of the
// P values under it.
void WriteHeading(TextWriter& f, const std::string& text) {
  // The 3 blanks stand over the star mark, so the heading's end meets the P's last digit.
  f.Text(text, kNameWidth);
  f.Text("   ");
}

// Ten characters, as long as kDVHeading, so the cells start under the headings.
void WriteDVName(TextWriter& f, const std::string& name) {
  f.Text(name, kNameWidth);
  f.Text("  ");
}

}  // namespace

std::string StarText(StoredReal p) {
  // Each threshold is inclusive: P = 0.05 gives "** " and P = 0.0501 gives "*  ".
  static const StoredReal k001 = 0.01L, k005 = 0.05L, k010 = 0.10L;
  if (p <= k001) return "***";
  if (p <= k005) return "** ";
  if (p <= k010) return "*  ";
  return "   ";
}

void WriteSingleFileTable(TextWriter& f, const CollatorRun& run) {
  const std::vector<DVTable>& tables = run.tables.at(0);
  f.Line("P Table constructed from file " + run.firstFileName + ":");
  f.Ln();
  f.Line("            Sources:");
  f.Text(kDVHeading);
  // The labels come from the first table; every table was read with nTableSources rows, so the
  // 1-based index i fits all of them.
  for (long long i = 1; i <= run.nTableSources; ++i) WriteHeading(f, tables[0].labels[i]);
  f.Ln();
  for (const DVTable& t : tables) {
    WriteDVName(f, t.name);
    for (long long i = 1; i <= run.nTableSources; ++i) WritePCell(f, t.tableP[i]);
    f.Ln();
  }
}

void WriteMultiFileTable(TextWriter& f, const CollatorRun& run) {
  const std::vector<DVTable>& first = run.tables.at(0);
  f.Line("P Table constructed from files " + run.inFileName + ":");
  f.Ln();
  for (long long i = 1; i <= run.nTableSources; ++i) {
    f.Line(first[0].labels[i]);
    f.Text(kDVHeading);
    for (const std::string& name : run.files.names) WriteHeading(f, name);
    f.Ln();
    for (size_t j = 0; j < first.size(); ++j) {
      WriteDVName(f, first[j].name);
      // Table j exists in every file, because each file was read with nTableDVs tables.
      for (const auto& fileTables : run.tables) WritePCell(f, fileTables[j].tableP[i]);
      f.Ln();
    }
  }
}
