// The editing tools that move and resize (Align and distribute, Set size, Replace) on the
// simulated editor, driven through their windows as a user would.
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "EditScenarios.h"
#include "EditorTestSupport.h"
#include "entry/ToolRegistry.h"
#include "illustrator/GeometryModel.h"
#include "illustrator/Session.h"
#include "peers/headless/User.h"
#include "tools/edit/AlignForm.h"
#include "tools/edit/ReplaceForm.h"
#include "tools/edit/SetSizeForm.h"
#include "ui/vcl/EventLoop.h"

namespace {

constexpr double f = illustrator::kMmPerPoint;
using scenarios::Rect;

host::Bounds BoxOf(const host::Item& item) {
  host::Bounds b{};
  EXPECT_TRUE(host::ItemBounds(item, b));
  return b;
}

class EditToolsTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    tools::MasterShape = {};
  }
  void TearDown() override {
    tools::MasterShape = {};
    EditorTest::TearDown();
  }
  tools::TAlignFm& OpenAlign() {
    entry::RunStarter(39);
    auto w = Shown<tools::TAlignFm>();
    EXPECT_EQ(w.size(), 1u);
    return *w.at(0);
  }
  tools::TSetSizeFm& OpenSetSize() {
    entry::RunStarter(41);
    return *Shown<tools::TSetSizeFm>().at(0);
  }
  tools::TReplaceFm& OpenReplace() {
    entry::RunStarter(47);
    return *Shown<tools::TReplaceFm>().at(0);
  }
  int Redraws() { return editor.faults.calls["REFR"]; }
  host::Item& Named(const std::string& name) {
    for (auto& layer : editor.document->layers)
      for (auto& it : layer.items)
        if (it->name == name) return *it;
    throw std::runtime_error("no item " + name);
  }
};

// ------------------------------------------------------------------ Align

// Every case against the placement tables: the reference R (120 x 60 at left 100, top 500) and the
// moved M (30 x 90) of another size. Across: where M's centre goes from R's left L, centre cx and
// right Rt; up: from R's top T, middle cy and bottom B, with M's half extents w and h.
TEST_F(EditToolsTest, EveryAlignmentCasePutsTheMovedCentreWhereTheTablesSay) {
  const double L = 100, Rt = 220, cx = 160, T = 500, B = 440, cy = 470, w = 15, h = 45;
  const double outsideLeft = L - w, leftAligned = L + w, centre = cx, rightAligned = Rt - w, outsideRight = Rt + w;
  const double above = T + h, topAligned = T - h, middle = cy, bottomAligned = B + h, below = B - h;
  const double columns[5] = {outsideLeft, leftAligned, centre, rightAligned, outsideRight};
  const double rows[5] = {above, topAligned, middle, bottomAligned, below};
  struct Expected {
    double x, y;
  };
  std::vector<Expected> table;
  for (double y : rows)
    for (double x : columns) table.push_back({x, y});
  const Expected ring[8] = {{L, T}, {cx, T}, {Rt, T}, {L, cy}, {Rt, cy}, {L, B}, {cx, B}, {Rt, B}};
  table.insert(table.end(), std::begin(ring), std::end(ring));
  ASSERT_EQ(table.size(), 33u);

  editor.document = scenarios::AlignPair();
  tools::TAlignFm& window = OpenAlign();
  for (int n = 1; n <= 33; ++n) {
    editor.document = scenarios::AlignPair();
    vcl::SpeedButton& button = *window.T_PanelSB[n - 1];
    ASSERT_EQ(button.Name, "T_PanelSB" + std::to_string(n));
    ASSERT_EQ(button.Tag, n);
    const int before = Redraws();
    headless::Click(button);
    const host::Bounds m = BoxOf(Named("M")), r = BoxOf(Named("R"));
    EXPECT_NEAR((m.left + m.right) / 2, table[n - 1].x, 1e-9) << "case " << n;
    EXPECT_NEAR((m.top + m.bottom) / 2, table[n - 1].y, 1e-9) << "case " << n;
    EXPECT_NEAR(m.right - m.left, 30, 1e-9) << "case " << n;
    EXPECT_NEAR(m.top - m.bottom, 90, 1e-9) << "case " << n;
    EXPECT_EQ(r.left, 100) << "the reference stays, case " << n;
    EXPECT_EQ(r.top, 500) << "the reference stays, case " << n;
    EXPECT_EQ(Redraws(), before + 1) << "case " << n;
  }
  EXPECT_TRUE(platform->Messages.empty());
}

TEST_F(EditToolsTest, AlignWantsExactlyTwoShapesAndMovesNothingOnFailure) {
  editor.document = host::fixtures::Selected({Rect(0, 100, 10, 10, "one")});
  tools::TAlignFm& window = OpenAlign();
  headless::Click(*window.T_PanelSB[12]);
  editor.document = host::fixtures::Selected({Rect(0, 100, 10, 10, "a"), Rect(50, 100, 10, 10, "b"),
                                              Rect(90, 100, 10, 10, "c")});
  headless::Click(*window.T_PanelSB[12]);
  editor.document.reset();
  headless::Click(*window.T_PanelSB[12]);
  EXPECT_EQ(platform->Messages, std::vector<std::string>(3, "Select two shapes!"));
  EXPECT_EQ(Redraws(), 0);

  // The write fails: nothing is moved and no redraw is asked for.
  editor.document = scenarios::AlignPair();
  editor.faults.failMembers = {"Position"};
  headless::Click(*window.T_PanelSB[12]);
  EXPECT_EQ(BoxOf(Named("M")).left, 300);
  EXPECT_EQ(Redraws(), 0);
}

// Three shapes of different sizes, not in position order; the collection order is kept.
TEST_F(EditToolsTest, DistributionLaysShapesOutWithTheGapKeepingTheirOwnTopsOrLefts) {
  struct Case {
    int direction;
    double gap;  // millimetres
  };
  const Case cases[] = {{1, 0}, {1, 5}, {1, -3}, {2, 0}, {2, 5}, {2, -3}};
  for (const Case& c : cases) {
    editor.document = host::fixtures::Selected({RectMm(50, 40, 20, 10, "a"), RectMm(10, 90, 15, 30, "b"),
                                                RectMm(80, 20, 5, 8, "c")});
    tools::TAlignFm& window = OpenAlign();
    window.T_PanelDistrOffset->SetValue(c.gap);
    headless::Click(c.direction == 1 ? *window.T_PanelDistrBH : *window.T_PanelDistrBV);
    const char* names[3] = {"a", "b", "c"};
    const double widths[3] = {20, 15, 5}, heights[3] = {10, 30, 8};
    const double lefts[3] = {50, 10, 80}, tops[3] = {40, 90, 20};
    // The selection's box: left 10, bottom 12.
    double run = c.direction == 1 ? 10 : 12;
    for (int i = 0; i < 3; ++i) {
      const host::Bounds b = BoxOf(Named(names[i]));
      SCOPED_TRACE(std::string(names[i]) + " direction " + std::to_string(c.direction) + " gap " +
                   std::to_string(c.gap));
      EXPECT_NEAR(b.right - b.left, widths[i] / f, 1e-9);
      EXPECT_NEAR(b.top - b.bottom, heights[i] / f, 1e-9);
      if (c.direction == 1) {
        EXPECT_NEAR(b.left * f, run, 1e-9);
        EXPECT_NEAR(b.top * f, tops[i], 1e-9);
        run += widths[i] + c.gap;
      } else {
        EXPECT_NEAR(b.bottom * f, run, 1e-9);
        EXPECT_NEAR(b.left * f, lefts[i], 1e-9);
        run += heights[i] + c.gap;
      }
    }
    EXPECT_EQ(Redraws(), 1);
    headless::ClickCloseBox(window);
    vcl::EventLoop::Instance().ProcessMessages();
    editor.faults = {};
  }
  // Fewer than two: nothing happens and nothing is shown.
  editor.document = host::fixtures::Selected({RectMm(50, 40, 20, 10, "a")});
  tools::TAlignFm& window = OpenAlign();
  headless::Click(*window.T_PanelDistrBH);
  EXPECT_EQ(BoxOf(Named("a")).left * f, 50);
  EXPECT_EQ(Redraws(), 0);
  EXPECT_TRUE(platform->Messages.empty());
}

// The distance is typed in the unit shown and stored in millimetres, with the unit's index.
TEST_F(EditToolsTest, AlignUnitBoxShowsTheDistanceConvertedAndSavesMillimetres) {
  tools::TAlignFm& window = OpenAlign();
  EXPECT_EQ(window.T_PanelDistrOffset->Text(), "0.00");
  headless::PickComboItem(*window.ecUnits, 2);
  window.T_PanelDistrOffset->SetFocus();
  window.T_PanelDistrOffset->SetSelection(0, static_cast<int>(window.T_PanelDistrOffset->Text().size()));
  headless::Type(*window.T_PanelDistrOffset, "1");
  headless::MoveFocusAway(*window.T_PanelDistrOffset);
  EXPECT_NEAR(window.T_PanelDistrOffset->Value(), 25.4, 1e-9);
  headless::PressKey(window, 27);  // Escape closes and saves
  vcl::EventLoop::Instance().ProcessMessages();
  EXPECT_FALSE(tools::AlignOpen);
  auto ini = platform->OpenIni(tools::AlignConfigPath);
  EXPECT_EQ(ini->ReadString("Main", "T_PanelDistrOffset", ""), "25.4");
  EXPECT_EQ(ini->ReadString("Main", "ecUnits", ""), "2");

  // The next window shows the saved distance in inches; in millimetres it is the stored value.
  tools::TAlignFm& again = OpenAlign();
  EXPECT_EQ(again.ecUnits->ItemIndex(), 2);
  EXPECT_EQ(again.T_PanelDistrOffset->Text(), "1.0000");
  headless::PickComboItem(*again.ecUnits, 0);
  EXPECT_EQ(again.T_PanelDistrOffset->Text(), "25.40");
}

// ------------------------------------------------------------------ Set size

TEST_F(EditToolsTest, SetSizeGivesTheLargestOrSmallestExtentInEachMode) {
  // A tall narrow shape (10 x 40 mm) and a short wide one (30 x 10 mm).
  struct Case {
    int mode;
    bool maximum;
    double width, height;  // what both shapes get; 0: each keeps its own
  };
  const Case cases[] = {{1, true, 30, 0}, {1, false, 10, 0}, {2, true, 0, 40},
                        {2, false, 0, 10}, {3, true, 30, 40}, {3, false, 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.maximum ? " max" : " min"));
    editor.document = host::fixtures::Selected({RectMm(10, 100, 10, 40, "tall"), RectMm(50, 30, 30, 10, "wide")});
    tools::TSetSizeFm& window = OpenSetSize();
    EXPECT_TRUE(window.T_PanelSetSizeMax->Checked()) << "every window starts with the maximum";
    if (!c.maximum) headless::SetChecked(*window.T_PanelSetSizeMin, true);
    EXPECT_EQ(window.T_PanelSetSizeMax->Checked(), c.maximum);
    vcl::SpeedButton* buttons[3] = {window.T_PanelSetSizeWB, window.T_PanelSetSizeHB, window.T_PanelSetSizeWHB};
    headless::Click(*buttons[c.mode - 1]);
    const struct {
      const char* name;
      double left, top, width, height;
    } own[2] = {{"tall", 10, 100, 10, 40}, {"wide", 50, 30, 30, 10}};
    for (const auto& s : own) {
      const host::Bounds b = BoxOf(Named(s.name));
      EXPECT_NEAR((b.right - b.left) * f, c.width ? c.width : s.width, 1e-9) << s.name;
      EXPECT_NEAR((b.top - b.bottom) * f, c.height ? c.height : s.height, 1e-9) << s.name;
      EXPECT_NEAR(b.left * f, s.left, 1e-9) << s.name << " keeps its top-left corner";
      EXPECT_NEAR(b.top * f, s.top, 1e-9) << s.name << " keeps its top-left corner";
    }
    EXPECT_EQ(Redraws(), 1);
    headless::PressKey(window, 27);
    vcl::EventLoop::Instance().ProcessMessages();
    editor.faults = {};
  }
  // One shape: nothing happens and nothing is shown.
  editor.document = host::fixtures::Selected({RectMm(10, 100, 10, 40, "tall")});
  headless::Click(*OpenSetSize().T_PanelSetSizeWHB);
  EXPECT_NEAR((BoxOf(Named("tall")).right - BoxOf(Named("tall")).left) * f, 10, 1e-9);
  EXPECT_EQ(Redraws(), 0);
  EXPECT_TRUE(platform->Messages.empty());
}

TEST_F(EditToolsTest, SetSizeStopsAtAFailedWriteAndKeepsWhatWasWritten) {
  editor.document = host::fixtures::Selected({RectMm(10, 100, 10, 40, "tall"), RectMm(50, 30, 30, 10, "wide"),
                                              RectMm(0, 0, 5, 5, "small")});
  tools::TSetSizeFm& window = OpenSetSize();
  // The third Width write fails (the collection reads Width once per item, before).
  editor.faults.keepLog = true;
  editor.faults.failAtCall = 0;
  host::Editor twin;
  twin.document = host::fixtures::Selected({RectMm(10, 100, 10, 40, "tall"), RectMm(50, 30, 30, 10, "wide"),
                                            RectMm(0, 0, 5, 5, "small")});
  // A dry run on the twin finds the number of the third Width write.
  {
    host::EditorFactory twinFactory(twin);
    illustrator::SetApplicationFactory(&twinFactory);
    illustrator::ResetSession();
    twin.faults.keepLog = true;
    tools::ApplyCommonSize(1, true);
    illustrator::SetApplicationFactory(&factory);
    illustrator::ResetSession();
  }
  int writes = 0, failAt = 0;
  for (size_t i = 0; i < twin.faults.log.size(); ++i)
    if (twin.faults.log[i] == "Width" && ++writes == 6) failAt = static_cast<int>(i + 1);
  ASSERT_GT(failAt, 0);
  editor.faults.failAtCall = failAt;
  headless::Click(*window.T_PanelSetSizeWB);
  EXPECT_NEAR((BoxOf(Named("tall")).right - BoxOf(Named("tall")).left) * f, 30, 1e-9);
  EXPECT_NEAR((BoxOf(Named("wide")).right - BoxOf(Named("wide")).left) * f, 30, 1e-9);
  EXPECT_NEAR((BoxOf(Named("small")).right - BoxOf(Named("small")).left) * f, 5, 1e-9);
  EXPECT_EQ(Redraws(), 0);
}

// ------------------------------------------------------------------ Replace

TEST_F(EditToolsTest, ReplaceCentresCopiesOfTheMasterOnEachShapeInTheActiveLayer) {
  // A master of 20 x 10 points and a shape whose box centre is at (100 mm, 50 mm).
  editor.document = host::fixtures::Selected({Rect(0, 800, 20, 10, "master")});
  editor.document->layers.push_back(host::Layer{"Top", {RectMm(90, 60, 20, 20, "shape")}});
  editor.document->activeLayer = 1;
  tools::TReplaceFm& window = OpenReplace();
  headless::Click(*window.SpeedButton2);
  editor.document->selection = {editor.document->layers[1].items[0]};
  headless::Click(*window.SpeedButton3);
  EXPECT_TRUE(platform->Messages.empty());
  const auto& top = editor.document->layers[1].items;
  ASSERT_EQ(top.size(), 1u) << "the shape is gone, its copy is in the active layer";
  EXPECT_EQ(top[0]->name, "master");
  const host::Bounds b = BoxOf(*top[0]);
  EXPECT_NEAR(b.left, 100 / f - 10, 1e-9);
  EXPECT_NEAR(b.top, 50 / f + 5, 1e-9);
  EXPECT_NEAR(b.right - b.left, 20, 1e-9);
  EXPECT_EQ(editor.document->layers[0].items.size(), 1u) << "the master stays";
  EXPECT_EQ(Redraws(), 1);
  EXPECT_TRUE(Shown<tools::TReplaceFm>().size() == 1 && vcl::AllForms().size() == 1)
      << "the progress window closed itself";
}

// The master selected with the shapes is kept; a shape in another layer with the master's
// z-order number is not the master and is replaced.
TEST_F(EditToolsTest, ReplaceSkipsTheMasterAloneAndMatchesTheCommonScenario) {
  editor.document = scenarios::ReplaceScene();
  tools::TReplaceFm& window = OpenReplace();
  headless::Click(*window.SpeedButton2);
  scenarios::SelectReplaced(*editor.document);
  headless::Click(*window.SpeedButton3);
  const std::string dump = host::DumpDocument(*editor.document);
  EXPECT_EQ(dump, scenarios::kReplace) << dump;
  EXPECT_EQ(Redraws(), 1);
}

// The copies a Replace makes share the master's points until one of them is changed: a point set
// through automation, a second move or a scale changes that copy alone, a change of the master
// changes none of its copies, and the Replace makes the calls it always made.
TEST_F(EditToolsTest, ReplaceCopiesShareTheMastersPointsUntilOneOfThemIsChanged) {
  editor.document = scenarios::ReplaceScene();
  tools::TReplaceFm& window = OpenReplace();
  headless::Click(*window.SpeedButton2);
  scenarios::SelectReplaced(*editor.document);
  editor.faults.calls.clear();
  headless::Click(*window.SpeedButton3);
  // What a Replace of three shapes has always asked of the editor.
  const std::map<std::string, int> calls = {
      {"Blue", 8},  {"Delete", 3}, {"Duplicate", 3}, {"FillColor", 8}, {"Filled", 8}, {"Green", 8},
      {"Height", 9}, {"Name", 4}, {"PageItemType", 4}, {"Position", 11}, {"REFR", 1}, {"Red", 8},
      {"Width", 9}, {"ZOrderPosition", 8}, {"aiAD", 9}, {"aiCL", 3}, {"aiFS", 1}, {"bAl1", 1},
      {"dIm1", 1}, {"default member", 1}, {"gEo2", 1}, {"sele", 3}};
  EXPECT_EQ(editor.faults.calls, calls);
  const auto& items = editor.document->layers[0].items;
  ASSERT_EQ(items.size(), 4u);
  for (size_t i = 1; i < 4; ++i) EXPECT_TRUE(items[i]->points.Shares(items[0]->points)) << "copy " << i;

  auto points = [](const host::Item& it) {
    std::string out;
    for (const host::PathPoint& p : it.points)
      for (double v : {p.ax, p.ay, p.lx, p.ly, p.rx, p.ry}) out += std::to_string(v) + " ";
    return out;
  };
  editor.document->selection = {items[0], items[1], items[2], items[3]};
  auto doc = illustrator::IllustratorApp->Get(illustrator::fourcc("aiAD")).AsObject();
  const auto sel = doc->Get(illustrator::fourcc("sele")).AsArray();
  // Reading a copy's points through automation, as the collection does, changes nothing.
  for (const char* member : {"Anchor", "LeftDirection", "RightDirection", "PointType", "Selected"})
    sel[3].AsObject()->Get("PathPoints").AsObject()->Call("Item", {1}).AsObject()->Get(member);
  EXPECT_TRUE(items[3]->points.Shares(items[0]->points)) << "reading a copy's points gave it points of its own";
  // Each change, made to the item given, leaves every other item's points as they read before.
  auto alone = [&](size_t changed, const char* what, const std::function<void(const illustrator::ObjectRef&)>& change) {
    std::vector<std::string> before;
    for (const auto& it : items) before.push_back(points(*it));
    change(sel[changed].AsObject());
    EXPECT_NE(points(*items[changed]), before[changed]) << what;
    for (size_t i = 0; i < items.size(); ++i)
      if (i != changed) EXPECT_EQ(points(*items[i]), before[i]) << "item " << i << " changed when " << what;
  };
  auto anchor = [](const illustrator::ObjectRef& item, int index, double x, double y) {
    item->Get("PathPoints").AsObject()->Call("Item", {index}).AsObject()->Put("Anchor", illustrator::Variant::Point(x, y));
  };
  double x = 1, y = 1;
  alone(1, "a point of a copy was set", [&](const illustrator::ObjectRef& a) {
    anchor(a, 1, 0, 0);
    EXPECT_FALSE(items[1]->points.Shares(items[0]->points));
    a->Get("Position").AsPoint(x, y);
    EXPECT_EQ(x, 0) << "the box follows the point set";
  });
  alone(2, "a copy was moved again", [&](const illustrator::ObjectRef& b) {
    b->Put("Position", illustrator::Variant::Point(10, 20));
    b->Get("Position").AsPoint(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
  });
  alone(3, "a copy was scaled", [&](const illustrator::ObjectRef& c) {
    c->Put("Width", 40.0);
    EXPECT_NEAR(c->Get("Width").AsDouble(), 40, 1e-9);
  });
  alone(0, "the master was reshaped and moved", [&](const illustrator::ObjectRef& star) {
    // Its copies all have points of their own by now: the master's are changed in place.
    anchor(star, 1, 0, 700);
    star->Get("Position").AsPoint(x, y);
    EXPECT_EQ(x, 0) << "the box follows the point set";
    star->Put("Position", illustrator::Variant::Point(0, 800));
    anchor(star, 2, 5, 5);
  });
}

TEST_F(EditToolsTest, ReplaceAsksForAMasterAndASelection) {
  editor.document = scenarios::ReplaceScene();
  tools::TReplaceFm& window = OpenReplace();
  headless::Click(*window.SpeedButton3);  // no master yet
  editor.document->selection.clear();
  headless::Click(*window.SpeedButton3);  // nothing selected
  headless::Click(*window.SpeedButton2);  // set master with nothing selected
  scenarios::SelectReplaced(*editor.document);
  headless::Click(*window.SpeedButton2);  // set master with four selected
  EXPECT_EQ(platform->Messages, (std::vector<std::string>{"Set master-shape!", "Select objects!",
                                                          "Select ONE shape!", "Select ONE shape!"}));
  EXPECT_TRUE(tools::MasterShape.IsEmpty());

  // The master deleted in the editor: asked for again, and a new master fixes it.
  platform->Messages.clear();
  editor.document->selection = {editor.document->layers[0].items[0]};
  headless::Click(*window.SpeedButton2);
  editor.document->Remove(editor.document->layers[0].items[0].get());
  editor.document->selection = {editor.document->layers[0].items[0]};
  headless::Click(*window.SpeedButton3);
  EXPECT_EQ(platform->Messages, std::vector<std::string>{"Set master-shape!"});
  EXPECT_EQ(editor.document->layers[0].items.size(), 2u) << "nothing replaced";
  editor.document->selection = {editor.document->layers[1].items[0]};  // b
  headless::Click(*window.SpeedButton2);
  editor.document->selection = {editor.document->layers[0].items[0]};  // a
  headless::Click(*window.SpeedButton3);
  EXPECT_EQ(platform->Messages.size(), 1u);
  EXPECT_EQ(editor.document->layers[0].items.back()->name, "b") << "a copy of the new master";
}

// A selection whose one item yields no collected shape sets no master: the message is shown and
// the previous master stays in use.
TEST_F(EditToolsTest, AMasterThatCollectsNothingKeepsThePreviousMaster) {
  editor.document = scenarios::ReplaceScene();
  auto group = host::Item::Container(host::kGroup, {Rect(400, 400, 5, 5, "inner")});
  group->name = "group";
  editor.document->layers[0].items.push_back(group);
  tools::TReplaceFm& window = OpenReplace();
  headless::Click(*window.SpeedButton2);  // the star
  editor.document->selection = {group};
  editor.faults.failMembers = {"PageItems"};  // the group cannot be read
  headless::Click(*window.SpeedButton2);
  editor.faults.failMembers.clear();
  EXPECT_EQ(platform->Messages, std::vector<std::string>{"Select ONE shape!"});
  editor.document->selection = {editor.document->layers[0].items[1]};  // a
  headless::Click(*window.SpeedButton3);
  EXPECT_EQ(editor.document->layers[0].items.back()->name, "star") << "the first master still replaces";
}

// The second copy's Duplicate fails: the first copy and the first deletion stay, the redraw runs.
TEST_F(EditToolsTest, AFailureInTheMiddleOfAReplacementKeepsWhatWasDoneAndRedraws) {
  auto run = [&](host::Editor& e, int failAt) {
    e.document = scenarios::ReplaceScene();
    e.faults.keepLog = true;
    tools::MasterShape = {};
    tools::TReplaceFm& window = OpenReplace();
    headless::Click(*window.SpeedButton2);
    scenarios::SelectReplaced(*e.document);
    e.faults.log.clear();
    e.faults.total = 0;
    e.faults.failAtCall = failAt;
    headless::Click(*window.SpeedButton3);
    headless::PressKey(window, 27);
    vcl::EventLoop::Instance().ProcessMessages();
  };
  run(editor, 0);
  int duplicates = 0, failAt = 0;
  for (size_t i = 0; i < editor.faults.log.size(); ++i)
    if (editor.faults.log[i] == "Duplicate" && ++duplicates == 2) failAt = static_cast<int>(i + 1);
  ASSERT_EQ(duplicates, 3) << "a, b and c are copied, the star is not";
  editor.faults = {};
  run(editor, failAt);
  const auto& front = editor.document->layers[0].items;
  ASSERT_EQ(front.size(), 3u) << "star, c and the copy for a";
  EXPECT_EQ(front[0]->name, "star");
  EXPECT_EQ(front[1]->name, "c");
  EXPECT_EQ(front[2]->name, "star");
  EXPECT_EQ(editor.document->layers[1].items.size(), 1u) << "b was not replaced";
  EXPECT_EQ(Redraws(), 1);
}

// ------------------------------------------------------------------ the error policy

// A failed automation call ends these operations quietly; any other failure (a programming
// error, bad_alloc) is no end of an operation and must reach the crash log through the caller.
// Each case breaks the last call of one member with a std::logic_error instead.
TEST_F(EditToolsTest, OnlyAnAutomationFailureEndsAnOperationQuietly) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<host::Document>()> document;
    const char* member;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"align", scenarios::AlignPair, "Position", [] { tools::AlignToReference(13); }},
      {"distribute", scenarios::AlignPair, "Position", [] { tools::DistributeSelection(5, 1); }},
      {"set size", scenarios::SizePair, "Width", [] { tools::ApplyCommonSize(1, true); }},
      {"replace", scenarios::ReplaceScene, "Delete",
       [this] {
         headless::Click(*OpenReplace().SpeedButton2);
         scenarios::SelectReplaced(*editor.document);
         tools::ShowReplaceProgress();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    editor.faults = {};
    editor.faults.keepLog = true;
    editor.document = c.document();
    tools::MasterShape = {};
    c.run();
    int last = 0;
    for (size_t i = 0; i < editor.faults.log.size(); ++i)
      if (editor.faults.log[i] == c.member) last = static_cast<int>(i + 1);
    ASSERT_GT(last, 0) << "the clean run never called " << c.member;

    editor.faults = {};
    editor.document = c.document();
    tools::MasterShape = {};
    editor.faults.beforeCall = [this, last] {
      if (editor.faults.total + 1 == last) throw std::logic_error("not an automation failure");
    };
    EXPECT_THROW(c.run(), std::logic_error);
    editor.faults.beforeCall = nullptr;
    for (vcl::Form* form : Shown<tools::TReplaceFm>()) form->Close();
    vcl::EventLoop::Instance().ProcessMessages();
  }
}

// ------------------------------------------------------------------ the common scenarios and the flags

TEST_F(EditToolsTest, AlignAndSetSizeMatchTheCommonScenarios) {
  editor.document = scenarios::AlignPair();
  headless::Click(*OpenAlign().T_PanelSB[12]);
  EXPECT_EQ(host::DumpDocument(*editor.document), scenarios::kAlign13) << host::DumpDocument(*editor.document);
  editor.document = scenarios::SizePair();
  headless::Click(*OpenSetSize().T_PanelSetSizeWB);
  EXPECT_EQ(host::DumpDocument(*editor.document), scenarios::kSetSizeWidthMax)
      << host::DumpDocument(*editor.document);
}

// One window per tool: a second start does nothing while it is open; Escape, the close box and
// the Close buttons clear the flag, and the next start opens a new window.
TEST_F(EditToolsTest, EachToolOpensOneWindowAtATime) {
  struct Tool {
    int id;
    bool* flag;
    const char* className;
    const char* closeButton;  // or null
  };
  const Tool tools_[] = {{39, &tools::AlignOpen, "TAlignFm", "Button1"},
                         {41, &tools::SetSizeOpen, "TSetSizeFm", nullptr},
                         {47, &tools::ReplaceOpen, "TReplaceFm", "ApplyButton"}};
  auto shown = [](const char* cls) {
    std::vector<vcl::Form*> out;
    for (vcl::Form* f : vcl::AllForms())
      if (f->ClassName() == cls && f->Visible()) out.push_back(f);
    return out;
  };
  for (const Tool& t : tools_) {
    SCOPED_TRACE(t.className);
    EXPECT_FALSE(*t.flag);
    for (int way = 0; way < 3; ++way) {
      entry::RunStarter(t.id);
      EXPECT_TRUE(*t.flag);
      ASSERT_EQ(shown(t.className).size(), 1u);
      vcl::Form* first = shown(t.className)[0];
      entry::RunStarter(t.id);
      EXPECT_EQ(shown(t.className), std::vector<vcl::Form*>{first}) << "a second start does nothing";
      if (way == 0) headless::PressKey(*first, 27);
      if (way == 1) headless::ClickCloseBox(*first);
      if (way == 2) {
        if (!t.closeButton) continue;
        headless::Click(*dynamic_cast<vcl::Control*>(first->FindComponent(t.closeButton)));
      }
      vcl::EventLoop::Instance().ProcessMessages();
      EXPECT_FALSE(*t.flag) << "way " << way;
      EXPECT_TRUE(shown(t.className).empty()) << "way " << way;
    }
    // A window freed without closing (the library going away) clears the flag too.
    for (vcl::Form* f : shown(t.className)) delete f;
    EXPECT_FALSE(*t.flag);
  }
  EXPECT_TRUE(platform->Messages.empty());
}

// ------------------------------------------------------------------ the simulated editor

// Position moves an item with all it holds; Width and Height scale about the top-left corner of
// the bounds; a zero extent stays; z-order counts within the container; Duplicate into a layer
// makes an independent deep copy; a deleted item has no members.
TEST_F(EditToolsTest, TheSimulatedEditorMovesScalesCopiesAndDeletesAsTheToolsNeed) {
  auto line = host::Item::Path({host::PathPoint::Corner(10, 50), host::PathPoint::Corner(10, 20)}, false);
  line->name = "line";
  auto group = host::Item::Container(host::kGroup, {Rect(0, 100, 40, 20, "g1"), line});
  group->name = "group";
  editor.document = host::fixtures::Selected({Rect(200, 300, 10, 10, "solo"), group});
  editor.document->layers.push_back(host::Layer{"Second", {}});
  illustrator::TSessionInfo info;
  illustrator::CheckSession(info);
  auto doc = illustrator::IllustratorApp->Get(illustrator::fourcc("aiAD")).AsObject();
  auto sel = doc->Get(illustrator::fourcc("sele")).AsArray();
  auto solo = sel[0].AsObject(), g = sel[1].AsObject();
  auto inGroup = g->Get("PageItems").AsObject();
  auto g1 = inGroup->Call("Item", {1}).AsObject(), lineObj = inGroup->Call("Item", {2}).AsObject();

  EXPECT_EQ(solo->Get("ZOrderPosition").AsInt(), 1);
  EXPECT_EQ(g->Get("ZOrderPosition").AsInt(), 2);
  EXPECT_EQ(g1->Get("ZOrderPosition").AsInt(), 1) << "within its group";
  EXPECT_EQ(lineObj->Get("ZOrderPosition").AsInt(), 2);

  g->Put("Position", illustrator::Variant::Point(100, 200));
  EXPECT_EQ(DumpDocument(*editor.document).find("name=g1 box=100.0000,200.0000,140.0000,180.0000") != std::string::npos,
            true)
      << DumpDocument(*editor.document);
  g->Put("Width", 80.0);  // about the top-left corner (100, 200)
  host::Bounds b = BoxOf(*group);
  EXPECT_NEAR(b.left, 100, 1e-9);
  EXPECT_NEAR(b.top, 200, 1e-9);
  EXPECT_NEAR(b.right, 180, 1e-9);
  EXPECT_NEAR(b.bottom, 120, 1e-9) << "heights stay";
  g->Put("Height", 60.0);
  b = BoxOf(*group);
  EXPECT_NEAR(b.top, 200, 1e-9);
  EXPECT_NEAR(b.bottom, 140, 1e-9);
  lineObj->Put("Width", 50.0);  // a vertical line has no width to scale
  EXPECT_EQ(lineObj->Get("Width").AsDouble(), 0);
  EXPECT_TRUE(std::isfinite(line->points[0].ax));
  EXPECT_THROW(solo->Put("Width", std::nan("")), illustrator::AutomationError);
  EXPECT_THROW(solo->Put("Width", -5.0), illustrator::AutomationError);

  editor.document->activeLayer = 1;
  auto layer = doc->Get(illustrator::fourcc("aiCL"));
  auto copy = g->Call("Duplicate", {layer}).AsObject();
  ASSERT_EQ(editor.document->layers[1].items.size(), 1u);
  const host::ItemPtr copied = editor.document->layers[1].items[0];
  EXPECT_NE(copied.get(), group.get());
  EXPECT_NE(copied->children[0].get(), group->children[0].get()) << "a deep copy";
  copy->Put("Position", illustrator::Variant::Point(0, 0));
  EXPECT_NEAR(BoxOf(*group).left, 100, 1e-9) << "the original does not move with its copy";
  EXPECT_EQ(copy->Get("ZOrderPosition").AsInt(), 1);

  g->Call("Delete");
  EXPECT_EQ(editor.document->layers[0].items.size(), 1u);
  EXPECT_THROW(g->Get("Position"), illustrator::AutomationError);
  EXPECT_THROW(g1->Get("Position"), illustrator::AutomationError) << "what it held went with it";
  EXPECT_EQ(solo->Get("ZOrderPosition").AsInt(), 1);
  EXPECT_EQ(editor.faults.calls["REFR"], 0);
  illustrator::IllustratorApp->Call(illustrator::fourcc("REFR"));
  EXPECT_EQ(editor.faults.calls["REFR"], 1) << "redraws are counted";

  // An item of a document that was closed since has no members either.
  editor.document = host::fixtures::Selected({Rect(0, 10, 10, 10, "new")});
  EXPECT_THROW(solo->Get("Position"), illustrator::AutomationError);
}

}  // namespace

namespace {

// The collection reads each shape's box from Position, Width and Height; when one of those reads
// fails it keeps the shape with an all-zero box. The tools must not take that for the shape's
// place: Set size would give everything a width of 0, Replace would put a copy at the origin and
// delete the shape. The operation ends instead, with nothing written.
TEST_F(EditToolsTest, AShapeWhoseBoxWasNotReadEndsTheOperation) {
  auto scene = [] {
    return host::fixtures::Selected({RectMm(10, 100, 10, 40, "tall"), RectMm(50, 30, 30, 10, "wide")});
  };
  // The number of the second shape's Height read during the collection, from a clean run.
  auto secondHeightRead = [&](const std::function<void()>& run) {
    editor.document = scene();
    editor.faults = {};
    editor.faults.keepLog = true;
    run();
    int heights = 0;
    for (size_t i = 0; i < editor.faults.log.size(); ++i)
      if (editor.faults.log[i] == "Height" && ++heights == 2) return static_cast<int>(i + 1);
    return 0;
  };
  auto widthOf = [&](const char* name) {
    const host::Bounds b = BoxOf(Named(name));
    return (b.right - b.left) * f;
  };

  tools::TSetSizeFm& sizes = OpenSetSize();
  headless::SetChecked(*sizes.T_PanelSetSizeMin, true);
  const int k = secondHeightRead([&] { headless::Click(*sizes.T_PanelSetSizeWB); });
  ASSERT_GT(k, 0);
  editor.document = scene();
  editor.faults = {};
  editor.faults.failAtCall = k;
  headless::Click(*sizes.T_PanelSetSizeWB);
  EXPECT_NEAR(widthOf("tall"), 10, 1e-9);
  EXPECT_NEAR(widthOf("wide"), 30, 1e-9);
  EXPECT_EQ(Redraws(), 0);

  tools::TReplaceFm& replace = OpenReplace();
  auto master = Rect(0, 800, 20, 10, "master");
  auto runReplace = [&] {
    editor.document->layers[0].items.push_back(master);
    editor.document->selection = {master};
    headless::Click(*replace.SpeedButton2);
    editor.document->selection = {editor.document->layers[0].items[0], editor.document->layers[0].items[1]};
    headless::Click(*replace.SpeedButton3);
  };
  // The third Height read of a clean run is the second one of the run's own collection (the
  // first is the master's, when it is set).
  editor.document = scene();
  editor.faults = {};
  editor.faults.keepLog = true;
  runReplace();
  int heights = 0, failAt = 0;
  for (size_t i = 0; i < editor.faults.log.size(); ++i)
    if (editor.faults.log[i] == "Height" && ++heights == 3) failAt = static_cast<int>(i + 1);
  ASSERT_GT(failAt, 0);
  editor.document = scene();
  editor.faults = {};
  editor.faults.failAtCall = failAt;
  runReplace();
  ASSERT_EQ(editor.document->layers[0].items.size(), 3u) << "nothing replaced, nothing deleted";
  EXPECT_EQ(editor.document->layers[0].items[0]->name, "tall");
  EXPECT_EQ(editor.document->layers[0].items[1]->name, "wide");
  EXPECT_EQ(Redraws(), 1) << "Replace redraws also after a failure";
}

}  // namespace

namespace {

// A z-order that cannot be read does not make the master "another shape": the run ends, and the
// master (selected with the shapes) is neither replaced by a copy of itself nor deleted.
TEST_F(EditToolsTest, AnUnreadableZOrderEndsTheRunAndKeepsTheMaster) {
  editor.document = scenarios::ReplaceScene();
  const std::string before = host::DumpDocument(*editor.document);
  tools::TReplaceFm& window = OpenReplace();
  headless::Click(*window.SpeedButton2);
  editor.document->selection = {editor.document->layers[0].items[0], editor.document->layers[0].items[1]};
  editor.faults.failMembers = {"ZOrderPosition"};
  headless::Click(*window.SpeedButton3);
  editor.document->selection = {editor.document->layers[0].items[0]};
  EXPECT_EQ(host::DumpDocument(*editor.document), before);
  EXPECT_EQ(Redraws(), 1);
  EXPECT_TRUE(platform->Messages.empty());
}

}  // namespace
