// The drawing tools through their dialogs against the simulated editor: strips, grid, crop marks
// and bound boxes. The documents of the shared scenarios are compared with the dumps under
// tests/fixtures/drawing, which the tests under Wine compare their COM runs with.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Dump.h"
#include "EditorTestSupport.h"
#include "Fixtures.h"
#include "entry/ToolRegistry.h"
#include "illustrator/GeometryModel.h"
#include "peers/headless/User.h"
#include "tools/edit/CropForm.h"
#include "tools/edit/GridForm.h"
#include "tools/edit/StripsForm.h"
#include "ui/RaloDialogs.h"
#include "ui/Text.h"

namespace {

namespace fx = host::fixtures;
constexpr double k = illustrator::kMmPerPoint;
constexpr int kStrips = 25, kGrid = 26, kCropMarks = 27, kBoundBox = 38;

struct Mm {
  double x, y;
};

// The active artboard of DrawingSheet: its bottom-left corner in points.
constexpr double kOriginX = 100, kOriginY = 200;

class DrawingToolsTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    editor.document = fx::DrawingSheet();
    editor.faults = {};
  }
  host::Layer& Active() { return editor.document->layers.at(static_cast<size_t>(editor.document->activeLayer)); }
  // The anchors of a path in millimetres, from the active artboard's bottom-left corner.
  static std::vector<Mm> Local(const host::Item& path) {
    std::vector<Mm> out;
    for (const auto& p : path.points) out.push_back({(p.ax - kOriginX) * k, (p.ay - kOriginY) * k});
    return out;
  }
  // The anchors in millimetres of the document's coordinates.
  static std::vector<Mm> Absolute(const host::Item& path) {
    std::vector<Mm> out;
    for (const auto& p : path.points) out.push_back({p.ax * k, p.ay * k});
    return out;
  }
  static void ExpectPoints(const std::vector<Mm>& got, const std::vector<Mm>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " point " << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " point " << i;
    }
  }
  // Types the text over the whole field and leaves it, as a user does.
  static void TypeOver(vcl::Edit& edit, const std::string& text) {
    edit.SetFocus();
    edit.SetSelection(0, static_cast<int>(edit.Text().size()));
    headless::Type(edit, text);
    headless::MoveFocusAway(edit);
  }
  // Runs the tool; `drive` acts on its modal window of the class, which is then confirmed
  // unless `drive` closed it.
  template <typename Form>
  void RunWith(int id, const std::string& windowClass, std::function<void(Form&)> drive) {
    platform->Script(windowClass, [drive](vcl::Form& f) { drive(dynamic_cast<Form&>(f)); });
    EXPECT_TRUE(entry::RunStarter(id));
  }
  // The dump of the document, compared with the stored one of the scenario. RALO_WRITE_DUMPS=1
  // writes the stored dumps anew.
  void ExpectDump(const std::string& scenario) {
    const std::string dump = host::DumpDocument(editor.document.get());
    const std::string path = std::string(RALO_FIXTURES) + "/drawing/" + scenario + ".txt";
    if (const char* w = std::getenv("RALO_WRITE_DUMPS"); w && std::string(w) == "1") std::ofstream(path) << dump;
    std::ifstream in(path);
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(dump, stored.str()) << scenario;
  }
  bool IniExists(const char* tool) { return Exists(std::string("ini/AI/") + tool + "/Config.ini"); }
  // A fresh editor, platform and root for the next case of a table.
  void Restart() {
    TearDown();
    SetUp();
  }
};

// ------------------------------------------------------------------ strips

TEST_F(DrawingToolsTest, StripsByMethod) {
  struct Case {
    const char* what;
    int method;
    int n;
    double W, H;
    bool compound;
    std::vector<std::vector<Mm>> paths;  // the path, or the compound path's members in order
  };
  const std::vector<Case> cases = {
      {"one snake strip: two runs and one step", 0, 1, 100, 5, false, {{{0, 0}, {100, 0}, {100, 5}, {0, 5}}}},
      {"three snake runs", 0, 2, 40, 10, false, {{{0, 0}, {40, 0}, {40, 10}, {0, 10}, {0, 20}, {40, 20}}}},
      {"two strips as lines, directions alternating", 2, 2, 100, 5, true,
       {{{0, 0}, {100, 0}}, {{100, 5}, {0, 5}}, {{0, 10}, {100, 10}}}},
      {"one strip as a grid: lines, then the two sides", 1, 1, 30, 7, true,
       {{{0, 0}, {30, 0}}, {{30, 7}, {0, 7}}, {{0, 0}, {0, 7}}, {{30, 0}, {30, 7}}}},
  };
  for (const Case& c : cases) {
    WriteFile("ini/AI/Lapsha/Config.ini", "[Main]\r\nMethod=" + std::to_string(c.method) + "\r\nLC=" +
                                              std::to_string(c.n) + "\r\nLW=" + std::to_string(c.W) +
                                              "\r\nLH=" + std::to_string(c.H) + "\r\n");
    EXPECT_TRUE(entry::RunStarter(kStrips));
    ASSERT_EQ(Active().items.size(), 1u) << c.what;
    const host::Item& drawn = *Active().items[0];
    if (!c.compound) {
      EXPECT_EQ(drawn.type, host::kPath) << c.what;
      EXPECT_FALSE(drawn.closed) << c.what;
      ExpectPoints(Local(drawn), c.paths[0], c.what);
    } else {
      EXPECT_EQ(drawn.type, host::kCompoundPath) << c.what;
      ASSERT_EQ(drawn.children.size(), c.paths.size()) << c.what;
      for (size_t i = 0; i < c.paths.size(); ++i) ExpectPoints(Local(*drawn.children[i]), c.paths[i], c.what);
    }
    EXPECT_EQ(editor.faults.calls["REFR"], 1) << c.what;
    Restart();
  }
}

TEST_F(DrawingToolsTest, StripsGridOfFiftyHas51LinesAndTwo250MmSides) {
  WriteFile("ini/AI/Lapsha/Config.ini", "[Main]\r\nMethod=1\r\nLC=50\r\nLH=5\r\nLW=1000\r\n");
  EXPECT_TRUE(entry::RunStarter(kStrips));
  ASSERT_EQ(Active().items.size(), 1u);
  const auto& members = Active().items[0]->children;
  ASSERT_EQ(members.size(), 53u);
  for (int i = 0; i <= 50; ++i) {
    const auto pts = Local(*members[static_cast<size_t>(i)]);
    EXPECT_NEAR(pts[0].y, i * 5, 1e-9);
    EXPECT_NEAR(pts[1].y, i * 5, 1e-9);
    EXPECT_NEAR(std::fabs(pts[1].x - pts[0].x), 1000, 1e-9);
  }
  ExpectPoints(Local(*members[51]), {{0, 0}, {0, 250}}, "left side");
  ExpectPoints(Local(*members[52]), {{1000, 0}, {1000, 250}}, "right side");
}

TEST_F(DrawingToolsTest, StripsFillAndQuantityDependOnEachOther) {
  RunWith<tools::TLapshFm>(kStrips, "TLapshFm", [&](tools::TLapshFm& w) {
    // Quantity mode: the length to fill shows the count times the height.
    EXPECT_TRUE(w.LC->Enabled());
    EXPECT_FALSE(w.LF->Enabled());
    EXPECT_EQ(w.LF->Text(), "250.00");
    TypeOver(*w.LC, "7");
    EXPECT_DOUBLE_EQ(w.LF->Value(), 35);
    // Fill mode: the count is the whole strips that fit.
    headless::Click(*w.Label5);
    EXPECT_FALSE(w.LC->Enabled());
    EXPECT_TRUE(w.LF->Enabled());
    TypeOver(*w.LF, "1000");
    TypeOver(*w.LH, "3");
    EXPECT_EQ(w.LC->Text(), "333");
    EXPECT_DOUBLE_EQ(w.LF->MinValue(), 3);
    // A strip higher than the length to fill raises the length's lower limit; one strip fits.
    TypeOver(*w.LF, "20");
    TypeOver(*w.LH, "30");
    EXPECT_DOUBLE_EQ(w.LF->MinValue(), 30);
    EXPECT_EQ(w.LC->Text(), "1");
    TypeOver(*w.LF, "10");
    EXPECT_DOUBLE_EQ(w.LF->Value(), 30);
    // Inches change what the lengths show, not the count; the file keeps millimetres.
    headless::PickComboItem(*w.elUnits, 2);
    EXPECT_EQ(w.LH->Text(), "1.1811");
    EXPECT_EQ(w.LC->Text(), "1");
  });
  auto ini = platform->OpenIni(tools::StripsConfigPath);
  EXPECT_EQ(ini->ReadString("Main", "LH", ""), "30");
  EXPECT_EQ(ini->ReadString("Main", "LC", ""), "1");
  EXPECT_EQ(ini->ReadString("Main", "Label5", ""), "1");
  EXPECT_EQ(ini->ReadString("Main", "elUnits", ""), "2");
}

TEST_F(DrawingToolsTest, StripsRestoredInFillModeKeepTheStoredCount) {
  // The restore does not recompute; the start does, once, from the restored values.
  WriteFile("ini/AI/Lapsha/Config.ini", "[Main]\r\nLabel3=0\r\nLabel5=1\r\nLF=100\r\nLH=30\r\nLC=9\r\n");
  RunWith<tools::TLapshFm>(kStrips, "TLapshFm", [&](tools::TLapshFm& w) {
    EXPECT_TRUE(w.LF->Enabled());
    EXPECT_EQ(w.LC->Text(), "3");
    headless::Click(*w.Button1);
  });
}

// ------------------------------------------------------------------ grid

TEST_F(DrawingToolsTest, GridOfOneCellIsFourMembersAroundIt) {
  WriteFile("ini/AI/Grid/Config.ini", "[Main]\r\nGW=30\r\nGH=20\r\nGC=1\r\nGR=1\r\n");
  EXPECT_TRUE(entry::RunStarter(kGrid));
  ASSERT_EQ(Active().items.size(), 1u);
  const auto& m = Active().items[0]->children;
  ASSERT_EQ(m.size(), 4u);
  ExpectPoints(Local(*m[0]), {{0, 0}, {30, 0}}, "bottom");
  ExpectPoints(Local(*m[1]), {{30, 20}, {0, 20}}, "top, right to left");
  ExpectPoints(Local(*m[2]), {{0, 0}, {0, 20}}, "left");
  ExpectPoints(Local(*m[3]), {{30, 20}, {30, 0}}, "right, top down");
}

TEST_F(DrawingToolsTest, TheDefaultGridIsTenByTenFiftyMillimetreCellsOnTheArtboardCorner) {
  EXPECT_TRUE(entry::RunStarter(kGrid));
  ASSERT_EQ(Active().items.size(), 1u);
  const host::Item& grid = *Active().items[0];
  ASSERT_EQ(grid.children.size(), 22u);
  for (int i = 0; i < 22; ++i) {
    const auto pts = Local(*grid.children[static_cast<size_t>(i)]);
    const bool horizontal = i < 11, forward = (i % 11) % 2 == 0;
    const double at = (i % 11) * 50.0;
    const Mm from = horizontal ? Mm{0, at} : Mm{at, 0}, to = horizontal ? Mm{500, at} : Mm{at, 500};
    ExpectPoints(pts, forward ? std::vector<Mm>{from, to} : std::vector<Mm>{to, from}, "member " + std::to_string(i));
  }
  host::Bounds b{};
  ASSERT_TRUE(host::ItemBounds(grid, b));
  EXPECT_NEAR(b.left, kOriginX, 1e-9);
  EXPECT_NEAR(b.bottom, kOriginY, 1e-9);
  EXPECT_NEAR((b.right - b.left) * k, 500, 1e-9);
  EXPECT_NEAR((b.top - b.bottom) * k, 500, 1e-9);
  EXPECT_EQ(editor.faults.calls["REFR"], 1);
}

TEST_F(DrawingToolsTest, GridCountsAreTruncatedAndMetresShowThreeDecimals) {
  WriteFile("ini/AI/Grid/Config.ini", "[Main]\r\nGC=2.7\r\nGR=1.2\r\nGW=12.5\r\negUnits=1\r\n");
  RunWith<tools::TGridFm>(kGrid, "TGridFm", [](tools::TGridFm& w) {
    EXPECT_EQ(w.GW->Text(), "0.013");
    EXPECT_EQ(w.GH->Text(), "0.050");
    EXPECT_EQ(w.GC->Text(), "3");
  });
  ASSERT_EQ(Active().items.size(), 1u);
  EXPECT_EQ(Active().items[0]->children.size(), (1 + 1) + (2 + 1u));
}

// ------------------------------------------------------------------ crop marks

class CropMarksTest : public DrawingToolsTest {
 protected:
  void SetUp() override {
    DrawingToolsTest::SetUp();
    auto& d = *editor.document;
    d.selection = {d.layers[0].items[0]};  // the 100 x 50 mm box at the origin
  }
};

TEST_F(CropMarksTest, StandartMarksAroundTheBoxInCornerOrder) {
  EXPECT_TRUE(entry::RunStarter(kCropMarks));
  ASSERT_EQ(Active().items.size(), 1u) << "the marks go into the active layer";
  const host::Item& marks = *Active().items[0];
  ASSERT_EQ(marks.children.size(), 4u);
  ExpectPoints(Absolute(*marks.children[0]), {{-10, 0}, {0, 0}, {0, -10}}, "bottom-left");
  ExpectPoints(Absolute(*marks.children[1]), {{-10, 50}, {0, 50}, {0, 60}}, "top-left");
  ExpectPoints(Absolute(*marks.children[2]), {{110, 0}, {100, 0}, {100, -10}}, "bottom-right");
  ExpectPoints(Absolute(*marks.children[3]), {{110, 50}, {100, 50}, {100, 60}}, "top-right");
  // One paint for all the marks: stroked 0.5 mm in black, not filled.
  for (const auto& m : marks.children) {
    EXPECT_FALSE(m->filled);
    EXPECT_TRUE(m->stroked);
    EXPECT_EQ(m->stroke, host::Color::Rgb(0, 0, 0));
    EXPECT_NEAR(m->strokeWidth, 1.4173228, 1e-6);
    EXPECT_FALSE(m->closed);
  }
  EXPECT_FALSE(marks.filled);
  EXPECT_TRUE(marks.stroked);
  EXPECT_EQ(editor.faults.calls["RED "], 1);
  EXPECT_EQ(editor.faults.calls["REFR"], 0) << "the tool does not redraw";
}

TEST_F(CropMarksTest, RolandMovesTheCornersOutAndFillsACircleInsideEach) {
  // The arms are disabled for Roland, but their stored lengths are used.
  WriteFile("ini/AI/CropMark/Config.ini", "[Main]\r\nMethod=1\r\nPW=7\r\nPH=4\r\nPL=1\r\nPT=2\r\n");
  RunWith<tools::TCropFm>(kCropMarks, "TCropFm", [](tools::TCropFm& w) {
    EXPECT_FALSE(w.PW->Enabled());
    EXPECT_FALSE(w.PH->Enabled());
    EXPECT_TRUE(w.PL->Enabled());
  });
  ASSERT_EQ(Active().items.size(), 2u) << "the marks, then the circles";
  const host::Item& marks = *Active().items[0];
  const host::Item& circles = *Active().items[1];
  ASSERT_EQ(marks.children.size(), 4u);
  ExpectPoints(Absolute(*marks.children[0]), {{-18, -10}, {-11, -10}, {-11, -14}}, "bottom-left");
  ExpectPoints(Absolute(*marks.children[1]), {{-18, 62}, {-11, 62}, {-11, 66}}, "top-left");
  ExpectPoints(Absolute(*marks.children[2]), {{117, -10}, {110, -10}, {110, -14}}, "bottom-right");
  ExpectPoints(Absolute(*marks.children[3]), {{117, 62}, {110, 62}, {110, 66}}, "top-right");
  // Each circle's square has a corner on its mark's corner and lies towards the box.
  const std::pair<Mm, Mm> squares[4] = {{{-11, -10}, {-1, 0}}, {{-11, 52}, {-1, 62}}, {{100, -10}, {110, 0}},
                                        {{100, 52}, {110, 62}}};
  ASSERT_EQ(circles.children.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const host::Item& c = *circles.children[static_cast<size_t>(i)];
    host::Bounds b{};
    ASSERT_TRUE(host::ItemBounds(c, b));
    EXPECT_NEAR(b.left * k, squares[i].first.x, 1e-9) << i;
    EXPECT_NEAR(b.bottom * k, squares[i].first.y, 1e-9) << i;
    EXPECT_NEAR(b.right * k, squares[i].second.x, 1e-9) << i;
    EXPECT_NEAR(b.top * k, squares[i].second.y, 1e-9) << i;
    EXPECT_TRUE(c.closed);
    EXPECT_TRUE(c.filled);
    EXPECT_EQ(c.fill, host::Color::Rgb(0, 0, 0));
    EXPECT_FALSE(c.stroked);
  }
}

TEST_F(CropMarksTest, TheSelectionIsReadBeforeTheDialogOpens) {
  RunWith<tools::TCropFm>(kCropMarks, "TCropFm", [&](tools::TCropFm&) {
    editor.document->selection = {editor.document->layers[0].items[1]};
  });
  ASSERT_EQ(Active().items.size(), 1u);
  ExpectPoints(Absolute(*Active().items[0]->children[3]), {{110, 50}, {100, 50}, {100, 60}}, "top-right");
}

// ------------------------------------------------------------------ bound boxes

TEST_F(DrawingToolsTest, BoundBoxesGrowEachShapeByTheGap) {
  struct Case {
    double gap;
    std::vector<std::pair<Mm, Mm>> boxes;  // bottom-left and top-right, mm
  };
  // box: 0..100 x 0..50; tag: 150..170 x 60..80; star: 200..210 x 0..30.
  const std::vector<Case> cases = {
      {0, {{{0, 0}, {100, 50}}, {{150, 60}, {170, 80}}, {{200, 0}, {210, 30}}}},
      {5, {{{-5, -5}, {105, 55}}, {{145, 55}, {175, 85}}, {{195, -5}, {215, 35}}}},
      // A gap beyond half a side turns the rectangle inside out: it is kept as the rectangle
      // it spans.
      {-8, {{{8, 8}, {92, 42}}, {{158, 68}, {162, 72}}, {{202, 8}, {208, 22}}}},
  };
  for (const Case& c : cases) {
    auto star = RectMm(200, 30, 10, 30, "star");
    editor.document->layers[0].items.push_back(star);
    editor.document->selection.push_back(star);
    platform->Script("TDialogFm", [&c](vcl::Form& f) {
      for (int i = 0; i < f.ComponentCount(); ++i)
        if (auto* e = dynamic_cast<ui::TRaloNumericEdit*>(f.Components(i))) TypeOver(*e, ui::FormatGeneral(c.gap));
    });
    EXPECT_TRUE(entry::RunStarter(kBoundBox));
    ASSERT_EQ(Active().items.size(), 3u) << c.gap;
    for (size_t i = 0; i < 3; ++i) {
      const host::Item& r = *Active().items[i];
      EXPECT_TRUE(r.closed);
      host::Bounds b{};
      ASSERT_TRUE(host::ItemBounds(r, b));
      EXPECT_NEAR(b.left * k, c.boxes[i].first.x, 1e-9) << c.gap << " box " << i;
      EXPECT_NEAR(b.bottom * k, c.boxes[i].first.y, 1e-9) << c.gap << " box " << i;
      EXPECT_NEAR(b.right * k, c.boxes[i].second.x, 1e-9) << c.gap << " box " << i;
      EXPECT_NEAR(b.top * k, c.boxes[i].second.y, 1e-9) << c.gap << " box " << i;
      // The paint the editor gives new paths.
      EXPECT_TRUE(r.filled && r.stroked);
      EXPECT_EQ(r.fill, editor.document->newPathPaint.fill);
    }
    EXPECT_EQ(editor.faults.calls["REFR"], 0);
    Restart();
  }
}

TEST_F(DrawingToolsTest, AGapFarBelowTheSizeIsStoredAsAPositiveRectangle) {
  platform->Script("TDialogFm", [](vcl::Form& f) {
    for (int i = 0; i < f.ComponentCount(); ++i)
      if (auto* e = dynamic_cast<ui::TRaloNumericEdit*>(f.Components(i))) TypeOver(*e, "-30");
  });
  EXPECT_TRUE(entry::RunStarter(kBoundBox));
  ASSERT_EQ(Active().items.size(), 2u);
  // The box, 100 x 50 mm: width 100 - 60 = 40, height 50 - 60 = -10: it spans y 20 ... 30.
  ExpectPoints(Absolute(*Active().items[0]), {{30, 30}, {70, 30}, {70, 20}, {30, 20}}, "box");
  // The tag, 20 mm square at (150, 60): both sides -40, spanning 140 ... 180 x 50 ... 90.
  ExpectPoints(Absolute(*Active().items[1]), {{140, 90}, {180, 90}, {180, 50}, {140, 50}}, "tag");
}

// An empty group draws nothing and has no box: it gets no rectangle, and the crop marks go
// around what the other items draw (the tag, 150 ... 170 x 60 ... 80 mm), not out to the
// origin where the editor reports an empty item.
TEST_F(DrawingToolsTest, ItemsThatDrawNothingGetNoBoundBoxAndStayOutOfTheCropMarks) {
  auto nothing = host::Item::Container(host::kGroup, {});
  auto emptier = host::Item::Container(host::kGroup, {host::Item::Container(host::kGroup, {})});
  for (const auto& g : {nothing, emptier}) editor.document->layers[0].items.push_back(g);
  const auto tag = editor.document->layers[0].items[1];
  editor.document->selection = {nothing, tag, emptier};
  EXPECT_TRUE(entry::RunStarter(kBoundBox));
  ASSERT_EQ(Active().items.size(), 1u) << "one rectangle, for the tag alone";
  host::Bounds b{};
  ASSERT_TRUE(host::ItemBounds(*Active().items[0], b));
  EXPECT_NEAR(b.left * k, 150, 1e-9);
  EXPECT_NEAR(b.bottom * k, 60, 1e-9);
  Active().items.clear();

  EXPECT_TRUE(entry::RunStarter(kCropMarks));
  ASSERT_EQ(Active().items.size(), 1u);
  ASSERT_EQ(Active().items[0]->children.size(), 4u);
  ExpectPoints(Absolute(*Active().items[0]->children[0]), {{140, 60}, {150, 60}, {150, 50}}, "bottom-left");
  ExpectPoints(Absolute(*Active().items[0]->children[3]), {{180, 80}, {170, 80}, {170, 90}}, "top-right");
}

// ------------------------------------------------------------------ common behaviour

TEST_F(DrawingToolsTest, CancelAndEscapeDrawNothingAndSaveNothing) {
  struct Case {
    int id;
    const char* window;
    const char* tool;  // its settings folder; null for the input dialog, which has no Cancel
  };
  const Case cases[] = {{kStrips, "TLapshFm", "Lapsha"}, {kGrid, "TGridFm", "Grid"},
                        {kCropMarks, "TCropFm", "CropMark"}, {kBoundBox, "TDialogFm", nullptr}};
  enum class Way { CancelButton, Escape, CloseBox };
  for (const Case& c : cases)
    for (Way way : {Way::CancelButton, Way::Escape, Way::CloseBox}) {
      if (way == Way::CancelButton && !c.tool) continue;
      const std::string before = host::DumpDocument(editor.document.get());
      platform->Script(c.window, [way](vcl::Form& f) {
        // Something is typed first, which must not be kept.
        ui::TRaloNumericEdit* typed = nullptr;
        for (int i = 0; i < f.ComponentCount() && !typed; ++i)
          if (auto* e = dynamic_cast<ui::TRaloNumericEdit*>(f.Components(i)); e && e->Enabled()) typed = e;
        ASSERT_TRUE(typed);
        TypeOver(*typed, "3");
        if (way == Way::Escape) headless::PressKey(*typed, 27);
        if (way == Way::CloseBox) headless::ClickCloseBox(f);
        if (way == Way::CancelButton)
          for (int i = 0; i < f.ComponentCount(); ++i)
            if (auto* b = dynamic_cast<vcl::Button*>(f.Components(i)); b && b->ModalResult == vcl::mrCancel)
              headless::Click(*b);
      });
      const std::string what = std::string(c.window) + " way " + std::to_string(static_cast<int>(way));
      EXPECT_TRUE(entry::RunStarter(c.id));
      EXPECT_EQ(platform->TopModal(), nullptr);
      EXPECT_EQ(host::DumpDocument(editor.document.get()), before) << what;
      if (c.tool) EXPECT_FALSE(IniExists(c.tool)) << what;
      EXPECT_EQ(editor.faults.calls["REFR"], 0) << what;
      Restart();
    }
}

TEST_F(DrawingToolsTest, WithoutADocumentOrASelectionTheToolsSaySoAndShowNoDialog) {
  const std::pair<int, const char*> cases[] = {
      {kStrips, "Create document!"}, {kGrid, "Create document!"}, {kCropMarks, "Select objects!"},
      {kBoundBox, "Select objects!"}};
  for (auto [id, message] : cases) {
    for (bool noDocument : {true, false}) {
      if (noDocument)
        editor.document.reset();
      else
        editor.document->selection.clear();
      bool dialog = false;
      platform->OnFormShown = [&](vcl::Form& f) { dialog = dialog || f.ClassName() != "TDialogFm" || f.ComponentCount() > 2; };
      EXPECT_TRUE(entry::RunStarter(id));
      if (noDocument || id == kCropMarks || id == kBoundBox) {
        ASSERT_FALSE(platform->Messages.empty()) << id;
        EXPECT_EQ(platform->Messages.back(), message) << id;
        EXPECT_FALSE(dialog) << id;
      } else {
        // Strips and grid need no selection.
        EXPECT_TRUE(platform->Messages.empty()) << id;
        EXPECT_EQ(Active().items.size(), 1u) << id;
      }
      Restart();
    }
  }
}

// A failing automation call stops the drawing: what was made stays, there is no redraw, and
// nothing reaches the caller.
TEST_F(DrawingToolsTest, AFailureInTheMiddleLeavesWhatWasDrawn) {
  struct Case {
    int id;
    const char* setting;
    int fromEnd;  // the failing call, counted back from the last one of a whole run
  };
  // The last member's Add, the last Add, the fourth mark's "filled", the second rectangle's
  // document.
  const Case cases[] = {{kStrips, "Method=2", 4}, {kGrid, "", 4}, {kCropMarks, "Method=1", 4}, {kBoundBox, "", 3}};
  for (auto [id, setting, fromEnd] : cases) {
    // A whole run counts the calls; the failing run fails inside the drawing.
    if (id == kStrips) WriteFile("ini/AI/Lapsha/Config.ini", std::string("[Main]\r\n") + setting + "\r\n");
    if (id == kCropMarks) WriteFile("ini/AI/CropMark/Config.ini", std::string("[Main]\r\n") + setting + "\r\n");
    EXPECT_TRUE(entry::RunStarter(id));
    const int total = editor.faults.total;
    const std::string whole = host::DumpDocument(editor.document.get());
    const size_t items = Active().items.size();
    Restart();

    if (id == kStrips) WriteFile("ini/AI/Lapsha/Config.ini", std::string("[Main]\r\n") + setting + "\r\n");
    if (id == kCropMarks) WriteFile("ini/AI/CropMark/Config.ini", std::string("[Main]\r\n") + setting + "\r\n");
    editor.faults.failAtCall = total - fromEnd;
    EXPECT_TRUE(entry::RunStarter(id)) << id << ": the failure reached the caller";
    EXPECT_NE(host::DumpDocument(editor.document.get()), whole) << id;
    EXPECT_FALSE(Active().items.empty()) << id << ": what was drawn before the failure is gone";
    EXPECT_LE(Active().items.size(), items) << id;
    EXPECT_EQ(editor.faults.calls["REFR"], 0) << id;
    EXPECT_TRUE(platform->Messages.empty()) << id;
    EXPECT_FALSE(Exists("log.txt")) << id;
    Restart();
  }
}

// The collection keeps a zero box for an item whose bounds fail; nothing may be drawn from it.
TEST_F(DrawingToolsTest, AnUnreadableBoxStopsBoundBoxesAndCropMarks) {
  editor.faults.failMembers = {"Width"};
  bool cropDialog = false;
  platform->OnFormShown = [&](vcl::Form& f) { cropDialog = cropDialog || f.ClassName() == "TCropFm"; };
  for (int id : {kBoundBox, kCropMarks}) {
    EXPECT_TRUE(entry::RunStarter(id));
    EXPECT_TRUE(Active().items.empty()) << id;
  }
  EXPECT_FALSE(cropDialog);
}

// ------------------------------------------------------------------ the scenarios run under Wine too

TEST_F(DrawingToolsTest, SharedScenariosGiveTheStoredDocuments) {
  RunWith<tools::TLapshFm>(kStrips, "TLapshFm", [](tools::TLapshFm& w) {
    headless::PickComboItem(*w.Method, 2);
    TypeOver(*w.LW, "100");
    TypeOver(*w.LH, "5");
    TypeOver(*w.LC, "2");
  });
  ExpectDump("strips-lines");
  Restart();

  RunWith<tools::TGridFm>(kGrid, "TGridFm", [](tools::TGridFm& w) {
    TypeOver(*w.GW, "10");
    TypeOver(*w.GH, "20");
    TypeOver(*w.GC, "3");
    TypeOver(*w.GR, "2");
  });
  ExpectDump("grid");
  Restart();

  RunWith<tools::TCropFm>(kCropMarks, "TCropFm", [](tools::TCropFm& w) {
    headless::PickComboItem(*w.Method, 1);
    TypeOver(*w.PL, "2");
    TypeOver(*w.PR, "3");
    TypeOver(*w.PB, "4");
    TypeOver(*w.PT, "5");
  });
  ExpectDump("cropmarks-roland");
  Restart();

  platform->Script("TDialogFm", [](vcl::Form& f) {
    for (int i = 0; i < f.ComponentCount(); ++i)
      if (auto* e = dynamic_cast<ui::TRaloNumericEdit*>(f.Components(i))) TypeOver(*e, "5");
  });
  EXPECT_TRUE(entry::RunStarter(kBoundBox));
  ExpectDump("boundbox-gap5");
}

}  // namespace
