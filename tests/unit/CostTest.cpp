#include "EditorTestSupport.h"
#include "Fixtures.h"
#include "entry/ToolRegistry.h"
#include "illustrator/GeometryModel.h"
#include "illustrator/Session.h"
#include "platform/headless/User.h"
#include "tools/measure/CostAddForm.h"
#include "tools/measure/CostConfigForm.h"
#include "tools/measure/CostEditForm.h"
#include "tools/measure/CostForm.h"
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

class CostToolTest : public EditorTest {
 protected:
  TeCostFm* Window() {
    auto windows = Shown<TeCostFm>();
    return windows.empty() ? nullptr : windows.front();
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
  EXPECT_EQ(platform->Messages.back(), "Select objects!");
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

}  // namespace
