#include <unistd.h>

#include <filesystem>

#include "EditorTestSupport.h"
#include "Fixtures.h"
#include "SvgImport.h"
#include "entry/ToolRegistry.h"
#include "illustrator/GeometryModel.h"
#include "illustrator/Session.h"
#include "peers/headless/User.h"
#include "tools/measure/CostAddForm.h"
#include "tools/measure/CostConfigForm.h"
#include "tools/measure/CostEditForm.h"
#include "tools/measure/CostForm.h"
#include "tools/measure/CostIcons.h"
#include "ui/CrashLog.h"
#include "ui/vcl/EventLoop.h"

namespace {

using namespace tools;
namespace fx = host::fixtures;
constexpr double k = illustrator::kMmPerPoint;

TCostData OneShape(double w, double h, double length) {
  TCostData d;
  d.Count = 1;
  d.Item.resize(2);
  d.Item[1].Width = w;
  d.Item[1].Height = h;
  d.Item[1].Area = w * h;
  d.Item[1].Length = length;
  return d;
}

TPriceData Prices(double cost) {
  TPriceData p;
  p.Count = 1;
  p.Item = {{}, {"Vinyl", cost}};
  return p;
}

TEST(CostModel, MaterialQuantityAndAmount) {
  struct Case {
    bool sheetAsLength;
    double raport, minimal, length, value;
  } cases[] = {{true, 10, 0, 110, 1.1}, {false, 10, 0, 20010, 0.2001}, {true, 10, 500, 500, 5}};
  for (const auto& c : cases) {
    TParameters p;
    p.SheetAsLength = c.sheetAsLength;
    p.MediaRaport = c.raport;
    p.MediaMinimal = c.minimal;
    TCostData d = OneShape(200, 100, 600);
    TFormData fd;
    PriceRows(fd, d, RowOrder(d, p), p, Prices(0.01), Prices(0.5));
    EXPECT_DOUBLE_EQ(fd.Item[1].MediaLength, c.length);
    EXPECT_NEAR(fd.Item[1].MediaPriceValue, c.value, 1e-12);
    EXPECT_DOUBLE_EQ(fd.Item[1].CutLength, 20000);  // the box area: the service is not the length
    EXPECT_DOUBLE_EQ(fd.Item[1].CutPriceValue, 10);  // per 1000 mm2
    EXPECT_DOUBLE_EQ(fd.Item[1].CommonPrice, fd.Item[1].CutPriceValue + fd.Item[1].MediaPriceValue);
  }
}

TEST(CostModel, NamesCompareByCodeUnitsAndSortingIsStable) {
  EXPECT_EQ(CompareNames("ab", "ab"), 0);
  EXPECT_EQ(CompareNames("ab", "abc"), 1);
  EXPECT_EQ(CompareNames("abc", "ab"), 2);
  EXPECT_EQ(CompareNames("B", "a"), 1);
  EXPECT_EQ(CompareNames("a", "B"), 2);
  TCostData d;
  d.Count = 4;
  d.Item.resize(5);
  const char* names[] = {"", "abc", "x", "ab", "x"};
  for (int i = 1; i <= 4; ++i) d.Item[i].Name = names[i];
  d.Item[2].Width = 1;  // the first "x"
  TParameters p;
  p.SortByColor = true;
  std::vector<int> order = RowOrder(d, p);
  EXPECT_EQ(order, (std::vector<int>{0, 3, 1, 2, 4}));
  p.SortByColor = false;
  EXPECT_EQ(RowOrder(d, p), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(RowName("", 0x0000FF), "#FF0000");
  EXPECT_EQ(RowName("sign", 0), "sign");
}

TEST(CostModel, RowNamesKeepTheirTextThroughCopiesAndAssignments) {
  // Empty, in place (up to 14 bytes), just past it, long, and UTF-8 with a zero byte inside.
  const std::string texts[] = {"", "a", std::string(14, 'x'), std::string(15, 'y'), std::string(300, 'z'),
                               std::string("\xD0\xA1\0b", 4) + std::string(20, 'q')};
  for (const std::string& t : texts) {
    RowText a(t);
    EXPECT_EQ(std::string(a), t);
    EXPECT_EQ(a.size(), t.size());
    RowText b = a;  // a copy, then the first one is given another text
    a = "other";
    EXPECT_EQ(std::string(b), t);
    EXPECT_EQ(a, "other");
    RowText c;
    c = b;
    c = c;  // to itself
    RowText d(std::move(b));
    EXPECT_EQ(std::string(c), t);
    EXPECT_EQ(std::string(d), t);
    d = std::move(c);
    EXPECT_EQ(std::string(d), t);
    for (const std::string& u : texts) {  // each kind over each kind
      RowText e(t);
      e = RowText(u);
      EXPECT_EQ(std::string(e), u);
    }
  }
}

class CostToolTest : public EditorTest {
 protected:
  TeCostFm* Window() {
    auto windows = Shown<TeCostFm>();
    return windows.empty() ? nullptr : windows.front();
  }
  // Loads an SVG text as the active document with every top-level item selected.
  void LoadSvg(const std::string& text) {
    WriteFile("doc.svg", text);
    std::string error;
    editor.document = host::svg::LoadSvg((root / "doc.svg").string(), error);
    ASSERT_NE(editor.document, nullptr) << error;
    ASSERT_TRUE(host::svg::Select(*editor.document, "all", error)) << error;
  }
  // The text each of the four copies to the clipboard gives.
  std::vector<std::string> Copies(TeCostFm& w) {
    std::vector<std::string> out;
    for (vcl::MenuItem* item : {w.N1, w.N2, w.N3, w.N4}) {
      headless::ClickMenuItem(*item);
      out.push_back(platform->GetClipboardText());
    }
    return out;
  }
  // Every cell of the list and every copy: none is a number that is not finite.
  void ExpectOnlyFiniteNumbers(TeCostFm& w) {
    std::vector<std::string> texts = Copies(w);
    for (const auto& row : w.ListView1->Items()) texts.insert(texts.end(), row.SubItems.begin(), row.SubItems.end());
    for (const std::string& t : texts)
      EXPECT_TRUE(t.find("INF") == std::string::npos && t.find("NAN") == std::string::npos) << t;
  }
  // A box whose bottom-left corner is at the origin.
  static host::ItemPtr Box(double wMm, double hMm, const std::string& name = {}) { return RectMm(0, hMm, wMm, hMm, name); }
};

TEST_F(CostToolTest, DefaultsGiveAllTenColumnsTheNewEntryAndTheTotalsRow) {
  editor.document = fx::Selected({Box(200, 100, "sign")});
  entry::RunStarter(4);
  TeCostFm* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ClientWidth(), 710);
  EXPECT_EQ(w->PriceSheet.Count, 1);
  EXPECT_EQ(w->PriceSheet.Item[1].Name, "New");
  const auto& rows = w->ListView1->Items();
  ASSERT_EQ(rows.size(), 3u);  // the row, the empty row, the totals row
  EXPECT_EQ(rows[0].Caption, "1");
  EXPECT_EQ(rows[0].ImageIndex, 0);
  EXPECT_EQ(rows[0].SubItems[0], "sign");
  EXPECT_EQ(rows[0].SubItems[1], "0.1");            // 100 mm in metres
  EXPECT_EQ(rows[0].SubItems[2], "1000 | New");     // stored 1 shows per metre
  EXPECT_EQ(rows[0].SubItems[4], "0.02");           // 20000 mm2 in m2
  EXPECT_EQ(rows[2].SubItems[0], "Common");
  EXPECT_EQ(w->ClientHeight(), 17 * 4 + 60);
  // With MediaWidth 0 the row is marked: its icon has the complementary inner square.
  const vcl::Bitmap& icon = w->ImageList1->Image(0);
  EXPECT_EQ(icon.Pixel(8, 8), 0xFFFFFFu - 0xFFFFFFu);  // the default white fill inverted
  EXPECT_EQ(icon.Pixel(1, 1), vcl::clBlack);
}

TEST_F(CostToolTest, RowsOfOneColourAndMarkingShareOneIcon) {
  // Wider than the 150 mm sheet: marked; the other two are not.
  WriteFile("ini/AI/Cost/Config.ini", "[eCOST]\r\necMW=150\r\n");
  editor.document = fx::Selected({Box(100, 10), Box(200, 10), Box(120, 10)});
  entry::RunStarter(4);
  TeCostFm* w = Window();
  ASSERT_NE(w, nullptr);
  const auto& rows = w->ListView1->Items();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(w->ImageList1->Count(), 2);
  EXPECT_EQ(rows[0].ImageIndex, rows[2].ImageIndex);
  EXPECT_NE(rows[0].ImageIndex, rows[1].ImageIndex);
  for (int k = 1; k <= 3; ++k) {
    const TCostItemData& s = w->D.Item[static_cast<size_t>(w->order[static_cast<size_t>(k)])];
    const int image = rows[static_cast<size_t>(k - 1)].ImageIndex;
    ASSERT_TRUE(image >= 0 && image < w->ImageList1->Count()) << k;
    EXPECT_EQ(w->ImageList1->Image(image).Pixels(), CostRowIcon(s.Color, s.Width > 150).Pixels()) << k;
  }
  EXPECT_EQ(rows[3].ImageIndex, -1);  // the blank row and the totals row show none
  EXPECT_EQ(rows[4].ImageIndex, -1);
}

TEST_F(CostToolTest, ARowThePricedRowsNoLongerHaveShowsEmpty) {
  editor.document = fx::Selected({Box(10, 10, "a"), Box(20, 10, "b")});
  entry::RunStarter(4);
  TeCostFm* w = Window();
  ASSERT_NE(w, nullptr);
  w->FD.Item.resize(2);  // row 2 dropped from the model without filling the list again
  const auto& rows = w->ListView1->Items();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].SubItems[0], "a");
  EXPECT_EQ(rows[1].Caption, "2");
  EXPECT_TRUE(rows[1].SubItems.empty());
  EXPECT_EQ(rows[1].ImageIndex, -1);
}

TEST_F(CostToolTest, CutAndShortestFormsInTheRowsTotalsAndCopies) {
  WriteFile("ini/AI/Cost/Sheet.ini", "[Plain]\r\nCost=0\r\n");
  WriteFile("ini/AI/Cost/Cut.ini", "[Cut]\r\nCost=0\r\n");
  editor.document = fx::Selected({Box(10, 10), Box(20, 10)});
  entry::RunStarter(4);
  TeCostFm* w = Window();
  ASSERT_NE(w, nullptr);
  w->FD.Item[1].CommonPrice = 1.239, w->FD.Item[1].MediaPriceValue = 1.239;
  w->FD.Item[2].CommonPrice = 2.004, w->FD.Item[2].MediaPriceValue = 2.004;
  FillCostList(*w);
  const auto& rows = w->ListView1->Items();
  EXPECT_EQ(rows[0].SubItems[8], "1.23");
  EXPECT_EQ(rows[1].SubItems[8], "2");
  EXPECT_EQ(rows[3].SubItems[8], "3.24");
  headless::ClickMenuItem(*w->N4);
  EXPECT_EQ(platform->GetClipboardText(), "3.243");
  headless::ClickMenuItem(*w->N1);
  EXPECT_EQ(platform->GetClipboardText(), "/tmp/fixture.ai");
}

// 20 x 10 mm, drawn in an SVG of millimetres: its points make 9.999999999999998 mm of the height.
const char* const kRectangleSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
    "<path id=\"r\" d=\"M 0 90 L 20 90 L 20 100 L 0 100 Z\"/></svg>";

TEST_F(CostToolTest, TheRectangleGivesTheCustomersFiguresInRowsTotalsAndCopies) {
  struct Case {
    const char* config;  // Config.ini
    int units;           // the display unit the window is switched to afterwards (-1: as read)
    std::vector<std::string> row, totals, copies;
  };
  // Columns 1 ... 9; the default price 1 per millimetre shows as 1000 per metre.
  const Case cases[] = {
      {"", -1,
       {"r", "0.01", "1000 | New", "10", "0.0002", "0", "1000 | New", "0.2", "10.2"},
       {"Common", "0.01", "", "10", "0.0002", "", "", "0.2", "10.2"},
       {"0.01", "0.0002", "10.2"}},
      {"[eCOST]\r\necLA=1\r\n", -1,  // the perimeter as the service
       {"r", "0.01", "1000 | New", "10", "0.06", "0", "1000 | New", "60", "70"},
       {"Common", "0.01", "", "10", "0.06", "", "", "60", "70"},
       {"0.01", "0.06", "70"}},
      {"", 0,  // unit code 0 converts nothing: millimetres
       {"r", "10", "1 | New", "10", "200", "0", "1 | New", "0.2", "10.2"},
       {"Common", "10", "", "10", "200", "", "", "0.2", "10.2"},
       {"10", "200", "10.2"}},
  };
  for (const Case& c : cases) {
    WriteFile("ini/AI/Cost/Config.ini", c.config);
    LoadSvg(kRectangleSvg);
    entry::RunStarter(4);
    TeCostFm* w = Window();
    ASSERT_NE(w, nullptr) << c.config;
    if (c.units >= 0) {
      w->P.Units = c.units;
      FillCostList(*w);
    }
    const auto& rows = w->ListView1->Items();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].SubItems, c.row) << c.config << c.units;
    EXPECT_EQ(rows[2].SubItems, c.totals) << c.config << c.units;
    std::vector<std::string> copies = Copies(*w);
    EXPECT_EQ(copies[0], (root / "doc.svg").string());
    EXPECT_EQ(std::vector<std::string>(copies.begin() + 1, copies.end()), c.copies) << c.config << c.units;
    delete w;
  }
}

TEST_F(CostToolTest, AnEmptyGroupIsPricedAsNothingWithTheMinimalSheetAndTheAddition) {
  using host::Item;
  struct Case {
    const char* service;  // "Use as service": 0 area, 1 perimeter
    const char* minimal;  // "Minimal sheet" in mm; "Add to length" is 5 mm
    const char* sheet;    // the empty rows' material amount: the larger of the two
  } cases[] = {{"0", "500", "500"}, {"1", "3", "5"}};
  for (const Case& c : cases) {
    WriteFile("ini/AI/Cost/Config.ini", std::string("[eCOST]\r\necOP=") + c.minimal + "\r\necRap=5\r\necLA=" +
                                            c.service + "\r\n");
    auto empty = Item::Container(host::kGroup, {});
    empty->name = "empty";
    std::vector<host::ItemPtr> inner;
    inner.push_back(Item::Container(host::kGroup, {}));
    inner.push_back(Item::Container(host::kGroup, {}));
    auto nested = Item::Container(host::kGroup, std::move(inner));
    nested->name = "nested";
    editor.document = fx::Selected({std::move(empty), std::move(nested), Box(20, 1000, "sign")});
    entry::RunStarter(4);
    TeCostFm* w = Window();
    ASSERT_NE(w, nullptr) << c.service;
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(w->D.Item[k].Width, 0) << c.service;
      EXPECT_EQ(w->D.Item[k].Height, 0) << c.service;
    }
    const auto& rows = w->ListView1->Items();
    ASSERT_EQ(rows.size(), 5u);
    for (int r = 0; r < 2; ++r) {
      const auto& cells = rows[static_cast<size_t>(r)].SubItems;
      EXPECT_EQ(std::vector<std::string>(cells.begin() + 3, cells.end()),
                (std::vector<std::string>{c.sheet, "0", "0", "1000 | New", "0", c.sheet}))
          << c.service << " row " << r;
    }
    // The sign: 1000 mm high plus 5; the totals hold all three rows.
    EXPECT_EQ(rows[2].SubItems[3], "1005");
    EXPECT_EQ(rows[4].SubItems[3], std::to_string(1005 + 2 * std::stoi(c.sheet)));
    ExpectOnlyFiniteNumbers(*w);
    delete w;
  }
  EXPECT_FALSE(Exists("log.txt")) << "an empty box is no failure: " << ReadFile("log.txt");
}

TEST_F(CostToolTest, ALengthThatIsNotFiniteCountsAsZeroAndIsLogged) {
  WriteFile("ini/AI/Cost/Config.ini", "[eCOST]\r\necLA=1\r\n");
  // Points at the ends of the number range: the editor reports an infinite length.
  const double big = 1e308;
  editor.document = fx::Selected({host::Item::Path(
      {host::PathPoint::Corner(-big, 0), host::PathPoint::Corner(big, 0), host::PathPoint::Corner(-big, 0)}, false)});
  entry::RunStarter(4);
  TeCostFm* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->D.Item[1].Length, 0);
  EXPECT_EQ(w->ListView1->Items()[0].SubItems[4], "0");
  ExpectOnlyFiniteNumbers(*w);
  EXPECT_NE(ReadFile("log.txt").find("Cost: the length is not a finite number; counted as 0"), std::string::npos);
}

TEST_F(CostToolTest, ThePriceEditorRepricesTheRowInStoredForm) {
  WriteFile("ini/AI/Cost/Sheet.ini", "[Vinyl]\r\nCost=0.0025\r\n[Foil]\r\nCost=0.004\r\n");
  editor.document = fx::Selected({Box(200, 100)});
  entry::RunStarter(4);
  TeCostFm* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ListView1->Items()[0].SubItems[2], "2.5 | Vinyl");
  platform->Script("TCostEditFm", [](vcl::Form& f) {
    auto& e = static_cast<TCostEditFm&>(f);
    EXPECT_EQ(e.ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(e.RaloNumericEdit1->Text(), "2.50");
    e.RaloNumericEdit1->SetFocus();
    e.RaloNumericEdit1->SetSelection(0, 4);
    headless::Type(*e.RaloNumericEdit1, "3");
    headless::Click(*e.Button1);
  });
  headless::DoubleClickRow(*w->ListView1, 0);
  EXPECT_DOUBLE_EQ(w->FD.Item[1].MediaPriceComboValue, 0.003);
  EXPECT_EQ(w->ListView1->Items()[0].SubItems[2], "3 | Vinyl");
  EXPECT_NEAR(w->FD.Item[1].MediaPriceValue, 100 * 0.003, 1e-12);

  // A name typed that is not in the file: price 100 per millimetre shown per metre, no entry.
  platform->Script("TCostEditFm", [](vcl::Form& f) {
    auto& e = static_cast<TCostEditFm&>(f);
    e.ComboBox1->UserTextChanged("Unknown");
    EXPECT_EQ(e.RaloNumericEdit1->Value(), 100000);
    headless::Click(*e.Button1);
  });
  headless::DoubleClickRow(*w->ListView1, 0);
  EXPECT_EQ(w->FD.Item[1].MediaPriceComboItemIndex, 0);
  EXPECT_EQ(w->ListView1->Items()[0].SubItems[2], "100000 | ");
  // The empty row and the totals row are not editable; Escape leaves the row as it was.
  headless::DoubleClickRow(*w->ListView1, 1);
  headless::DoubleClickRow(*w->ListView1, 2);
  platform->Script("TCostEditFm", [](vcl::Form& f) { headless::PressKey(f, 27); });
  headless::DoubleClickRow(*w->ListView1, 0);
  EXPECT_EQ(w->FD.Item[1].MediaPriceComboItemIndex, 0);
}

TEST_F(CostToolTest, CsvExportAndSnappingToTheWorkArea) {
  editor.document = fx::Selected({Box(200, 100, "a;b")});
  entry::RunStarter(4);
  TeCostFm* w = Window();
  ASSERT_NE(w, nullptr);
  platform->SaveDialogAnswers.push_back((root / "cost").string());
  headless::ClickMenuItem(*w->qwer1);
  std::string csv = ReadFile("cost.csv");
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "\xE2\x84\x96;Name;Sheet;Sheet price;Price;Cutting;Mid.;Cutting Price;Price;Common;");
  EXPECT_NE(csv.find("1;a;b;0.1;"), std::string::npos);
  int x = 5, y = 700;
  w->WMWindowPosChanging(x, y, 300, 30);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 708);  // the bottom edge meets the work area's bottom
  x = 100;
  w->WMWindowPosChanging(x, y = 300, 300, 30);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 300);
}

TEST_F(CostToolTest, NothingSelectedOrCancelledShowsNoWindow) {
  editor.document = fx::Selected({});
  entry::RunStarter(4);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(platform->Messages, std::vector<std::string>{"Select objects!"}) << "once, by the collection";
  // A selection that fails to be read collects nothing: the tool itself says so, once.
  editor.document = fx::Selected({Box(1, 1)});
  editor.faults.failMembers.insert("PageItemType");
  platform->Messages.clear();
  entry::RunStarter(4);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(platform->Messages, std::vector<std::string>{"Select objects!"});
  editor.faults.failMembers.clear();
  editor.document = fx::Selected({Box(1, 1), host::Item::Other(host::kText, 0, 0, 1, 1)});
  platform->OnFormShown = [](vcl::Form& f) {
    if (f.ClassName() == "TCostProgressFm") CostCancelled = true;
  };
  entry::RunStarter(4);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(platform->Messages.back(), "Lost object not in curves 1");
}

TEST_F(CostToolTest, TheSettingsWindowEditsPricesAndWritesTheThreeFiles) {
  platform->Script("TCostConfigFm", [this](vcl::Form& f) {
    auto& c = static_cast<TCostConfigFm&>(f);
    EXPECT_EQ(c.ecMW->Text(), "0.980");
    EXPECT_FALSE(c.ecOutput->ItemEnabled[0]);
    // Add an entry at 25 per metre.
    platform->Script("TCostAddFm", [](vcl::Form& a) {
      auto& add = static_cast<TCostAddFm&>(a);
      EXPECT_EQ(add.Edit2->Text(), "100000.00");
      add.Edit2->SetFocus();
      add.Edit2->SetSelection(0, static_cast<int>(add.Edit2->Text().size()));
      headless::Type(*add.Edit2, "25");
      headless::Click(*add.Button1);
    });
    headless::Click(*c.ToolBar1->Buttons(0));
    ASSERT_EQ(c.ecpM->Items().size(), 1u);
    EXPECT_EQ(c.ecpM->Items()[0].SubItems[1], "0.025");
    EXPECT_EQ(c.ecpM->Items()[0].SubItems[0], "25");
    headless::PickComboItem(*c.ecUnits, 1);
    EXPECT_EQ(c.ecpM->Items()[0].SubItems[0], "0.635");
    headless::PickComboItem(*c.ecUnits, 0);
    // Moving the only row changes nothing; the settings are written on OK.
    headless::SelectRow(*c.ecpM, 0);
    headless::Click(*c.ToolBar1->Buttons(3));
    headless::Click(*c.ToolBar1->Buttons(4));
    EXPECT_EQ(c.ecpM->Items().size(), 1u);
    headless::Click(*c.Button1);
  });
  editor.document = fx::Selected({Box(10, 10)});
  entry::RunStarter(4);
  TeCostFm* w = Window();
  ASSERT_NE(w, nullptr);
  headless::ClickMenuItem(*w->qwe1);
  EXPECT_EQ(platform->Messages.back(), "Changes will be done after next function launch.");
  auto sheet = platform->OpenIni(CostSheetPath);
  EXPECT_EQ(sheet->ReadSections(), (std::vector<std::string>{"New Position"}));
  EXPECT_EQ(sheet->ReadString("New Position", "Cost", ""), "0.025");
  EXPECT_TRUE(Exists("ini/AI/Cost/Cut.ini") || platform->OpenIni(CostCutPath)->ReadSections().empty());
  auto config = platform->OpenIni(CostConfigPath);
  EXPECT_EQ(config->ReadString("eCOST", "ecMW", ""), "980");
  EXPECT_EQ(config->ReadString("eCOST", "ecOutput0", ""), "1");
}

// A price list is written whole in one go: a write that fails leaves the old list as it was and
// is logged; a name met twice keeps one section, in its first place, with its last price.
TEST_F(CostToolTest, SavingAPriceListReplacesTheFileWholeOrNotAtAll) {
  const std::string old = "[Vinyl]\r\nCost=0.0025\r\n[Foil]\r\nCost=0.004\r\n";
  WriteFile("ini/AI/Cost/Sheet.ini", old);
  TCostConfigFm c(nullptr);
  ASSERT_EQ(c.ecpM->Items().size(), 2u);
  vcl::ListItem again = c.ecpM->Items()[1];
  again.Caption = "FOIL";
  again.SubItems.resize(2);
  again.SubItems[1] = "0.009";
  c.ecpM->AddItem(again);
  c.ecpM->DeleteItem(0);  // Vinyl goes

  // The temporary file cannot be made: nothing of the old list is lost.
  const auto blocker = root / ("ini/AI/Cost/Sheet.ini.tmp" + std::to_string(::getpid()));
  std::filesystem::create_directories(blocker);
  c.Button1Click(*c.Button1);
  EXPECT_EQ(ReadFile("ini/AI/Cost/Sheet.ini"), old);
  EXPECT_NE(ReadFile("log.txt").find("The price list could not be written: c:\\Ralo\\ini\\AI\\Cost\\Sheet.ini"),
            std::string::npos);

  std::filesystem::remove(blocker);
  c.Button1Click(*c.Button1);
  auto sheet = platform->OpenIni(CostSheetPath);
  EXPECT_EQ(sheet->ReadSections(), (std::vector<std::string>{"Foil"}));
  EXPECT_EQ(sheet->ReadString("Foil", "Cost", ""), "0.009");
}

}  // namespace
