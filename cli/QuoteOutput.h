// A quote as a shop sends it: a table of one row per job with its figures, a totals row, and the
// outputs made of it: CSV (with the locale's decimal separator), an XLSX workbook and a
// self-contained HTML page with a picture of each job.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct QuoteColumn {
  std::string key;    // "length", the CSV and workbook header with the unit
  std::string label;  // "Length", the page's header
  std::string unit;   // "mm", "mm2", "m", "m2", "inch", "inch2"; empty for counts and money
  bool total = true;  // summed in the totals row
  int decimals = -1;  // digits the page shows (-1: all)
  // The CSV and workbook header: "length_mm".
  std::string Header() const { return unit.empty() ? key : key + "_" + unit; }
  // The page's header: "Length (mm²)".
  std::string Label() const;
};

struct QuoteCell {
  std::optional<double> number;  // a figure, or
  std::string text;              // a text (file names, errors); empty with no number: an empty cell
};

struct QuoteTable {
  std::vector<QuoteColumn> columns;  // the first is the file
  std::vector<std::vector<QuoteCell>> rows;
  std::vector<std::string> pictures;  // each row's picture as a data URI (the HTML page), or empty
  std::string title = "Quote";
  std::string totalsNote;  // said in the totals row's last column (which rows the totals leave out)

  // The totals row: "TOTAL" in the first column, the sums of the summed columns over the rows
  // that have the figure, the note in the last column.
  std::vector<QuoteCell> Totals() const;
};

// A text cell that a spreadsheet would take for a formula (it begins with =, +, -, @, a tab or a
// carriage return) gets a leading apostrophe, as spreadsheets' own exports write such text.
std::string NeutraliseFormula(const std::string& text);

// A figure in the shortest form that reads back the same, with the decimal separator.
std::string QuoteNumber(double v, char decimal);

// CSV with CR LF line ends: "," between cells, or ";" when the decimal separator is ",", as
// spreadsheets in those locales read it; the header row, the rows, the totals row.
std::string QuoteCsv(const QuoteTable& table, char decimal);

// The page: one self-contained HTML file (styles and pictures inline, nothing fetched).
std::string QuoteHtml(const QuoteTable& table, char decimal);

// The workbook's bytes: numbers as numbers, the header row with the units, the totals row in bold.
// Empty with `why` set when the workbook cannot be made.
std::string QuoteXlsx(const QuoteTable& table, std::string& why);

}  // namespace cli
