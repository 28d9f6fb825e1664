/*
 * Starts the length, area and cost tools by number on a prepared document and checks the windows,
 * messages and settings they leave behind. Each test sets editor.document, and the ini file where
 * one is needed, before RunStarter, since a tool reads both as it starts. The windows are then
 * fetched with Shown and worked with headless clicks and keys. A window closed with OK goes away
 * only when the event loop handles its messages, so ProcessMessages has to run before Shown is
 * asked again.
 */
#include "EditorTestSupport.h"
#include "Fixtures.h"
#include "entry/ToolRegistry.h"
#include "illustrator/GeometryModel.h"
#include "illustrator/Session.h"
#include "peers/headless/User.h"
#include "tools/measure/LengthForm.h"
#include "tools/measure/ScaleForm.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/EventLoop.h"

namespace {

namespace fx = host::fixtures;
// Path coordinates are in points: divide millimetres by k to build a path.
constexpr double k = illustrator::kMmPerPoint;

class MeasureToolsTest : public EditorTest {
 protected:
  // A horizontal open path of the given length in millimetres.
  static host::ItemPtr Line(double mm, double y = 0) {
    // Only the length is converted; y is taken in points as it stands, which does not matter for a
    // horizontal line.
    return host::Item::Path({host::PathPoint::Corner(0, y), host::PathPoint::Corner(mm / k, y)}, false);
  }
  static host::ItemPtr Rect(double leftMm, double topMm, double wMm, double hMm) {
    return RectMm(leftMm, topMm, wMm, hMm);
  }
};

TEST_F(MeasureToolsTest, LengthShowsTheTotalInItsWindowAndTheCommonPrice) {
  WriteFile("ini/AI/Length/Config.ini", "[eLength]\r\nelCost=0.5\r\n");
  editor.document = fx::Selected({Line(100), Line(23.4567, 10)});
  entry::RunStarter(2);
  auto windows = Shown<tools::TeLengthFm>();
  ASSERT_EQ(windows.size(), 1u);
  tools::TeLengthFm& w = *windows[0];
  // Compared with a tolerance because the length went from millimetres to points and back.
  EXPECT_NEAR(w.D.TotalLength, 123.4567, 1e-9);
  EXPECT_EQ(w.RaloNumericEdit1->Text(), "123.4567");
  EXPECT_NEAR(w.RaloNumericEdit3->Value(), 123.4567 * 0.5, 1e-9);
  // The length cannot be typed into.
  headless::Type(*w.RaloNumericEdit1, "9");
  EXPECT_EQ(w.RaloNumericEdit1->Text(), "123.4567");
  // Two starts leave two independent windows.
  entry::RunStarter(2);
  EXPECT_EQ(Shown<tools::TeLengthFm>().size(), 2u);
}

// The field shows the price per metre while Value and the file hold it per millimetre: typing 2
// stores 0.002, and 1234.5 mm then cost 2.469.
TEST_F(MeasureToolsTest, LengthInMetresAndThePriceHeldPerMillimetre) {
  WriteFile("ini/AI/Length/Config.ini", "[eLength]\r\nelUnits=1\r\n");
  editor.document = fx::Selected({Line(1234.5)});
  entry::RunStarter(2);
  tools::TeLengthFm& w = *Shown<tools::TeLengthFm>().at(0);
  EXPECT_EQ(w.RaloNumericEdit1->Text(), "1.2345");
  w.elCost->SetFocus();
  // Selecting the whole text makes the typed digit replace the old price instead of being inserted
  // into it.
  w.elCost->SetSelection(0, static_cast<int>(w.elCost->Text().size()));
  headless::Type(*w.elCost, "2");
  EXPECT_DOUBLE_EQ(w.elCost->Value(), 0.002);
  EXPECT_NEAR(w.RaloNumericEdit3->Value(), 1234.5 * 0.002, 1e-9);
  headless::Click(*w.OKButton);
  vcl::EventLoop::Instance().ProcessMessages();
  EXPECT_TRUE(Shown<tools::TeLengthFm>().empty());
  auto ini = platform->OpenIni(tools::LengthConfigPath);
  EXPECT_EQ(ini->ReadString("eLength", "elCost", ""), "0.002");
  EXPECT_EQ(ini->ReadString("eLength", "elUnits", ""), "1");
}

TEST_F(MeasureToolsTest, PickingAUnitChangesTheDecimals) {
  editor.document = fx::Selected({Line(1234.5)});
  entry::RunStarter(2);
  tools::TeLengthFm& w = *Shown<tools::TeLengthFm>().at(0);
  // Picking a unit sets its own number of decimals: three for metres, two for inches (1234.5 /
  // 25.4 = 48.602, shown as 48.60) and none for millimetres. Before a pick, the same length in
  // metres shows as 1.2345.
  const std::pair<int, const char*> cases[] = {{1, "1.235"}, {2, "48.60"}, {0, "1235"}};
  for (auto [unit, text] : cases) {
    headless::PickComboItem(*w.elUnits, unit);
    EXPECT_EQ(w.RaloNumericEdit1->Text(), text) << unit;
  }
}

TEST_F(MeasureToolsTest, AZeroTotalOpensNoWindowAndUpdateKeepsTheOldValues) {
  // A path with one point has no length, so the total is zero.
  editor.document = fx::Selected({host::Item::Path({host::PathPoint::Corner(5, 5)}, false)});
  entry::RunStarter(2);
  EXPECT_TRUE(Shown<tools::TeLengthFm>().empty());

  editor.document = fx::Selected({Line(50)});
  entry::RunStarter(2);
  tools::TeLengthFm& w = *Shown<tools::TeLengthFm>().at(0);
  w.elCost->SetValue(3);
  // 77 is not 50 times 3, so a recalculation during the failed update would show.
  w.RaloNumericEdit3->SetValue(77);
  editor.document->selection.clear();
  headless::Click(*w.Button3);
  EXPECT_NEAR(w.RaloNumericEdit1->Value(), 50, 1e-9);
  EXPECT_DOUBLE_EQ(w.RaloNumericEdit3->Value(), 77);
  EXPECT_EQ(platform->Messages.back(), "Select objects!");
  // Update stored the price alone.
  auto ini = platform->OpenIni(tools::LengthConfigPath);
  // OK stores the unit as well, as the metre test shows; the update button does not.
  EXPECT_EQ(ini->ReadSectionKeys("eLength"), (std::vector<std::string>{"elCost"}));

  // Selection and layer are replaced together so that the selected item is still part of the
  // document.
  editor.document->selection = {Line(10)};
  editor.document->layers[0].items = editor.document->selection;
  headless::Click(*w.Button3);
  EXPECT_NEAR(w.RaloNumericEdit1->Value(), 10, 1e-9);
  // The new length times the price set above: 10 * 3.
  EXPECT_NEAR(w.RaloNumericEdit3->Value(), 30, 1e-9);
  EXPECT_EQ(Shown<tools::TeLengthFm>().size(), 1u);
}

TEST_F(MeasureToolsTest, AWindowClosedWhileItsUpdateRunsIsLeftAlone) {
  editor.document = fx::Selected({Line(50)});
  entry::RunStarter(2);
  tools::TeLengthFm* w = Shown<tools::TeLengthFm>().at(0);
  // While the collector lets messages through, the user closes the window with OK.
  platform->Script("TCollectorFm", [w](vcl::Form&) {
    // This runs inside the click on Button3 below. The window is freed here, so w must not be used
    // after that click, and the checks go through Shown and the global pointer instead.
    headless::Click(*w->OKButton);
    vcl::EventLoop::Instance().ProcessMessages();  // the release is carried out
  });
  headless::Click(*w->Button3);  // must not touch the freed window
  EXPECT_TRUE(Shown<tools::TeLengthFm>().empty());
  EXPECT_EQ(tools::eLengthFm, nullptr);
}

TEST_F(MeasureToolsTest, ItemsThatAreNotCurvesAreCountedInTheMessage) {
  editor.document = fx::Selected({Line(10), host::Item::Other(host::kText, 0, 0, 5, 5),
                                  host::Item::Other(host::kPlaced, 0, 0, 5, 5)});
  entry::RunStarter(2);
  // The number at the end counts the skipped items, here the text and the placed one. The line is
  // still measured and gets its window.
  EXPECT_EQ(platform->Messages, (std::vector<std::string>{"Lost object not in curves2"}));
  EXPECT_EQ(Shown<tools::TeLengthFm>().size(), 1u);
}

TEST_F(MeasureToolsTest, AreaIsOuterMinusHolesInTheSavedUnit) {
  // The outer rectangle has 100 * 50 = 5000 square millimetres and the hole 20 * 20 = 400. That
  // leaves 4600, or 0.0046 square metres.
  auto compound = host::Item::Container(host::kCompoundPath, {Rect(0, 50, 100, 50), Rect(10, 40, 20, 20)});
  editor.document = fx::Selected({compound});
  entry::RunStarter(3);
  auto windows = Shown<tools::TScaleFm>();
  ASSERT_EQ(windows.size(), 1u);
  const auto& rows = windows[0]->ListView1->Items();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].Caption, "Object Area");
  EXPECT_EQ(rows[0].SubItems[0], "0.0046");  // square metres without a settings file
  EXPECT_EQ(rows[2].Caption, "Outer Area");
  EXPECT_EQ(rows[2].SubItems[0], "0.005");
  EXPECT_EQ(rows[3].SubItems[0], "0.0004");
  EXPECT_EQ(rows[5].Caption, "Bitmap Area");
  EXPECT_EQ(rows[5].SubItems[0], "");
  EXPECT_EQ(windows[0]->esUnits->ItemIndex(), 0);  // while the box shows "mm"

  // Choosing square millimetres and OK stores the code; the next start uses it.
  headless::PickComboItem(*windows[0]->esUnits, 0);
  headless::Click(*windows[0]->Button1);
  // Lets the first window go, so that at(0) below can only be the one from the next start.
  vcl::EventLoop::Instance().ProcessMessages();
  EXPECT_TRUE(Shown<tools::TScaleFm>().empty());
  entry::RunStarter(3);
  EXPECT_EQ(Shown<tools::TScaleFm>().at(0)->ListView1->Items()[0].SubItems[0], "4600");
}

TEST_F(MeasureToolsTest, AreaInDecimetresAndNothingCollected) {
  WriteFile("ini/AI/Scale/Config.ini", "[Units]\r\nesUnits=3\r\n");
  editor.document = fx::Selected({Rect(0, 100, 100, 100)});
  entry::RunStarter(3);
  // 100 by 100 millimetres are exactly one square decimetre.
  EXPECT_EQ(Shown<tools::TScaleFm>().at(0)->ListView1->Items()[0].SubItems[0], "1");
  EXPECT_EQ(Shown<tools::TScaleFm>().at(0)->esUnits->ItemIndex(), 3);
  editor.document = fx::Selected({});
  entry::RunStarter(3);
  // The second start finds nothing and opens no window; the one counted here is from the first
  // start.
  EXPECT_EQ(Shown<tools::TScaleFm>().size(), 1u);
}

TEST_F(MeasureToolsTest, AnEmptySelectionIsReportedOnceByEveryMeasuringTool) {
  for (int id : {2, 3, 4}) {  // Length, Area, Cost
    editor.document = fx::Selected({});
    // Cleared for each tool, because the comparison below covers the whole list and would also
    // fail on a second message.
    platform->Messages.clear();
    entry::RunStarter(id);
    EXPECT_EQ(platform->Messages, std::vector<std::string>{"Select objects!"}) << "tool " << id;
    EXPECT_TRUE(Shown<vcl::Form>().empty()) << "tool " << id;
  }
}

}  // namespace
