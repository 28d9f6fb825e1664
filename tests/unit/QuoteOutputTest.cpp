// The quote's outputs: CSV in both separators reads back the same figures, the totals row, text
// that a spreadsheet would run as a formula is neutralised, and the workbook stores numbers as
// numbers with the totals in bold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>

#include "BrowserRender.h"
#include "Proof.h"
#include "QuoteOutput.h"

namespace {

namespace fs = std::filesystem;
using cli::QuoteCell;
using cli::QuoteTable;

// One CSV record per line (no line breaks inside the cells here), quotes as RFC 4180 has them.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text, char sep) {
  std::vector<std::vector<std::string>> rows;
  size_t at = 0;
  while (at < text.size()) {
    // Without a further line end, end is npos and the count end - at exceeds what is left, which
    // substr cuts at the end of the text, so a last line with no CRLF is read too. A text that
    // ends in CRLF gives no empty extra row.
    const size_t end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 2;
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      // The doubled quote has to be tested before the single one: taken as two toggles it would
      // leave the quoting as it was and lose the quote character.
      if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') cells.back() += '"', ++i;
      else if (c == '"') quoted = !quoted;
      else if (c == sep && !quoted) cells.emplace_back();
      else cells.back() += c;
    }
    rows.push_back(cells);
  }
  return rows;
}

QuoteTable Sample() {
  QuoteTable t;
  t.columns = {{"file", "File", "", false}, {"shapes", "Shapes", "", true, 0}, {"area", "Net area", "mm2", true, 3},
               {"total_cost", "Total cost", "", true, 2}};
  t.rows = {{{{}, "jobs/a;b,c.svg"}, {3.0, ""}, {6533.324, ""}, {12.5, ""}},
            {{{}, "=cmd|' -C calc'!A0.svg"}, {1.0, ""}, {1234567.125, ""}, {0.001, ""}},
            {{{}, "broken.svg"}, {}, {}, {{}, "not an SVG document"}}};
  return t;
}

TEST(QuoteOutput, TheCommaCsvReadsBackTheFiguresOfThePointCsv) {
  const QuoteTable t = Sample();
  // The decimal mark decides the separator: a point goes with commas between the cells, a comma
  // with semicolons, so the reader must be given the matching one.
  const auto point = ReadCsv(cli::QuoteCsv(t, '.'), ','), comma = ReadCsv(cli::QuoteCsv(t, ','), ';');
  ASSERT_EQ(point.size(), 5u) << "header, three rows, totals";
  ASSERT_EQ(comma.size(), point.size());
  EXPECT_EQ(point[0], (std::vector<std::string>{"file", "shapes", "area_mm2", "total_cost"}));
  for (size_t r = 0; r < point.size(); ++r) {
    ASSERT_EQ(comma[r].size(), point[r].size()) << r;
    for (size_t c = 0; c < point[r].size(); ++c) {
      std::string read = comma[r][c];
      // Column 0 is left out because the first name has a comma of its own, which must come back
      // unchanged.
      if (c > 0) std::replace(read.begin(), read.end(), ',', '.');
      EXPECT_EQ(read, point[r][c]) << "row " << r << " column " << c;
    }
  }
  EXPECT_EQ(comma[1][2], "6533,324") << "no thousands separator: a spreadsheet reads it as one number";
  EXPECT_EQ(point[1][0], "jobs/a;b,c.svg");
  EXPECT_EQ(comma[1][0], "jobs/a;b,c.svg");
  EXPECT_EQ(point[4], (std::vector<std::string>{"TOTAL", "4", "1241100.449", "12.501"}));
}

// An apostrophe goes in front when the first character is =, +, -, @, a tab or a carriage return.
// Only that position counts: a=b.svg stays as it is, a text that already starts with an apostrophe
// gets no second one, and an empty text stays empty.
TEST(QuoteOutput, TextThatASpreadsheetWouldRunIsNeutralised) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {{"=cmd|' -C calc'!A0.svg", "'=cmd|' -C calc'!A0.svg"}, {"+1.svg", "'+1.svg"}, {"-2.svg", "'-2.svg"},
               {"@SUM(A1).svg", "'@SUM(A1).svg"},  {"\tx.svg", "'\tx.svg"},       {"\rx.svg", "'\rx.svg"},
               {"a=b.svg", "a=b.svg"},             {"'quoted.svg", "'quoted.svg"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(cli::NeutraliseFormula(c.text), c.written) << c.text;
  const auto rows = ReadCsv(cli::QuoteCsv(Sample(), '.'), ',');
  EXPECT_EQ(rows[2][0], "'=cmd|' -C calc'!A0.svg");
}

// The workbook's parts, read with unzip and an XML reader.
class QuoteWorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ralo-xlsx-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The part is unpacked to a file named by its last component, so q.xlsx must be in the folder by
  // then. The old file is removed first, so that a failed run is not answered by the output of an
  // earlier one.
  pugi::xml_document Part(const std::string& name) {
    const fs::path xml = dir / (fs::path(name).filename().string());
    fs::remove(xml);
    EXPECT_EQ(render::RunProgram({"unzip", "-p", (dir / "q.xlsx").string(), name}, 60, xml), 0) << name;
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(xml.c_str())) << name;
    return doc;
  }
  fs::path dir;
};

TEST_F(QuoteWorkbookTest, NumbersAreNumbersUnitsAreInTheHeaderAndTheTotalsAreBold) {
  std::string why;
  const std::string bytes = cli::QuoteXlsx(Sample(), why);
  ASSERT_FALSE(bytes.empty()) << why;
  // The stream is a temporary destroyed at the end of this statement, so the file is flushed and
  // closed before unzip opens it.
  std::ofstream(dir / "q.xlsx", std::ios::binary) << bytes;
  pugi::xml_document sheet = Part("xl/worksheets/sheet1.xml"), strings = Part("xl/sharedStrings.xml"),
                     styles = Part("xl/styles.xml");
  std::vector<std::string> shared;
  for (auto si : strings.child("sst").children("si")) shared.push_back(si.child("t").text().get());
  // Two lookups by position: a cell's s picks the xf in cellXfs, and its fontId picks the font.
  // The counter lives in the lambda's own capture, so each search starts again at 0.
  auto fontOfStyle = [&](int s) {
    auto xf = styles.child("styleSheet").child("cellXfs").find_child([&, i = 0](pugi::xml_node) mutable { return i++ == s; });
    const int font = xf.attribute("fontId").as_int();
    return styles.child("styleSheet").child("fonts").find_child([&, i = 0](pugi::xml_node) mutable { return i++ == font; });
  };
  struct Cell {
    std::string value;
    bool number = false, bold = false;
  };
  std::map<std::string, Cell> cells;
  for (auto row : sheet.child("worksheet").child("sheetData").children("row"))
    for (auto c : row.children("c")) {
      Cell cell;
      const std::string t = c.attribute("t").value();
      EXPECT_FALSE(c.child("f")) << "no formulas: " << c.attribute("r").value();
      // A cell without a t attribute is numeric in this format. One that has no value either is
      // taken back out of the numbers below.
      cell.number = t.empty() || t == "n";
      cell.value = t == "s" ? shared.at(c.child("v").text().as_uint()) : c.child("v").text().get();
      if (!c.child("v")) cell.number = false;
      cell.bold = static_cast<bool>(fontOfStyle(c.attribute("s").as_int()).child("b"));
      cells[c.attribute("r").value()] = cell;
    }
  // Row 1 is the header, rows 2 to 4 are the files and row 5 the totals. Numbers are compared as
  // doubles, so another spelling of 1E-3 or 12.500999999999999 in the sheet matches too.
  const struct {
    const char* ref;
    const char* value;
    bool number, bold;
  } want[] = {{"A1", "file", false, true},           {"C1", "area_mm2", false, true},
              {"A2", "jobs/a;b,c.svg", false, false}, {"C2", "6533.324", true, false},
              {"A3", "'=cmd|' -C calc'!A0.svg", false, false}, {"D3", "1E-3", true, false},
              {"D4", "not an SVG document", false, false},      {"A5", "TOTAL", false, true},
              {"B5", "4", true, true},                          {"D5", "12.500999999999999", true, true}};
  for (const auto& w : want) {
    SCOPED_TRACE(w.ref);
    ASSERT_TRUE(cells.count(w.ref));
    const Cell& c = cells[w.ref];
    EXPECT_EQ(c.number, w.number);
    EXPECT_EQ(c.bold, w.bold);
    if (w.number)
      EXPECT_DOUBLE_EQ(std::stod(c.value), std::stod(w.value));
    else
      EXPECT_EQ(c.value, w.value);
  }
}

TEST(QuoteOutput, ThePageHoldsEveryRowItsPictureAndTheTotalsAndFetchesNothing) {
  QuoteTable t = Sample();
  // Pictures go with the rows by index, and the second row has none. The six bytes of the first
  // encode to eight characters without padding, iVBORy1h, the text looked for below.
  t.pictures = {cli::DataUri("\x89PNG-a"), "", cli::DataUri("\x89PNG-c")};
  const std::string page = cli::QuoteHtml(t, ',');
  EXPECT_NE(page.find("default-src 'none'; img-src data:"), std::string::npos);
  EXPECT_EQ(page.find("http://"), std::string::npos);
  EXPECT_EQ(page.find("https://"), std::string::npos);
  EXPECT_NE(page.find("<img src=\"data:image/png;base64,iVBORy1h\""), std::string::npos);
  EXPECT_NE(page.find("=cmd|&#39; -C calc&#39;!A0.svg"), std::string::npos) << "names are escaped";
  EXPECT_NE(page.find("<td class=\"n\">6533,324</td>"), std::string::npos) << "three decimals, the separator";
  EXPECT_NE(page.find("<tr class=\"total\"><td></td><td>TOTAL</td><td class=\"n\">4</td>"), std::string::npos);
  EXPECT_NE(page.find("Net area (mm\xC2\xB2)"), std::string::npos);
}

}  // namespace
