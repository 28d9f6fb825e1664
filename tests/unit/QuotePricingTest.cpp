// Choosing a quote's material and service prices for every row gives the rows that choosing the
// same entries in the row price editor (the row's double-click) and OK gives.
#include "EditorTestSupport.h"
#include "Fixtures.h"
#include "QuotePricing.h"
#include "entry/ToolRegistry.h"
#include "peers/headless/User.h"
#include "tools/measure/CostEditForm.h"
#include "tools/measure/CostForm.h"

namespace {

using namespace tools;
namespace fx = host::fixtures;

class QuotePricingTest : public EditorTest {
 protected:
  // Each call opens another cost form and returns the newest one shown, so an earlier form stays
  // open beside it. The result is null when none is shown.
  TeCostFm* Start() {
    entry::RunStarter(4);
    auto shown = Shown<TeCostFm>();
    return shown.empty() ? nullptr : shown.back();
  }
};

TEST_F(QuotePricingTest, EveryRowIsPricedAsTheRowPriceEditorPricesIt) {
  // The order of the sections gives the entries their indices: Vinyl 0 and Foil 1, Laser 0 and
  // Plotter 1.
  WriteFile("ini/AI/Cost/Sheet.ini", "[Vinyl]\r\nCost=0.0025\r\n[Foil]\r\nCost=0.004\r\n");
  WriteFile("ini/AI/Cost/Cut.ini", "[Laser]\r\nCost=0.5\r\n[Plotter]\r\nCost=0.0213\r\n");
  struct Case {
    const char* config;
    cli::PriceChoice choice;
    int materialItem, serviceItem;  // the editor's entries, -1 to leave its combo box alone
  } cases[] = {
      {"", {"foil", "Plotter"}, 1, 1},
      {"", {"Foil", ""}, 1, -1},
      {"", {"", "plotter"}, -1, 1},
      {"[eCOST]\r\necUnits=1\r\necLA=1\r\necSA=1\r\n", {"Vinyl", "Plotter"}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choice.material) + "/" + c.choice.service + " " + c.config);
    // Written before either form starts, so that both open with the same settings.
    WriteFile("ini/AI/Cost/Config.ini", c.config);
    editor.document = fx::Selected({RectMm(0, 100, 200, 100, "a"), RectMm(0, 300, 33.3, 17.7, "b"), RectMm(0, 500, 1, 1, "c")});
    TeCostFm* chosen = Start();
    ASSERT_NE(chosen, nullptr);
    cli::ChoosePrices(*chosen, c.choice);

    TeCostFm* edited = Start();
    ASSERT_NE(edited, nullptr);
    ASSERT_NE(edited, chosen);
    for (int row = 0; row < edited->FD.Count; ++row) {
      // The script has to be in place before the double-click, which opens the editor it works. It
      // is set again for each row.
      platform->Script("TCostEditFm", [&c](vcl::Form& f) {
        auto& e = static_cast<TCostEditFm&>(f);
        if (c.materialItem >= 0) headless::PickComboItem(*e.ComboBox1, c.materialItem);
        if (c.serviceItem >= 0) headless::PickComboItem(*e.ComboBox2, c.serviceItem);
        headless::Click(*e.Button1);
      });
      headless::SelectRow(*edited->ListView1, row);
      headless::DoubleClickRow(*edited->ListView1, row);
    }
    ASSERT_EQ(chosen->FD.Count, 3);
    // FD.Item counts from 1, while the rows of the list count from 0.
    for (int k = 1; k <= 3; ++k) {
      const TFormSingleData &a = chosen->FD.Item[k], &b = edited->FD.Item[k];
      EXPECT_EQ(a.MediaPriceComboItemIndex, b.MediaPriceComboItemIndex) << k;
      EXPECT_EQ(a.CutPriceComboItemIndex, b.CutPriceComboItemIndex) << k;
      EXPECT_EQ(a.MediaPriceComboValue, b.MediaPriceComboValue) << k;
      EXPECT_EQ(a.CutPriceComboValue, b.CutPriceComboValue) << k;
      // Compared without a tolerance: both ways have to reach the same price to the last bit.
      EXPECT_EQ(a.CommonPrice, b.CommonPrice) << k;
    }
    // The entry chosen shows in the list as the editor's OK shows it.
    for (size_t i = 0; i < edited->ListView1->Items().size(); ++i)
      EXPECT_EQ(chosen->ListView1->Items()[i].SubItems, edited->ListView1->Items()[i].SubItems) << i;
    // The list shows the entry as the ini file spells it, so a choice of foil is looked for as
    // Foil, in the third subitem of the first row.
    if (!c.choice.material.empty())
      EXPECT_NE(chosen->ListView1->Items()[0].SubItems[2].find(c.choice.material == "foil" ? "Foil" : c.choice.material),
                std::string::npos);
  }
}

TEST(QuotePricing, EntriesAreFoundWithoutRegardToCase) {
  const std::vector<std::string> entries = {"Vinyl", "Foil gold", "ПЛЁНКА"};
  EXPECT_EQ(cli::EntryIndex(entries, "vinyl"), 0);
  EXPECT_EQ(cli::EntryIndex(entries, "FOIL GOLD"), 1);
  // The whole entry has to match: Foil alone does not find Foil gold. A name that is not found,
  // the empty one included, gives -1.
  EXPECT_EQ(cli::EntryIndex(entries, "Foil"), -1);
  EXPECT_EQ(cli::EntryIndex(entries, ""), -1);
}

}  // namespace
