// ralo batch as a quote: prices chosen per batch or per file price as the cost window's row
// editor does, copies multiply, the totals row sums the measured rows, the comma CSV, the
// workbook and the page hold the same figures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

#include "Batch.h"
#include "BrowserRender.h"
#include "EditorTestSupport.h"
#include "Proof.h"
#include "QuoteOutput.h"
#include "SvgImport.h"
#include "entry/ToolRegistry.h"
#include "peers/headless/User.h"
#include "tools/measure/CostEditForm.h"
#include "tools/measure/CostForm.h"
#include "tools/measure/LengthForm.h"

#ifndef RALO_BIN
#error "RALO_BIN must name the ralo program"
#endif

namespace {

namespace fs = std::filesystem;
using namespace tools;

// The order of the sections is the order of the combo box items that the tests pick by number:
// Vinyl is item 0 and Foil item 1, in kCut Laser is 0 and Plotter 1. Moving a section changes both
// the item numbers and the entry used when nothing is chosen.
const char* const kSheet = "[Vinyl]\r\nCost=0.0025\r\n[Foil]\r\nCost=0.004\r\n";
const char* const kCut = "[Laser]\r\nCost=0.5\r\n[Plotter]\r\nCost=0.0213\r\n";

class BatchQuoteTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    WriteFile("ini/AI/Cost/Sheet.ini", kSheet);
    WriteFile("ini/AI/Cost/Cut.ini", kCut);
    WriteFile("ini/AI/Cost/Config.ini", "[eCOST]\r\necLA=1\r\n");  // the service is the outline
    // The ring has a hole of 40 by 40 mm that the even-odd rule cuts out, which the browser test
    // later looks for by colour. Both drawings hold two elements, hence the 2 expected for shapes.
    WriteFile("jobs/ring.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='120mm' height='80mm' viewBox='0 0 120 80'>"
              "<path id='r' d='M0 0H100V80H0Z M30 20V60H70V20Z' fill-rule='evenodd'/>"
              "<circle id='c' cx='110' cy='10' r='8'/></svg>");
    WriteFile("jobs/label.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='60mm' height='40mm' viewBox='0 0 60 40'>"
              "<rect x='5' y='5' width='50' height='30'/><text x='10' y='20'>A</text></svg>");
  }
  // The same prices in a root of their own, written in a locale with the decimal comma, as
  // `ralo --decimal , prices` writes them.
  std::string CommaRoot() {
    // The figures must stay equal to those in kSheet and kCut apart from the separator, since
    // tests compare the results of the two roots with each other. The returned folder is meant for
    // BatchOptions::root.
    WriteFile("comma/ini/AI/Cost/Sheet.ini", "[Vinyl]\r\nCost=0,0025\r\n[Foil]\r\nCost=0,004\r\n");
    WriteFile("comma/ini/AI/Cost/Cut.ini", "[Laser]\r\nCost=0,5\r\n[Plotter]\r\nCost=0,0213\r\n");
    WriteFile("comma/ini/AI/Cost/Config.ini", "[eCOST]\r\necLA=1\r\n");
    return (root / "comma").string();
  }
  std::string Job(const std::string& name) { return (root / "jobs" / name).string(); }
  // The test program is not ralo, so self has to name the program that is started for the workers.
  // With two jobs the files of a batch can be measured at the same time.
  cli::BatchOptions Options(std::vector<std::string> paths) {
    cli::BatchOptions o;
    o.root = root.string();
    o.self = RALO_BIN;
    o.paths = std::move(paths);
    o.jobs = 2;
    return o;
  }
  // Both streams are emptied first, so after a call they hold the text of that batch alone and one
  // test can run several batches.
  int Batch(const cli::BatchOptions& o) {
    out.str(""), err.str("");
    return cli::RunBatch(o, out, err);
  }
  // The options come by value: json is set in the copy, and the caller can go on to use its own
  // options for a CSV, a workbook or a page. An exit code of 0 is demanded, so this suits batches
  // in which every file can be measured.
  nlohmann::json JsonRows(cli::BatchOptions o) {
    o.json = true;
    EXPECT_EQ(Batch(o), 0) << err.str();
    return nlohmann::json::parse(out.str());
  }

  // The single run: the document in the cost window, each row double-clicked and the entries
  // picked in the row price editor; the totals of the rows, and the Length tool's total.
  struct Single {
    TCostTotals cost;
    double length = 0;
  };
  // Gives the reference figures for one copy, reached through the windows instead of the batch. An
  // item of -1 leaves that combo box as the editor opened it. The document is loaded and selected
  // before the tools start, because they take their figures from it.
  Single ByTheEditor(const std::string& file, int materialItem, int serviceItem) {
    std::string why;
    editor.document = host::svg::LoadSvg(file, why);
    EXPECT_TRUE(editor.document && host::svg::Select(*editor.document, "all", why)) << why;
    Single s;
    entry::RunStarter(2);
    // Without a Length window the length stays 0, which is then the figure that the batch row has
    // to match.
    if (const TeLengthFm* l = eLengthFm.Get()) s.length = l->D.TotalLength;
    entry::RunStarter(4);
    TeCostFm* w = eCostFm.Get();
    EXPECT_NE(w, nullptr);
    if (!w) return s;
    for (int row = 0; row < w->FD.Count; ++row) {
      // The script is in place before the double click opens the editor, so that the form finds
      // its input waiting. It is given anew for each row, and it holds the item numbers by value.
      platform->Script("TCostEditFm", [=](vcl::Form& f) {
        auto& e = static_cast<TCostEditFm&>(f);
        if (materialItem >= 0) headless::PickComboItem(*e.ComboBox1, materialItem);
        if (serviceItem >= 0) headless::PickComboItem(*e.ComboBox2, serviceItem);
        headless::Click(*e.Button1);
      });
      headless::SelectRow(*w->ListView1, row);
      headless::DoubleClickRow(*w->ListView1, row);
    }
    // The totals are taken after the last row was edited, so they include the prices chosen in all
    // rows.
    s.cost = CostTotals(w->FD);
    return s;
  }

  std::ostringstream out, err;
};

TEST_F(BatchQuoteTest, ChosenEntriesAndCopiesGiveTheSingleRunsPricedInTheRowEditorTimesTheCopies) {
  // Names and item numbers must agree: "foil" is item 1 of the sheet list, and an empty name goes
  // with -1. The lower-case "foil" and "plotter" show that a name is matched without regard to
  // case, while the row reports the spelling of the price file.
  struct Case {
    const char* material;
    const char* service;
    int copies, materialItem, serviceItem;
  } cases[] = {{"foil", "Plotter", 3, 1, 1}, {"", "plotter", 1, -1, 1}, {"Vinyl", "", 7, 0, -1}, {"", "", 2, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.material) + "/" + c.service + " x" + std::to_string(c.copies));
    auto o = Options({Job("label.svg"), Job("ring.svg")});
    o.material = c.material, o.service = c.service, o.copies = c.copies;
    const nlohmann::json rows = JsonRows(o);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
      const std::string file = row["file"];
      SCOPED_TRACE(file);
      // Nothing chosen: the rows keep the lists' first entries, as the window opens them.
      const Single s = ByTheEditor(file, c.materialItem, c.serviceItem);
      EXPECT_EQ(row["copies"], c.copies);
      EXPECT_EQ(row["material"], c.materialItem == 1 ? "Foil" : "Vinyl");
      EXPECT_EQ(row["service"], c.serviceItem == 1 ? "Plotter" : "Laser");
      EXPECT_DOUBLE_EQ(row["materialCost"].get<double>(), s.cost.MediaPriceValue * c.copies);
      EXPECT_DOUBLE_EQ(row["serviceCost"].get<double>(), s.cost.CutPriceValue * c.copies);
      EXPECT_DOUBLE_EQ(row["totalCost"].get<double>(), s.cost.CommonPrice * c.copies);
      // The window's total is in millimetres for one copy. A cut length of 2500 with 3 copies must
      // therefore give 2500 / 1000 * 3 = 7.5 in the row.
      EXPECT_DOUBLE_EQ(row["serviceQuantity"].get<double>(), s.cost.CutLength / 1000 * c.copies);  // metres
      EXPECT_DOUBLE_EQ(row["length"].get<double>(), s.length * c.copies);
      EXPECT_EQ(row["shapes"], 2) << "shapes are one copy's";
    }
  }
}

TEST_F(BatchQuoteTest, AJobsListChoosesCopiesAndEntriesPerFile) {
  // Columns in another order, ";" between cells, a relative name, empty cells and a blank line.
  WriteFile("jobs/list.csv", "\xEF\xBB\xBFservice;file;copies;material\r\n;label.svg;2;vinyl\r\n\r\nPlotter;ring.svg;;\r\n");
  // The first data row, ";label.svg;2;vinyl", has an empty service, and the options name none
  // either, so the first entry, Laser, is used. The second leaves copies and material empty:
  // copies becomes 1 and the material comes from the options below.
  auto o = Options({});
  o.list = Job("list.csv");
  o.material = "Foil";  // what the list leaves empty
  const nlohmann::json rows = JsonRows(o);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["file"], Job("label.svg"));
  EXPECT_EQ(rows[0]["copies"], 2);
  EXPECT_EQ(rows[0]["material"], "Vinyl");
  EXPECT_EQ(rows[0]["service"], "Laser");
  EXPECT_EQ(rows[1]["copies"], 1);
  EXPECT_EQ(rows[1]["material"], "Foil");
  EXPECT_EQ(rows[1]["service"], "Plotter");
  // The single batch names the material that the list chose for the label, so the two rows differ
  // in the copies alone and the cost must be exactly double.
  auto single = Options({Job("label.svg")});
  single.material = "Vinyl";
  const nlohmann::json one = JsonRows(single);
  EXPECT_DOUBLE_EQ(rows[0]["totalCost"].get<double>(), 2 * one[0]["totalCost"].get<double>());
}

TEST_F(BatchQuoteTest, UnusableChoicesExitTwoBeforeAnythingIsMeasured) {
  struct Case {
    const char* list;  // the jobs list's text, or null
    const char* material;
    const char* says;
  } cases[] = {
      {nullptr, "Gold", "the material list has no entry Gold"},
      {"file,copies\nring.svg,0\n", "", "line 2: copies takes a whole number from 1"},
      {"file,copies\nring.svg,2.5\n", "", "line 2: copies takes a whole number from 1"},
      {"ring.svg,1,Gold\n", "", "the material list has no entry Gold"},
      {"file,copies\n,3\n", "", "line 2: no file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    auto o = Options({Job("ring.svg")});
    o.material = c.material;
    o.fault = "hang:ring.svg";  // would take the whole time limit if it were measured
    o.csv = (root / "rows.csv").string();
    if (c.list) {
      WriteFile("jobs/list.csv", c.list);
      o.list = Job("list.csv");
    }
    EXPECT_EQ(Batch(o), 2);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    EXPECT_FALSE(Exists("rows.csv"));
  }
  auto o = Options({Job("ring.svg")});
  o.list = Job("list.csv");
  o.csv = o.list;
  EXPECT_EQ(Batch(o), 2) << "the jobs list is an input: it is not overwritten";
}

TEST_F(BatchQuoteTest, TheWorkersReadThePriceFilesInTheDecimalSeparatorGiven) {
  CommaRoot();
  auto point = Options({Job("ring.svg")});
  point.material = "Foil";
  auto comma = point;
  comma.root = (root / "comma").string();
  comma.decimal = ",";
  const nlohmann::json a = JsonRows(point), b = JsonRows(comma);
  // The comparison below would also hold if both batches had read a price of 0, so one cost is
  // first shown to be above it.
  EXPECT_GT(a[0]["materialCost"].get<double>(), 0);
  for (const char* key : {"materialCost", "serviceCost", "totalCost"}) EXPECT_DOUBLE_EQ(b[0][key].get<double>(), a[0][key].get<double>()) << key;
  // Files written with "." read with ",": the tools would price with 0; the batch says so instead.
  auto wrong = point;
  wrong.decimal = ",";
  wrong.csv = (root / "rows.csv").string();
  EXPECT_EQ(Batch(wrong), 2);
  EXPECT_NE(err.str().find("the price '0.0025' of Vinyl cannot be read with the decimal separator ','"), std::string::npos) << err.str();
  EXPECT_FALSE(Exists("rows.csv"));
}

// One CSV record a line, quotes as spreadsheets write them.
std::vector<std::vector<std::string>> Csv(const std::string& text, char sep) {
  // Quotes are dropped and only switch the quoted state, so a separator between them stays in its
  // cell: "a;b";c split at ";" gives a;b and c. A doubled quote switches twice and leaves no quote
  // in the cell. Records are taken line by line, so a cell must not hold a line break.
  std::vector<std::vector<std::string>> rows;
  std::stringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Starting with one empty cell makes the number of cells one more than the number of
    // separators, so empty cells at the end of a record are kept and the columns stay aligned with
    // the header.
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (char ch : line) {
      if (ch == '"') quoted = !quoted;
      else if (ch == sep && !quoted) cells.emplace_back();
      else cells.back() += ch;
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST_F(BatchQuoteTest, TheTotalsRowSumsTheMeasuredRowsInTheCommaCsvAsInThePointCsv) {
  auto o = Options({Job("label.svg"), Job("missing.svg"), Job("ring.svg")});
  o.copies = 2;
  o.csv = (root / "point.csv").string();
  EXPECT_EQ(Batch(o), 1) << "one file cannot be read";
  o.csv = (root / "comma.csv").string();
  o.decimal = ",";
  // The same options are used again with the comma root. Its prices are equal, so differences
  // between the two files can come only from how numbers are read and written.
  o.root = CommaRoot();
  EXPECT_EQ(Batch(o), 1);
  // With the comma as decimal mark the cells are separated by ";", as a comma could no longer tell
  // a number from two cells.
  const auto point = Csv(ReadFile("point.csv"), ','), comma = Csv(ReadFile("comma.csv"), ';');
  ASSERT_EQ(point.size(), 5u) << "header, three rows, totals";
  ASSERT_EQ(comma.size(), point.size());
  const std::vector<std::string>& header = point[0];
  EXPECT_EQ(comma[0], header);
  for (const char* h : {"length_mm", "area_mm2", "material_quantity_m", "service_quantity_m"})
    EXPECT_NE(std::find(header.begin(), header.end(), h), header.end()) << h;
  EXPECT_EQ(point[4][0], "TOTAL");
  EXPECT_EQ(point[4].back(), "1 file not measured, not in the totals");
  // Column 0 holds the file name or TOTAL, so the sums start at 1. The three columns left out
  // below hold text that cannot be summed.
  for (size_t c = 1; c < header.size(); ++c) {
    SCOPED_TRACE(header[c]);
    if (header[c] == "material" || header[c] == "service" || header[c] == "error") continue;
    double sum = 0;
    for (size_t r = 1; r <= 3; ++r) {
      std::string read = comma[r][c];
      std::replace(read.begin(), read.end(), ',', '.');
      EXPECT_EQ(read, point[r][c]) << "row " << r;
      // The file that could not be read has a row with empty cells. These are skipped, as
      // std::stod throws on an empty text, and so they add nothing to the sum.
      if (!point[r][c].empty()) sum += std::stod(point[r][c]);
    }
    // The tolerance grows with the sum: 1e-9 up to 1, and 2.4e-5 for a sum of 24000. Adding the
    // printed figures again may round differently from the program's own sum.
    EXPECT_NEAR(std::stod(point[4][c]), sum, 1e-9 * std::max(1.0, std::fabs(sum)));
  }
}

TEST_F(BatchQuoteTest, TheWorkbookHoldsTheRowsFiguresAsNumbers) {
  auto o = Options({Job("label.svg"), Job("ring.svg")});
  const nlohmann::json rows = JsonRows(o);
  o.xlsx = (root / "quote.xlsx").string();
  ASSERT_EQ(Batch(o), 0) << err.str();
  const fs::path xml = root / "sheet1.xml";
  // A workbook is a zip archive. With -p unzip writes the member to its standard output, which
  // goes to the file that pugixml loads next.
  ASSERT_EQ(render::RunProgram({"unzip", "-p", o.xlsx, "xl/worksheets/sheet1.xml"}, 60, xml), 0);
  pugi::xml_document sheet;
  ASSERT_TRUE(sheet.load_file(xml.c_str()));
  // Row 2 is the first file; column J its total cost.
  pugi::xml_node cell = sheet.select_node("//c[@r='J2']").node();
  ASSERT_TRUE(cell);
  // A cell without the attribute t is numeric in the workbook format, and pugixml gives an empty
  // text for an attribute that is not there.
  EXPECT_STREQ(cell.attribute("t").value(), "") << "a number, not a text";
  EXPECT_DOUBLE_EQ(cell.child("v").text().as_double(), rows[0]["totalCost"].get<double>());
  // Row 1 is the header and rows 2 and 3 are the two files, so the totals stand in row 4. Another
  // file in the options would move this cell down by one.
  pugi::xml_node total = sheet.select_node("//c[@r='J4']").node();
  ASSERT_TRUE(total);
  EXPECT_DOUBLE_EQ(total.child("v").text().as_double(),
                   rows[0]["totalCost"].get<double>() + rows[1]["totalCost"].get<double>());
}

TEST_F(BatchQuoteTest, TheReportShowsAPictureAndTheFiguresOfEveryFileInABrowser) {
  auto o = Options({Job("label.svg"), Job("ring.svg"), Job("broken.svg")});
  WriteFile("jobs/broken.svg", "not svg");
  o.html = (root / "quote.html").string();
  EXPECT_EQ(Batch(o), 1);
  const std::string page = ReadFile("quote.html");
  size_t pictures = 0;
  // The increment moves the search past the start of the last match. Without it find would return
  // the same position for ever.
  for (size_t at = 0; (at = page.find("<img src=\"data:image/png;base64,", at)) != std::string::npos; ++at) ++pictures;
  EXPECT_EQ(pictures, 2u) << "a picture for each measured file";
  for (const char* name : {"label.svg", "ring.svg", "broken.svg", "TOTAL"}) EXPECT_NE(page.find(name), std::string::npos) << name;

  // In a browser with no network: the pictures decode and show the holes in their colour.
  const fs::path shots = fs::path(RALO_RENDERS);
  fs::create_directories(shots);
  render::Image image;
  std::string why;
  ASSERT_TRUE(render::RenderSvg(o.html, shots / "batch-quote.png", 1400, 800, 1, image, why)) << why;
  size_t hole = 0, outer = 0;
  // The colour is packed as 0xRRGGBB and taken apart by channel: 0x12AB34 gives 0x12, 0xAB and
  // 0x34. A difference of 3 in a channel is allowed for small changes in drawing and scaling.
  auto near = [](const unsigned char* px, unsigned rgb) {
    return std::abs(px[0] - static_cast<int>(rgb >> 16)) <= 3 && std::abs(px[1] - static_cast<int>((rgb >> 8) & 0xFF)) <= 3 &&
           std::abs(px[2] - static_cast<int>(rgb & 0xFF)) <= 3;
  };
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      hole += near(image.At(x, y), cli::ProofColours::kHole);
      outer += near(image.At(x, y), cli::ProofColours::kOuter);
    }
  // The counts are lower limits, high enough that a few stray pixels of a like colour do not pass
  // for a drawn shape.
  EXPECT_GT(hole, 500u) << "the ring's hole, seen in " << (shots / "batch-quote.png");
  EXPECT_GT(outer, 2000u);
}

}  // namespace
