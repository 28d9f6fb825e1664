/*
 * Writes one QuoteTable as CSV, as an HTML page or as an Excel workbook, each returned as a string
 * of bytes. All three end with the row from Totals, accept rows shorter than the column list, and
 * look at a cell's number before its text. Text is fitted to the format on the way: quoted for
 * CSV, escaped for HTML, cleaned and cut for the workbook. CSV and workbook texts also pass
 * through NeutraliseFormula. Only the workbook goes through a temporary file, which is read back
 * and removed.
 */
#include "QuoteOutput.h"

#include <stdlib.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Proof.h"
#include "base/Text.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// Text that every reader takes: invalid UTF-8 becomes U+FFFD, other control characters than tab,
// line feed and carriage return (which XML cannot hold) as well.
std::string CleanText(const std::string& s) {
  // The trip through UTF-16 and back is what repairs invalid bytes. After it the loop can go byte
  // by byte, since the bytes of multi-byte characters are 128 or more. The control characters it
  // finds become '?', which keeps the length.
  std::string out = base::ToUtf8(base::ToUtf16(s));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n' && c != '\r') c = '?';
  return out;
}

// Quotes only a field that holds the separator, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b".
std::string CsvField(const std::string& s, char separator) {
  if (s.find_first_of(std::string(1, separator) + "\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// Both kinds of quote are escaped, so the result fits inside an attribute, such as the picture's
// alt text, as well as between tags.
std::string Html(const std::string& s) {
  std::string out;
  for (char c : CleanText(s)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// A negative number of decimals asks for the shortest form instead of a fixed one.
std::string PageNumber(double v, int decimals, char decimal) {
  return decimals < 0 ? QuoteNumber(v, decimal) : base::FormatFixed(v, decimals, decimal);
}

std::string Today() {
  // The date is taken in UTC, so around midnight it can differ from the local one.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// A folder of our own for the workbook, removed with everything in it.
struct PrivateFolder {
  std::string path;
  PrivateFolder() {
    std::error_code ec;
    std::string templ = (fs::temp_directory_path(ec) / "ralo-xlsx-XXXXXX").string();
    // mkdtemp fills in the X's of the template in place, so the string then holds the real name.
    // On failure path stays empty, which QuoteXlsx tests and the destructor takes as nothing to
    // remove.
    if (::mkdtemp(templ.data())) path = templ;
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// A workbook string: clean UTF-8, at most the 32,767 characters a cell holds (cut between characters).
std::string CellText(const std::string& s) {
  std::string t = CleanText(s);
  if (t.size() <= 32767) return t;
  // The limit is applied to bytes, which are never fewer than the characters. t[cut] is the first
  // byte to be dropped; while it is a continuation byte, the cut moves back to the start of that
  // character.
  size_t cut = 32767;
  while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
  return t.substr(0, cut);
}

}  // namespace

std::string QuoteColumn::Label() const {
  std::string u = unit;
  // A unit that is just "2" is left alone, as the length test asks for something before the digit.
  if (u.size() > 1 && u.back() == '2') u = u.substr(0, u.size() - 1) + "\xC2\xB2";  // mm2 -> mm²
  return u.empty() ? label : label + " (" + u + ")";
}

std::vector<QuoteCell> QuoteTable::Totals() const {
  std::vector<QuoteCell> totals(columns.size());
  if (!totals.empty()) totals[0].text = "TOTAL";
  // The sum starts at the second column, because the first holds the word TOTAL.
  for (size_t c = 1; c < columns.size(); ++c) {
    if (!columns[c].total) continue;
    double sum = 0;
    bool any = false;
    for (const auto& row : rows)
      if (c < row.size() && row[c].number && std::isfinite(*row[c].number)) sum += *row[c].number, any = true;
    // A column in which no finite number was found stays blank instead of showing 0. Numbers 2 and
    // 3.5 with one row lacking a figure give 5.5.
    if (any) totals[c].number = sum;
  }
  // The note goes into the last column, but only if that column is not summed and is not the one
  // holding TOTAL.
  if (!totalsNote.empty() && totals.size() > 1 && !columns.back().total) totals.back().text = totalsNote;
  return totals;
}

// Spreadsheets can take text that starts with one of these characters as a formula; the apostrophe
// makes it plain text, so "=A1" becomes "'=A1". Cells with a number do not come through here, so
// -5 stays a number.
std::string NeutraliseFormula(const std::string& text) {
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) return "'" + text;
  return text;
}

// Gives the shortest digits that read back as the same double, so 0.1 stays 0.1. NaN and infinity
// give an empty string.
std::string QuoteNumber(double v, char decimal) {
  if (!std::isfinite(v)) return "";
  // Negative zero equals 0, so this assignment replaces it with plain zero.
  if (v == 0) v = 0;  // no "-0"
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  if (decimal != '.')
    for (char& c : s)
      if (c == '.') c = decimal;
  return s;
}

std::string QuoteCsv(const QuoteTable& table, char decimal) {
  // With a decimal comma the fields are parted by ';', since 2,5 would otherwise split into two
  // fields.
  const char sep = decimal == ',' ? ';' : ',';
  std::string text;
  auto line = [&](const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) text += (i ? std::string(1, sep) : std::string()) + cells[i];
    text += "\r\n";
  };
  std::vector<std::string> cells;
  for (const auto& c : table.columns) cells.push_back(CsvField(NeutraliseFormula(c.Header()), sep));
  line(cells);
  auto row = [&](const std::vector<QuoteCell>& r) {
    // Gives each line one field per column: short rows are filled up with blanks and extra cells
    // are dropped.
    cells.assign(table.columns.size(), "");
    for (size_t i = 0; i < cells.size() && i < r.size(); ++i)
      cells[i] = r[i].number ? QuoteNumber(*r[i].number, decimal) : CsvField(NeutraliseFormula(r[i].text), sep);
    line(cells);
  };
  for (const auto& r : table.rows) row(r);
  row(table.Totals());
  return text;
}

std::string QuoteHtml(const QuoteTable& table, char decimal) {
  std::string h;
  h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // Nothing is fetched: the pictures are inside the page.
  h += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; style-src 'unsafe-inline'\">\n";
  h += "<title>" + Html(table.title) + "</title>\n<style>\n"
       "body{font-family:'DejaVu Sans',Arial,sans-serif;margin:24px;color:#222}\n"
       "h1{font-size:22px;margin:0 0 4px}\n.made{color:#666;margin:0 0 16px;font-size:13px}\n"
       "table{border-collapse:collapse;font-size:13px}\n"
       "th,td{border:1px solid #ccc;padding:4px 8px;vertical-align:middle}\n"
       // Long file names and errors wrap anywhere; figures never.
       "td:nth-child(2),td:last-child{overflow-wrap:anywhere;min-width:160px;max-width:360px}\n"
       "th{background:#f0f0f0;text-align:left}\ntd.n{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}\n"
       "td.pic{padding:2px;background:#fff}\ntd.pic img{display:block;max-width:240px;max-height:240px}\n"
       "td.err{color:#b00020}\ntr.total td{font-weight:bold;border-top:2px solid #444;background:#fafafa}\n"
       ".legend span{display:inline-block;width:12px;height:10px;border:1px solid #555;margin:0 4px 0 12px}\n"
       "</style>\n</head>\n<body>\n";
  h += "<h1>" + Html(table.title) + "</h1>\n";
  h += "<p class=\"made\">" + std::to_string(table.rows.size()) + (table.rows.size() == 1 ? " job" : " jobs") +
       ", made " + Today() + "</p>\n";
  // The buffer holds '#', six digits and the end mark, so the colour must not exceed 0xFFFFFF. The
  // swatches take their colours from ProofColours, so they match the fills in the pictures.
  auto hex = [](unsigned rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", rgb);
    return std::string(buf);
  };
  h += "<p class=\"legend\">In the pictures:<span style=\"background:" + hex(ProofColours::kOuter) +
       "\"></span>outer contour<span style=\"background:" + hex(ProofColours::kHole) +
       "\"></span>hole<span style=\"background:" + hex(ProofColours::kNotCurve) +
       "\"></span>not a curve (not measured)</p>\n";
  // The picture column is not among the table's columns. The style rules count it, and the totals
  // row needs an empty cell for it.
  h += "<table>\n<thead><tr><th>Picture</th>";
  for (const auto& c : table.columns) h += "<th>" + Html(c.Label()) + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  // With error set, text in the last column is marked as an error. The totals row passes false, so
  // its note keeps the normal colour.
  auto cells = [&](const std::vector<QuoteCell>& r, bool error) {
    std::string out;
    for (size_t i = 0; i < table.columns.size(); ++i) {
      const QuoteCell cell = i < r.size() ? r[i] : QuoteCell{};
      if (cell.number)
        out += "<td class=\"n\">" + Html(PageNumber(*cell.number, table.columns[i].decimals, decimal)) + "</td>";
      else
        out += std::string(error && !cell.text.empty() && i + 1 == table.columns.size() ? "<td class=\"err\">" : "<td>") +
               Html(cell.text) + "</td>";
    }
    return out;
  };
  for (size_t k = 0; k < table.rows.size(); ++k) {
    const std::string name = table.rows[k].empty() ? std::string() : table.rows[k][0].text;
    h += "<tr><td class=\"pic\">";
    // Pictures belong to rows by index. A list that is too short or an empty entry leaves the cell
    // blank.
    if (k < table.pictures.size() && !table.pictures[k].empty())
      h += "<img src=\"" + Html(table.pictures[k]) + "\" alt=\"what was measured in " + Html(name) + "\">";
    h += "</td>" + cells(table.rows[k], true) + "</tr>\n";
  }
  h += "</tbody>\n<tfoot><tr class=\"total\"><td></td>" + cells(table.Totals(), false) + "</tr></tfoot>\n";
  h += "</table>\n</body>\n</html>\n";
  return h;
}

std::string QuoteXlsx(const QuoteTable& table, std::string& why) {
  // Declared first, so it is destroyed after the input stream, and the folder goes away on the
  // early returns too.
  PrivateFolder folder;
  if (folder.path.empty()) {
    why = "no temporary folder for the workbook";
    return {};
  }
  const std::string path = folder.path + "/quote.xlsx";
  lxw_workbook* wb = workbook_new(path.c_str());
  if (!wb) {
    why = "the workbook cannot be made";
    return {};
  }
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Quote");
  lxw_format* head = workbook_add_format(wb);
  format_set_bold(head);
  format_set_bottom(head, LXW_BORDER_THIN);
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  format_set_top(bold, LXW_BORDER_THIN);
  lxw_format* boldText = workbook_add_format(wb);
  format_set_bold(boldText);
  format_set_top(boldText, LXW_BORDER_THIN);
  auto put = [&](lxw_row_t r, lxw_col_t c, const QuoteCell& cell, lxw_format* f) {
    // A number that is not finite falls through to the cell's text. A blank is written only where
    // there is a format, so the line above the totals has no gaps, while plain empty cells are
    // left out.
    if (cell.number && std::isfinite(*cell.number))
      worksheet_write_number(ws, r, c, *cell.number, f);
    else if (!cell.text.empty())
      worksheet_write_string(ws, r, c, CellText(NeutraliseFormula(cell.text)).c_str(), f);
    else if (f)
      worksheet_write_blank(ws, r, c, f);
  };
  for (size_t c = 0; c < table.columns.size(); ++c) {
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), CellText(NeutraliseFormula(table.columns[c].Header())).c_str(), head);
    worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), c == 0 ? 40 : 16, nullptr);
  }
  // Row 0 holds the headings. After the loop r is the row of the totals.
  lxw_row_t r = 1;
  for (const auto& row : table.rows) {
    for (size_t c = 0; c < row.size() && c < table.columns.size(); ++c) put(r, static_cast<lxw_col_t>(c), row[c], nullptr);
    ++r;
  }
  const auto totals = table.Totals();
  for (size_t c = 0; c < totals.size(); ++c) put(r, static_cast<lxw_col_t>(c), totals[c], totals[c].number ? bold : boldText);
  worksheet_freeze_panes(ws, 1, 0);
  // Closing is what writes the file, and it also frees the workbook with its sheets and formats,
  // so wb, ws and the formats must not be used after it.
  if (const lxw_error e = workbook_close(wb); e != LXW_NO_ERROR) {
    why = std::string("the workbook cannot be written: ") + lxw_strerror(e);
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The buffer iterators leave the stream's flags alone, so what this test catches is a file that
  // could not be opened.
  if (!in.good() && !in.eof()) {
    why = "the workbook cannot be read back";
    return {};
  }
  return bytes;
}

}  // namespace cli
