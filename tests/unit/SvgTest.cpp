// SVG files read as the simulated editor's documents and written back. Expected coordinates are
// worked out by hand in points, y up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Document.h"
#include "DocumentWalk.h"
#include "SvgImport.h"

#ifndef RALO_FIXTURES
#error "RALO_FIXTURES must name the tests/fixtures folder"
#endif

namespace {

using host::Color;
using host::Document;
using host::Item;
using host::ItemPtr;
using host::PathPoint;
using host::svg::LoadSvg;
using host::svg::SaveSvg;
using host::svg::Select;

// In points. It allows for the rounding of unit scaling and transforms; colours, page sizes and
// stroke widths are compared more tightly, at 1e-9 or 1e-12.
constexpr double kTol = 1e-6;
// This is 4/3 * (sqrt(2) - 1), the cubic handle that best fits a quarter arc. For a radius of 50
// the handle is 27.614 long, for 10 it is 5.523.
constexpr double kKappa = 0.5522847498307936;  // quarter-circle handle length per unit of radius

std::string FixturePath(const std::string& name) { return std::string(RALO_FIXTURES) + "/svg/" + name; }

// ASSERT_* cannot be used in a function that returns a value, so a failed load is recorded here
// and a null document is still returned. Callers therefore repeat the test with ASSERT_TRUE(doc)
// before they touch it. A load that succeeds must also leave the error text empty.
std::unique_ptr<Document> LoadFixture(const std::string& name) {
  std::string error;
  auto doc = LoadSvg(FixturePath(name), error);
  EXPECT_NE(doc, nullptr) << error;
  EXPECT_EQ(error, "");
  return doc;
}

// An expected path point: the anchor, then the left (incoming) handle, then the right (outgoing)
// one, in points with y up. The tests fill it by position in a braced list, so the order of the
// fields is part of every expected table below.
struct Pt {
  double ax, ay, lx, ly, rx, ry;
  // 1 is a smooth point, its two handles in line through the anchor; 2 is a corner. A point with a
  // handle resting on its anchor is expected as a corner, even where the curve runs straight on.
  int type;
};

// A point whose handles sit on its anchor.
Pt Corner(double x, double y) { return {x, y, x, y, x, y, 2}; }

// Compares anchors, both handles and the point type. The size is asserted first so that the loop
// cannot index past the shorter list. A failed ASSERT here leaves this helper, not the test that
// called it, so the caller goes on with its next check.
void ExpectPoints(const Item& path, const std::vector<Pt>& want) {
  ASSERT_EQ(path.points.size(), want.size()) << path.name;
  for (size_t i = 0; i < want.size(); ++i) {
    const PathPoint& p = path.points[i];
    const Pt& w = want[i];
    SCOPED_TRACE(path.name + " point " + std::to_string(i));
    EXPECT_NEAR(p.ax, w.ax, kTol);
    EXPECT_NEAR(p.ay, w.ay, kTol);
    EXPECT_NEAR(p.lx, w.lx, kTol);
    EXPECT_NEAR(p.ly, w.ly, kTol);
    EXPECT_NEAR(p.rx, w.rx, kTol);
    EXPECT_NEAR(p.ry, w.ry, kTol);
    EXPECT_EQ(p.pointType, w.type);
  }
}

// For tests where the placing of the points matters and not the shape of the curve; handles and
// point types go unchecked.
void ExpectAnchors(const Item& path, const std::vector<std::pair<double, double>>& want) {
  ASSERT_EQ(path.points.size(), want.size()) << path.name;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(path.points[i].ax, want[i].first, kTol) << path.name << " point " << i;
    EXPECT_NEAR(path.points[i].ay, want[i].second, kTol) << path.name << " point " << i;
  }
}

// Channels run from 0 to 255 and are kept as fractions, so 50% must read as 127.5 and not 127 or
// 128. That is why the tolerance is 1e-9 rather than half a level.
void ExpectRgb(const Color& c, double r, double g, double b, const std::string& what) {
  EXPECT_EQ(c.kind, Color::Kind::RGB) << what;
  EXPECT_NEAR(c.c1, r, 1e-9) << what;
  EXPECT_NEAR(c.c2, g, 1e-9) << what;
  EXPECT_NEAR(c.c3, b, 1e-9) << what;
}

// A scratch folder of its own for each test.
class SvgFiles : public ::testing::Test {
 protected:
  // The process id and the test's name together make the folder unique, so tests run in parallel
  // do not see each other's files. A folder left by an earlier process that had the same id is
  // cleared first, because some tests count the files in it.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("ralo-svg-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  // gtest runs this after a failed ASSERT as well, so the folder goes away either way.
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The stream is a temporary, so it is flushed and closed at the end of its statement, before the
  // path is handed to a reader. Binary mode and the string's own length keep NUL bytes and line
  // ends as given. Writing the same name again replaces the file.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Goes through a real file, as LoadSvg takes a path. Each call writes the same inline.svg, so a
  // second call in one test replaces the text of the first; the document already loaded is a
  // separate object. Returns null after a failed load, which callers must check.
  std::unique_ptr<Document> LoadText(const std::string& svg) {
    std::string error;
    auto doc = LoadSvg(Write("inline.svg", svg), error);
    EXPECT_NE(doc, nullptr) << error;
    return doc;
  }
  std::filesystem::path dir;
};

// ---------------------------------------------------------------------------------------------
// Path data

TEST(SvgPathData, ArcsBecomeCubicsOfAtMostAQuarterTurn) {
  auto doc = LoadFixture("arcs.svg");
  ASSERT_TRUE(doc);
  // Handle lengths for the two radii used below: 27.614 for the half circle and 5.523 for the
  // closed one.
  const double k50 = kKappa * 50, k10 = kKappa * 10;
  // Half circle about (100, 100) user, over the top: (50,100) (100,50) (150,100) user.
  const Item* half = Named(*doc, "half");
  ASSERT_TRUE(half);
  ExpectPoints(*half, {{50, 100, 50, 100, 50, 100 + k50, 2},
                       {100, 150, 100 - k50, 150, 100 + k50, 150, 1},
                       {150, 100, 150, 100 + k50, 150, 100, 2}});
  // Ending level with its start does not close a path. The two end points therefore keep one
  // handle on the anchor and count as corners, while the point at the top is smooth.
  EXPECT_FALSE(half->closed);

  const Item* compact = Named(*doc, "compact");
  ASSERT_TRUE(compact);
  // A half circle of radius 5 about (15, 190): two quarter arcs, so three anchors, the middle one
  // smooth.
  ExpectAnchors(*compact, {{10, 190}, {15, 185}, {20, 190}});
  EXPECT_EQ(compact->points[1].pointType, 1);

  const Item* large = Named(*doc, "large");
  ASSERT_TRUE(large);
  // Three quarters of a circle of radius 50 about (100, 150), which takes three cubics and so four
  // anchors. Going the short way round would need a single cubic and two anchors.
  ExpectAnchors(*large, {{100, 100}, {50, 150}, {100, 200}, {150, 150}});

  // Two half arcs closing on the start: four smooth points, the repeated one gone, its incoming
  // handle now the first point's left direction.
  const Item* circle = Named(*doc, "circle");
  ASSERT_TRUE(circle);
  EXPECT_TRUE(circle->closed);
  ExpectPoints(*circle, {{20, 20, 20, 20 + k10, 20, 20 - k10, 1},
                         {30, 10, 30 - k10, 10, 30 + k10, 10, 1},
                         {40, 20, 40, 20 - k10, 40, 20 + k10, 1},
                         {30, 30, 30 + k10, 30, 30 - k10, 30, 1}});

  const Item* grown = Named(*doc, "grown");
  ASSERT_TRUE(grown);
  // Again a half circle, about (50, 200). The ends are 100 apart, so 50 is the smallest radius
  // that can join them; SVG scales smaller radii up to that size instead of rejecting the arc.
  ExpectAnchors(*grown, {{0, 200}, {50, 250}, {100, 200}});

  const Item* flat = Named(*doc, "flat");
  ASSERT_TRUE(flat);
  // A straight segment: two anchors with their handles on them, not a cubic that happens to be
  // flat.
  ExpectPoints(*flat, {Corner(0, 200), Corner(10, 190)});
}

TEST_F(SvgFiles, EveryCommandInAbsoluteAndRelativeFormGivesTheSameAnchorsAndHandles) {
  // Each row draws one shape two ways; the page is 100 pt high, one unit per point.
  struct Case {
    const char* what;
    const char* absolute;
    const char* relative;
    // The points in page coordinates, shared by both spellings. As the page is 100 high, user y
    // becomes 100 - y: L20 10 lands on (20, 90).
    std::vector<Pt> want;
  };
  // For the control point (10, 10) after a start at (0, 0), the cubic's handle is at (6.667,
  // 6.667) user, which is (6.667, 93.333) on the page.
  const double q = 2.0 / 3.0;
  // Two rows need care. S reflects the previous control point, (10, 10) about (10, 0), to (10,
  // -10), hence a right handle at y 110 and a smooth point. In "L10-5L1.5.5" the minus sign and
  // the second dot each begin a new number, giving (10, -5) and (1.5, 0.5); the relative row
  // reaches the same point as 10 - 8.5 and -5 + 5.5.
  const std::vector<Case> cases = {
      {"lines", "M10 10 L20 10 H30 V20", "m10 10 l10 0 h10 v10",
       {Corner(10, 90), Corner(20, 90), Corner(30, 90), Corner(30, 80)}},
      {"cubic and its reflection", "M0 0 C0 10 10 10 10 0 S20 -10 20 0", "m0 0 c0 10 10 10 10 0 s10 -10 10 0",
       {{0, 100, 0, 100, 0, 90, 2}, {10, 100, 10, 90, 10, 110, 1}, {20, 100, 20, 110, 20, 100, 2}}},
      // A quadratic becomes the equal cubic: handles two thirds of the way to its control point.
      {"quadratic and its reflection", "M0 0 Q10 10 20 0 T40 0", "m0 0 q10 10 20 0 t20 0",
       {{0, 100, 0, 100, q * 10, 100 - q * 10, 2},
        {20, 100, 20 - q * 10, 100 - q * 10, 20 + q * 10, 100 + q * 10, 1},
        {40, 100, 40 - q * 10, 100 + q * 10, 40, 100, 2}}},
      {"implicit line after a move", "M0 0 10 0 10 10", "m0 0 10 0 0 10",
       {Corner(0, 100), Corner(10, 100), Corner(10, 90)}},
      {"numbers run together", "M0,0L10-5L1.5.5", "m0,0l10-5l-8.5 5.5",
       {Corner(0, 100), Corner(10, 105), Corner(1.5, 99.5)}},
  };
  for (const auto& c : cases) {
    for (const char* d : {c.absolute, c.relative}) {
      SCOPED_TRACE(std::string(c.what) + ": " + d);
      auto doc = LoadText(std::string("<svg xmlns='http://www.w3.org/2000/svg' width='100pt' height='100pt' "
                                      "viewBox='0 0 100 100'><path id='p' fill='none' d='") +
                          d + "'/></svg>");
      ASSERT_TRUE(doc);
      const Item* p = Named(*doc, "p");
      ASSERT_TRUE(p);
      EXPECT_EQ(p->type, host::kPath);
      ExpectPoints(*p, c.want);
    }
  }
}

// Without this, a closed path would hold two points on the same spot, and editing one of them
// would open a visible gap or a kink.
TEST(SvgPathData, AClosedSubpathEndingOnItsStartLosesTheRepeatedPoint) {
  auto doc = LoadFixture("closed-repeated.svg");
  ASSERT_TRUE(doc);
  struct Case {
    const char* name;
    size_t points;
  };
  // Here `near` keeps a fourth point while the others come down to three, so the test pins both
  // sides: a repeated end is dropped, and a point that merely lies close may stay. The first
  // element names its type because a range-for over bare braces could not deduce it.
  for (const Case& c : {Case{"triangle", 3}, {"near", 4}, {"within", 3}, {"polygon", 3}, {"implied", 3}}) {
    const Item* p = Named(*doc, c.name);
    ASSERT_TRUE(p) << c.name;
    EXPECT_TRUE(p->closed) << c.name;
    EXPECT_EQ(p->points.size(), c.points) << c.name;
  }
  // The repeated end was a plain corner, so dropping it changes no handle.
  ExpectPoints(*Named(*doc, "triangle"), {Corner(10, 90), Corner(90, 90), Corner(50, 20)});
  // The second curve's last handle moves onto the first point, which is then smooth.
  ExpectPoints(*Named(*doc, "drop"), {{50, 90, 20, 90, 80, 90, 1}, {50, 10, 90, 60, 10, 60, 2}});
}

// SVG asks for a path to be drawn up to the command in error. The valid part therefore becomes an
// item, and a path with no valid part becomes none at all.
TEST(SvgPathData, BadPathDataKeepsWhatComesBeforeTheError) {
  auto doc = LoadFixture("broken-path.svg");
  ASSERT_TRUE(doc);
  ExpectPoints(*Named(*doc, "cut"), {Corner(10, 90), Corner(20, 90), Corner(20, 80)});
  ExpectPoints(*Named(*doc, "implicit"), {Corner(0, 100), Corner(10, 90), Corner(20, 100)});
  ExpectPoints(*Named(*doc, "overflow"), {Corner(0, 100), Corner(5, 95)});
  // The path was cut off before it could close, and nothing closes it on its behalf.
  EXPECT_FALSE(Named(*doc, "cut")->closed);
  // None of these yields a point to start from, so no empty item is left in the layer.
  for (const char* gone : {"no-moveto", "garbage", "empty"}) EXPECT_EQ(Named(*doc, gone), nullptr) << gone;
  // One bad path does not stop the load; other elements still arrive.
  EXPECT_TRUE(Named(*doc, "after"));
}

// ---------------------------------------------------------------------------------------------
// Shapes, transforms and units

TEST(SvgShapes, RectanglesWithRoundedCorners) {
  auto doc = LoadFixture("rect-rx.svg");
  ASSERT_TRUE(doc);
  // 5.523 for a radius of 10. Each rounded corner is one cubic between two points, so four corners
  // give eight points. Each has a handle on the curve's side and none on the straight side, hence
  // type 2 throughout.
  const double k = kKappa * 10;
  // x 10..90, y 10..50 user, corners of radius 10; y up: 90 at the top edge, 50 at the bottom.
  ExpectPoints(*Named(*doc, "rounded"), {{20, 90, 20 - k, 90, 20, 90, 2},
                                         {80, 90, 80, 90, 80 + k, 90, 2},
                                         {90, 80, 90, 80 + k, 90, 80, 2},
                                         {90, 60, 90, 60, 90, 60 - k, 2},
                                         {80, 50, 80 + k, 50, 80, 50, 2},
                                         {20, 50, 20, 50, 20 - k, 50, 2},
                                         {10, 60, 10, 60 - k, 10, 60, 2},
                                         {10, 80, 10, 80, 10, 80 + k, 2}});
  EXPECT_TRUE(Named(*doc, "rounded")->closed);
  // rx 20, ry 10 on a 40 x 20 rectangle: no straight side is left, four smooth points.
  const double kx = kKappa * 20, ky = kKappa * 10;
  // The corners use up both sides, 2 * 20 = 40 across and 2 * 10 = 20 down, so neighbouring corner
  // points coincide and merge into one with two handles. Those handles are 11.046 long across and
  // 5.523 down.
  ExpectPoints(*Named(*doc, "pill"), {{20, 40, 20 - kx, 40, 20 + kx, 40, 1},
                                      {40, 30, 40, 30 + ky, 40, 30 - ky, 1},
                                      {20, 20, 20 + kx, 20, 20 - kx, 20, 1},
                                      {0, 30, 0, 30 - ky, 0, 30 + ky, 1}});
  // SVG gives a missing rx the value of ry. Eight points show that both radii took effect; a
  // rectangle with one radius of zero would have four corners.
  const Item* ryOnly = Named(*doc, "ry-only");
  ASSERT_TRUE(ryOnly);
  EXPECT_EQ(ryOnly->points.size(), 8u);
  EXPECT_NEAR(ryOnly->points[0].ax, 55, kTol);
  EXPECT_NEAR(ryOnly->points[0].ay, 40, kTol);
  ExpectPoints(*Named(*doc, "plain"), {Corner(50, 15), Corner(60, 15), Corner(60, 5), Corner(50, 5)});
  // A rectangle without width is not drawn, so no item is made for it.
  EXPECT_EQ(Named(*doc, "zero-width"), nullptr);
}

TEST_F(SvgFiles, CirclesEllipsesLinesAndPolylines) {
  auto doc = LoadText(
      "<svg xmlns='http://www.w3.org/2000/svg' width='100pt' height='100pt' viewBox='0 0 100 100'>"
      "<circle id='c' cx='50' cy='50' r='10'/>"
      "<ellipse id='e' cx='20' cy='20' rx='10' ry='5'/>"
      "<line id='l' x1='1' y1='2' x2='3' y2='4'/>"
      "<polyline id='pl' points='0,0 10,0 10,10 5'/>"
      "<polygon id='pg' points='0 0 10 0 10 10'/></svg>");
  ASSERT_TRUE(doc);
  // An ellipse needs a handle length for each axis: 5.523 across for its rx of 10 and 2.761 down
  // for its ry of 5.
  const double k = kKappa * 10, k5 = kKappa * 5;
  // SVG starts a circle at (cx + r, cy) and turns towards +y (down the page).
  ExpectPoints(*Named(*doc, "c"), {{60, 50, 60, 50 + k, 60, 50 - k, 1},
                                   {50, 40, 50 + k, 40, 50 - k, 40, 1},
                                   {40, 50, 40, 50 - k, 40, 50 + k, 1},
                                   {50, 60, 50 - k, 60, 50 + k, 60, 1}});
  EXPECT_TRUE(Named(*doc, "c")->closed);
  ExpectPoints(*Named(*doc, "e"), {{30, 80, 30, 80 + k5, 30, 80 - k5, 1},
                                   {20, 75, 20 + k, 75, 20 - k, 75, 1},
                                   {10, 80, 10, 80 - k5, 10, 80 + k5, 1},
                                   {20, 85, 20 - k, 85, 20 + k, 85, 1}});
  // User y 2 and 4 become 98 and 96 on a page 100 high.
  ExpectPoints(*Named(*doc, "l"), {Corner(1, 98), Corner(3, 96)});
  EXPECT_FALSE(Named(*doc, "l")->closed);
  // An odd number of coordinates: the last one is dropped.
  ExpectPoints(*Named(*doc, "pl"), {Corner(0, 100), Corner(10, 100), Corner(10, 90)});
  EXPECT_FALSE(Named(*doc, "pl")->closed);
  // The polygon has the same three corners as the polyline above; closing is what sets the two
  // elements apart.
  EXPECT_TRUE(Named(*doc, "pg")->closed);
  EXPECT_EQ(Named(*doc, "pg")->points.size(), 3u);
}

TEST(SvgTransforms, TransformsApplyToTheCoordinates) {
  auto doc = LoadFixture("transforms.svg");
  ASSERT_TRUE(doc);
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> anchors;
  };
  // Only anchors are compared here. `nested` stands for transforms at more than one level, `list`
  // for several in one attribute, and an `invalid` one must still leave a drawn path with finite
  // coordinates.
  const std::vector<Case> cases = {
      {"moved", {{10, 80}, {20, 80}, {20, 75}, {10, 75}}},
      {"rotated", {{50, 40}, {50, 30}}},
      {"skewed", {{10, 90}, {20, 90}}},
      {"skewedY", {{10, 90}, {10, 80}}},
      {"matrix", {{7, 93}, {9, 91}}},
      {"list", {{13, 97}, {16, 97}}},
      {"nested", {{52, 98}, {54, 98}}},
      {"invalid", {{1, 98}, {3, 96}}},
  };
  for (const auto& c : cases) {
    const Item* p = Named(*doc, c.name);
    ASSERT_TRUE(p) << c.name;
    ExpectAnchors(*p, c.anchors);
  }
  // Mirrored (negative determinant): the handles follow the anchors; the stroke keeps its width.
  const Item* m = Named(*doc, "mirrored");
  ASSERT_TRUE(m);
  ExpectPoints(*m, {{90, 90, 90, 90, 80, 90, 2}, {70, 70, 70, 80, 70, 70, 2}});
  EXPECT_NEAR(m->strokeWidth, 2, 1e-12);
  // A uniform scale of 2 doubles the stroke width.
  EXPECT_NEAR(Named(*doc, "matrix")->strokeWidth, 3, 1e-12);
}

TEST(SvgUnits, AMillimetreDocumentIsMeasuredInPoints) {
  auto doc = LoadFixture("units-mm.svg");
  ASSERT_TRUE(doc);
  // Points per millimetre, about 2.8346, so the page of 100 by 50 mm measures 283.46 by 141.73
  // points.
  const double mm = 72 / 25.4;
  ASSERT_EQ(doc->artboards.size(), 1u);
  EXPECT_NEAR(doc->artboards[0].left, 0, 1e-9);
  EXPECT_NEAR(doc->artboards[0].bottom, 0, 1e-9);
  EXPECT_NEAR(doc->artboards[0].right, 100 * mm, 1e-9);
  EXPECT_NEAR(doc->artboards[0].top, 50 * mm, 1e-9);
  const Item* box = Named(*doc, "box");
  ASSERT_TRUE(box);
  // The box is 20 by 10 mm. Its upper edge lies 10 mm down the 50 mm page, which is 40 mm up from
  // the bottom.
  ExpectAnchors(*box, {{10 * mm, 40 * mm}, {30 * mm, 40 * mm}, {30 * mm, 30 * mm}, {10 * mm, 30 * mm}});
  // Stroke widths are lengths too and take the same scale: 0.5 mm is 1.417 points.
  EXPECT_NEAR(box->strokeWidth, 0.5 * mm, 1e-9);
}

TEST_F(SvgFiles, TheViewportAndViewBoxPlaceThePageAndTheDrawing) {
  // Each row: the root's attributes, the artboard's width and height in points, and where the
  // line M10 20 L30 40 lands.
  struct Case {
    const char* attributes;
    // A percentage has no outer size to refer to, so the viewBox's size is used: '0 0 40 20' gives
    // 40 by 20 px, which is 30 by 15 points. When neither the sizes nor the viewBox are usable,
    // the page is 300 by 150 px, or 225 by 112.5 points.
    double w, h;
    // Points may land off the page, and negative values are right. With `slice` a square 100
    // viewBox on 200 by 100 is scaled by 2 and hangs over by 50 above and below: user y 20 becomes
    // 40 - 50 = -10 from the top, which is 110.
    double x1, y1, x2, y2;
  };
  const double mm = 72 / 25.4;
  // A bare number is a CSS pixel, 0.75 points. In the first row 400 by 200 gives 300 by 150
  // points, and (10, 20) goes to 7.5 across and 15 down, so y is 150 - 15 = 135. Rows with a
  // viewBox use its own scale instead: '10 10 50 25' at 100pt wide doubles everything, and (10,
  // 20) becomes (0, 20) from the top left, or y 30.
  const std::vector<Case> cases = {
      {"width='400' height='200'", 300, 150, 7.5, 135, 22.5, 120},
      {"width='4in' height='2in'", 288, 144, 7.5, 129, 22.5, 114},
      {"viewBox='0 0 400 200'", 300, 150, 7.5, 135, 22.5, 120},
      {"width='210mm' height='297mm'", 210 * mm, 297 * mm, 7.5, 297 * mm - 15, 22.5, 297 * mm - 30},
      {"width='1pc' height='12pt'", 12, 12, 7.5, -3, 22.5, -18},
      {"width='100%' height='50%' viewBox='0 0 40 20'", 30, 15, 7.5, 0, 22.5, -15},
      {"width='2cm' height='1cm' viewBox='0 0 20 10'", 20 * mm, 10 * mm, 10 * mm, -10 * mm, 30 * mm, -30 * mm},
      // A square viewBox on a wide page: scaled to fit the height and centred across.
      {"width='200pt' height='100pt' viewBox='0 0 100 100'", 200, 100, 60, 80, 80, 60},
      {"width='200pt' height='100pt' viewBox='0 0 100 100' preserveAspectRatio='xMinYMax meet'", 200, 100, 10,
       80, 30, 60},
      {"width='200pt' height='100pt' viewBox='0 0 100 100' preserveAspectRatio='none'", 200, 100, 20, 80, 60, 60},
      {"width='200pt' height='100pt' viewBox='0 0 100 100' preserveAspectRatio='xMidYMid slice'", 200, 100, 20,
       110, 60, 70},
      // Only a width: the height follows the viewBox's proportions. The viewBox starts at (10, 10).
      {"width='100pt' viewBox='10 10 50 25'", 100, 50, 0, 30, 40, -10},
      {"width='-5' height='abc' viewBox='0 0 0 10'", 225, 112.5, 7.5, 97.5, 22.5, 82.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    auto doc = LoadText(std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + c.attributes +
                        "><path id='p' d='M10 20 L30 40'/></svg>");
    ASSERT_TRUE(doc);
    // The page is placed with its lower left corner on the origin, whatever the viewBox's own
    // origin is.
    const auto& ab = doc->artboards.at(0);
    EXPECT_NEAR(ab.left, 0, 1e-9);
    EXPECT_NEAR(ab.bottom, 0, 1e-9);
    EXPECT_NEAR(ab.right, c.w, 1e-9);
    EXPECT_NEAR(ab.top, c.h, 1e-9);
    const Item* p = Named(*doc, "p");
    ASSERT_TRUE(p);
    ExpectAnchors(*p, {{c.x1, c.y1}, {c.x2, c.y2}});
  }
}

// ---------------------------------------------------------------------------------------------
// Structure

TEST(SvgStructure, GroupsNestAndPathsKnowTheirParents) {
  auto doc = LoadFixture("nested-groups.svg");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->layers.size(), 1u);
  EXPECT_EQ(doc->layers[0].name, "Layer 1");
  const auto& top = doc->layers[0].items;
  ASSERT_EQ(top.size(), 2u);
  const Item& outer = *top[0];
  EXPECT_EQ(outer.type, host::kGroup);
  EXPECT_EQ(outer.name, "outer");
  // An item directly in a layer has no parent item; the layer itself is not one.
  EXPECT_EQ(outer.parent, nullptr);
  EXPECT_EQ(top[1]->name, "after");
  ASSERT_EQ(outer.children.size(), 3u);
  EXPECT_EQ(outer.children[0]->type, host::kPath);
  // The parent is compared by address, so a group that was copied or moved after its children were
  // linked would fail here.
  EXPECT_EQ(outer.children[0]->parent, &outer);
  const Item& inner = *outer.children[1];
  EXPECT_EQ(inner.type, host::kGroup);
  EXPECT_EQ(inner.name, "inner");
  EXPECT_EQ(inner.parent, &outer);
  EXPECT_EQ(outer.children[2]->name, "empty");
  // A group without content is kept, which preserves its name and its place in the order.
  EXPECT_TRUE(outer.children[2]->children.empty());
  ASSERT_EQ(inner.children.size(), 2u);
  EXPECT_EQ(inner.children[0]->parent, &inner);
  // Both groups' translations add up: (10, 10) user.
  ExpectAnchors(*inner.children[0], {{10, 90}, {20, 90}, {20, 80}, {10, 80}});
  // A circle of radius 5 about (60, 60) user. Like any SVG circle it begins at its rightmost
  // point.
  ExpectAnchors(*inner.children[1], {{65, 40}, {60, 35}, {55, 40}, {60, 45}});
}

TEST(SvgStructure, InkscapeLayersBecomeLayersAndTheRestGoesToLayer1) {
  auto doc = LoadFixture("layers.svg");
  ASSERT_TRUE(doc);
  // Two layers come from the file. What lies outside them is gathered in "Layer 1", which stands
  // first and so lies beneath the others.
  ASSERT_EQ(doc->layers.size(), 3u);
  EXPECT_EQ(doc->layers[0].name, "Layer 1");
  EXPECT_EQ(doc->layers[1].name, "Background");
  EXPECT_EQ(doc->layers[2].name, "layer2");  // no label: the id
  std::vector<std::string> names;
  for (const auto& layer : doc->layers)
    for (const auto& it : layer.items) names.push_back(it->name);
  // Top-level items in drawing order, layer by layer. An item's name is its label where it has
  // one: "Backdrop" is the item that the selection tests reach by the id "bg".
  EXPECT_EQ(names, (std::vector<std::string>{"loose", "plain-group", "Backdrop", "dot", "Sub"}));
  // The layer's transform is applied to what it holds; a layer inside a layer is a group.
  ExpectAnchors(*doc->layers[1].items[0], {{0, 90}, {10, 90}, {10, 80}, {0, 80}});
  EXPECT_EQ(doc->layers[2].items[1]->type, host::kGroup);
  // Definitions, metadata and the named view draw nothing.
  EXPECT_EQ(Named(*doc, "in-defs"), nullptr);
  // The five items above and one child in each of the two groups, "plain-group" and "Sub".
  EXPECT_EQ(AllItems(*doc).size(), 7u);
}

TEST(SvgStructure, SeveralSubpathsMakeACompoundPath) {
  auto doc = LoadFixture("compound-evenodd.svg");
  ASSERT_TRUE(doc);
  // Two subpaths, one item: as two separate paths the inner square would cover the outer one
  // instead of cutting a hole in it.
  ASSERT_EQ(doc->layers[0].items.size(), 1u);
  const Item& frame = *doc->layers[0].items[0];
  EXPECT_EQ(frame.type, host::kCompoundPath);
  EXPECT_EQ(frame.name, "frame");
  EXPECT_TRUE(frame.evenodd);
  ASSERT_EQ(frame.children.size(), 2u);
  // The children carry the fill and the fill rule as well as the compound path, so code that looks
  // at a single child finds its paint without going to the parent.
  for (const auto& c : frame.children) {
    EXPECT_EQ(c->type, host::kPath);
    EXPECT_EQ(c->parent, &frame);
    EXPECT_TRUE(c->closed);
    EXPECT_TRUE(c->evenodd);
    ExpectRgb(c->fill, 0x33, 0x66, 0x99, "child fill");
  }
  ExpectAnchors(*frame.children[0], {{0, 100}, {100, 100}, {100, 0}, {0, 0}});
  ExpectAnchors(*frame.children[1], {{40, 60}, {60, 60}, {60, 40}, {40, 40}});
  host::Bounds b;
  // A compound path has no points of its own, so its bounds are the union of its children's, here
  // those of the outer square. With y up, top is the larger value.
  ASSERT_TRUE(host::ItemBounds(frame, b));
  EXPECT_NEAR(b.left, 0, kTol);
  EXPECT_NEAR(b.top, 100, kTol);
  EXPECT_NEAR(b.right, 100, kTol);
  EXPECT_NEAR(b.bottom, 0, kTol);
}

TEST(SvgStructure, TextImagesAndUsesAreOtherItemsWithBoxes) {
  auto doc = LoadFixture("other-items.svg");
  ASSERT_TRUE(doc);
  struct Case {
    const char* name;
    int type;
    double left, top, width, height;
  };
  const std::vector<Case> cases = {
      {"photo", host::kPlaced, 40, 80, 60, 80},  // scaled by 2
      {"copy", host::kSymbol, 100, 90, 10, 20},  // the bounds of what it shows
      // width and height size only a <symbol> or an <svg>: this one shows the rect as it is
      {"sized", host::kSymbol, 5, 95, 10, 20},
  };
  // The three extra items are the texts checked further down; what is merely defined for reuse
  // adds nothing.
  EXPECT_EQ(doc->layers[0].items.size(), cases.size() + 3);
  for (const auto& c : cases) {
    const Item* it = Named(*doc, c.name);
    ASSERT_TRUE(it) << c.name;
    EXPECT_EQ(it->type, c.type) << c.name;
    EXPECT_NEAR(it->box->left, c.left, kTol) << c.name;
    EXPECT_NEAR(it->box->top, c.top, kTol) << c.name;
    EXPECT_NEAR(it->box->width, c.width, kTol) << c.name;
    EXPECT_NEAR(it->box->height, c.height, kTol) << c.name;
  }
  EXPECT_EQ(Named(*doc, "proto"), nullptr);
  // Texts are laid out with their fonts (their boxes are compared with a browser's in the
  // render tests): each box starts at its x, or is centred on it, and spans its baseline.
  struct TextCase {
    const char* name;
    double x;       // where the text is anchored, in points from the left
    bool centred;   // text-anchor: middle
    double baseline;  // in points from the bottom
  };
  for (const TextCase& c : {TextCase{"label", 10, false, 50}, TextCase{"centred", 100, true, 20},
                            TextCase{"spans", 0, false, 10}}) {
    const Item* it = Named(*doc, c.name);
    ASSERT_TRUE(it) << c.name;
    EXPECT_EQ(it->type, host::kText) << c.name;
    // The width depends on the font that is found, so the anchored position is checked and not the
    // size. A centred text is held by its middle, left + width / 2.
    EXPECT_NEAR(c.centred ? it->box->left + it->box->width / 2 : it->box->left, c.x, 1e-6) << c.name;
    // The top lies above the baseline and the bottom, top - height, below it, which holds whatever
    // the font's exact ascent and descent are.
    EXPECT_GT(it->box->top, c.baseline) << c.name;
    EXPECT_LT(it->box->top - it->box->height, c.baseline) << c.name;
    EXPECT_GT(it->box->width, 0) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Paint

TEST(SvgStyle, PaintCascadesThroughGroupsAndTheStyleAttributeWins) {
  auto doc = LoadFixture("styles.svg");
  ASSERT_TRUE(doc);
  struct Case {
    const char* name;
    bool filled;
    double r, g, b;  // the fill when filled
    bool stroked;
    // Checked even where nothing is stroked: `style-wins` has no stroke and still inherits a width
    // of 3, while `defaults` has SVG's initial width of 1.
    double strokeWidth;
  };
  // The rows go up in strength: inherited values, then the element's own attribute, then a class
  // in the sheet, then the style attribute. The fill 25.5, 51, 76.5 is 10%, 20% and 30% of 255,
  // kept unrounded. `defaults` is SVG's initial paint, black with no stroke.
  const std::vector<Case> cases = {
      {"inherits", true, 255, 0, 0, true, 3},
      {"attribute", true, 0, 255, 0, true, 3},
      {"style-wins", true, 25.5, 51, 76.5, false, 3},
      {"bad-value", true, 255, 0, 0, true, 3},  // an invalid value is passed over
      {"no-fill", false, 0, 0, 0, true, 0.5},
      {"class-beats-attribute", true, 255, 128, 0, true, 3},
      {"style-beats-class", true, 0x12, 0x34, 0x56, true, 3},
      {"by-id", true, 0, 128, 128, true, 3},
      {"defaults", true, 0, 0, 0, false, 1},
      {"missing-ref", true, 255, 165, 0, false, 1},
      {"current", true, 128, 0, 128, false, 1},
  };
  for (const auto& c : cases) {
    const Item* it = Named(*doc, c.name);
    ASSERT_TRUE(it) << c.name;
    EXPECT_EQ(it->filled, c.filled) << c.name;
    if (c.filled) ExpectRgb(it->fill, c.r, c.g, c.b, c.name);
    else EXPECT_EQ(it->fill.kind, Color::Kind::None) << c.name;
    EXPECT_EQ(it->stroked, c.stroked) << c.name;
    // Every stroked row has the same blue stroke, so the colour is written here and not in the
    // table.
    if (c.stroked) ExpectRgb(it->stroke, 0, 0, 255, c.name);
    EXPECT_NEAR(it->strokeWidth, c.strokeWidth, 1e-12) << c.name;
    EXPECT_FALSE(it->evenodd) << c.name;
  }
  // A gradient fill reads as grey, so that asking it for red fails as it does for a gradient.
  const Item* gradient = Named(*doc, "gradient");
  ASSERT_TRUE(gradient);
  EXPECT_TRUE(gradient->filled);
  EXPECT_EQ(gradient->fill.kind, Color::Kind::Gray);
  EXPECT_TRUE(Named(*doc, "evenodd")->evenodd);
}

TEST_F(SvgFiles, ColourValues) {
  // Each rectangle sits in a group filled #010203, which an invalid value leaves in force.
  struct Case {
    const char* value;
    bool filled;
    double r, g, b;
  };
  // Out-of-range channels are clamped, so rgb(300, -5, 0) is 255, 0, 0. hsl(120, 100%, 25%) peaks
  // at 0.25 * 2 = 0.5, a green of 127.5. Alpha does not change the colour. Names must match whole,
  // whatever their case: "greenyellow" is not green, and "reddish" is no colour, so 1, 2, 3 shows
  // through from the group.
  const std::vector<Case> cases = {
      {"#f00", true, 255, 0, 0},
      {"#FF8000", true, 255, 128, 0},
      {"#abc", true, 170, 187, 204},
      {"rgb(1, 2, 3)", true, 1, 2, 3},
      {"rgb(100%, 50%, 0%)", true, 255, 127.5, 0},
      {"RGB(10,20,30)", true, 10, 20, 30},
      {"rgba(10, 20, 30, 0.5)", true, 10, 20, 30},
      {"rgb(300, -5, 0)", true, 255, 0, 0},
      {"hsl(120, 100%, 25%)", true, 0, 127.5, 0},
      {"aliceblue", true, 240, 248, 255},
      {"CornflowerBlue", true, 100, 149, 237},
      {"gray", true, 128, 128, 128},
      {"green", true, 0, 128, 0},
      {"greenyellow", true, 173, 255, 47},
      {"grey", true, 128, 128, 128},
      {"lightgoldenrodyellow", true, 250, 250, 210},
      {"navy", true, 0, 0, 128},
      {"white", true, 255, 255, 255},
      {"yellowgreen", true, 154, 205, 50},
      {"none", false, 0, 0, 0},
      {"transparent", false, 0, 0, 0},
      {"#12345", true, 1, 2, 3},
      {"#ggg", true, 1, 2, 3},
      {"rgb(1,2)", true, 1, 2, 3},
      {"reddish", true, 1, 2, 3},
      {"", true, 1, 2, 3},
  };
  // All the values share one document, and the row number is part of the id, so each rectangle is
  // found again by its index.
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'><g fill='#010203'>";
  for (size_t i = 0; i < cases.size(); ++i)
    svg += "<rect id='c" + std::to_string(i) + "' width='1' height='1' fill='" + cases[i].value + "'/>";
  svg += "</g></svg>";
  auto doc = LoadText(svg);
  ASSERT_TRUE(doc);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Item* it = Named(*doc, "c" + std::to_string(i));
    ASSERT_TRUE(it) << cases[i].value;
    EXPECT_EQ(it->filled, cases[i].filled) << cases[i].value;
    if (cases[i].filled) ExpectRgb(it->fill, cases[i].r, cases[i].g, cases[i].b, cases[i].value);
  }
}

// Text that draws nothing is an item without a box; strange text still gets a finite box from
// the fonts the system has.
TEST_F(SvgFiles, TextThatDrawsNothingHasNoBoxAndStrangeTextStaysFinite) {
  struct Case {
    const char* name;
    std::string element;
    // Preserved spaces count as drawn, since they still have an advance width and so a box.
    bool drawn;
  };
  // One recursive call for each level of tspan could use up the stack at this depth, so the case
  // covers the parsing and the layout of nested spans.
  std::string deep = "<text id='t' font-family='DejaVu Sans'>";
  for (int i = 0; i < 20000; ++i) deep += "<tspan dy='0.01'>";
  deep += "x";
  for (int i = 0; i < 20000; ++i) deep += "</tspan>";
  deep += "</text>";
  // SVG gives each character its own x from the list. Here all but the first two positions are
  // left over and must be ignored.
  std::string longList = "<text id='t' x='";
  for (int i = 0; i < 100000; ++i) longList += std::to_string(i) + " ";
  longList += "'>ab</text>";
  const std::vector<Case> cases = {
      {"empty", "<text id='t' x='5' y='5'/>", false},
      {"white space", "<text id='t' x='5' y='5'>  \n\t </text>", false},
      {"size 0", "<text id='t' font-size='0'>words</text>", false},
      {"empty spans", "<text id='t'><tspan x='3'/><tspan/></text>", false},
      {"preserved spaces", "<text id='t' xml:space='preserve'>   </text>", true},
      {"no font of that name", "<text id='t' font-family='Nothing At All'>abc</text>", true},
      {"invalid UTF-8", "<text id='t'>a\xff\xfeb</text>", true},
      {"control characters and emoji", "<text id='t'>&#1;&#x1F600;&#x202E;abc</text>", true},
      {"bad lengths", "<text id='t' x='1 nonsense 3' dy='NaN' font-size='-3'>ab</text>", true},
      {"huge size", "<text id='t' font-size='1e300'>ab</text>", true},
      {"20,000 nested spans", deep, true},
      {"100,000 positions for two characters", longList, true},
  };
  for (const Case& c : cases) {
    auto doc = LoadText("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>" + c.element + "</svg>");
    ASSERT_TRUE(doc) << c.name;
    const Item* it = Named(*doc, "t");
    ASSERT_TRUE(it) << c.name;
    host::Bounds b{};
    EXPECT_EQ(host::ItemBounds(*it, b), c.drawn) << c.name;
    if (!c.drawn) {
      // Text that draws nothing is held as a group without children, so it keeps its id and name
      // but has no bounds to report.
      EXPECT_EQ(it->type, host::kGroup) << c.name;
      continue;
    }
    EXPECT_EQ(it->type, host::kText) << c.name;
    // A size of 1e300 or an offset of NaN would carry through the layout into the box and then
    // into everything measured from it, so each edge is checked for being finite before the extent
    // is.
    for (double v : {b.left, b.top, b.right, b.bottom}) EXPECT_TRUE(std::isfinite(v)) << c.name;
    EXPECT_GT(b.right - b.left, 0) << c.name;
    EXPECT_GT(b.top - b.bottom, 0) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Errors and strange input

TEST(SvgErrors, FilesThatCannotBeReadOrAreNotSvgGiveOneLineReasons) {
  // The texts are compared whole, since they are shown to the user: the path, a colon and one
  // reason. The reason in brackets for the missing file is the system's own message.
  std::string error;
  const std::string missing = FixturePath("no-such-file.svg");
  EXPECT_EQ(LoadSvg(missing, error), nullptr);
  EXPECT_EQ(error, missing + ": cannot be read (No such file or directory)");

  const std::string folder = std::string(RALO_FIXTURES) + "/svg";
  // On Linux a folder can be opened for reading, so a failed open would not catch it and it needs
  // a reason of its own.
  EXPECT_EQ(LoadSvg(folder, error), nullptr);
  EXPECT_EQ(error, folder + ": cannot be read (not a regular file)");

  const std::string notXml = FixturePath("not-xml.svg");
  EXPECT_EQ(LoadSvg(notXml, error), nullptr);
  // The words are the XML parser's and the offset counts bytes into the fixture, so editing that
  // file changes the expected number.
  EXPECT_EQ(error, notXml + ": not an XML file (Start-end tags mismatch at offset 75)");

  const std::string notSvg = FixturePath("not-svg.svg");
  EXPECT_EQ(LoadSvg(notSvg, error), nullptr);
  // Well-formed XML, but its root element is something else.
  EXPECT_EQ(error, notSvg + ": not an SVG document");
}

TEST_F(SvgFiles, StrangeInputNeverCrashesAndAnswersWithALoadOrOneLineOfReason) {
  // Deep enough that recursion over the tree could run out of stack in the parser, the importer,
  // the walk, the writer or the destructor. The loop below takes this document through each of
  // those.
  std::string deep = "<svg xmlns='http://www.w3.org/2000/svg'>";
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  deep += "<path id='bottom' d='M0 0 L1 1'/>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  deep += "</svg>";
  // Ten levels of ten <use> each would draw 10^10 rectangles without a limit.
  std::string bomb = "<svg xmlns='http://www.w3.org/2000/svg'><defs><rect id='u0' width='1' height='1'/>";
  for (int level = 1; level <= 10; ++level) {
    bomb += "<g id='u" + std::to_string(level) + "'>";
    for (int i = 0; i < 10; ++i) bomb += "<use href='#u" + std::to_string(level - 1) + "' x='1'/>";
    bomb += "</g>";
  }
  bomb += "</defs><use id='top' href='#u10'/><use href='#u10'/></svg>";
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
  };
  // The binary and UTF-16 rows give their length, because a string built from a bare literal ends
  // at its first NUL. The UTF-16 one is 14 bytes: a mark of 2 and six characters of 2 each. Most
  // odd content still loads, as a bad value costs its element or attribute and not the document.
  const std::vector<Case> cases = {
      {"empty file", "", false},
      {"declaration only", "<?xml version='1.0'?>", false},
      {"binary", std::string("\x00\x01\x02\xff\xfe", 5), false},
      {"bare svg", "<svg/>", true},
      {"utf-16", std::string("\xff\xfe<\0s\0v\0g\0/\0>\0", 14), true},
      {"prefixed svg", "<s:svg xmlns:s='http://www.w3.org/2000/svg'><s:rect width='2' height='2'/></s:svg>", true},
      {"bad sizes", "<svg width='-10' height='abc' viewBox='0 0 -5 10'><rect width='-1' height='5'/>"
                    "<circle r='-3'/><ellipse rx='0'/><rect width='1e999' height='1'/></svg>", true},
      {"huge numbers", "<svg><path d='M1e308 1e308 L-1e308 -1e308' transform='scale(10)'/>"
                       "<rect x='1e308' width='1e308' height='1' transform='scale(1e10)'/></svg>", true},
      {"not-a-number transforms", "<svg><path d='M0 0 L1 1' transform='scale(nan) rotate(inf)'/>"
                                  "<path d='M0 0 L1 1' transform='scale(1e308) scale(1e308)'/></svg>", true},
      {"a flat matrix", "<svg><path d='M0 0 L1 1 L2 0' transform='matrix(0 0 0 0 0 0)'/></svg>", true},
      {"use cycles", "<svg><use id='a' href='#b'/><use id='b' href='#a'/><use id='self' href='#self'/>"
                     "<use href='#nowhere'/><use href='no-hash'/></svg>", true},
      {"use bomb", bomb, true},
      {"deep nesting", deep, true},
      {"style junk", "<svg><rect width='1' height='1' style=';;:;fill;fill:;:red;stroke:url(;"
                     "font-size:-3px;stroke-width:-1;fill:url(#x' fill='url()'/></svg>", true},
      {"sheet junk", "<svg><style>{}}}{ .a{fill:red ; @media x { .a{fill:blue} } /* open</style>"
                     "<style><![CDATA[ rect:hover, g > .a, .a { fill: lime } ]]></style>"
                     "<rect class='a' width='1' height='1'/></svg>", true},
      {"arc with a bad flag", "<svg><path d='M0 0 a1 1 0 2 1 5 5'/></svg>", true},
      {"empty text and image", "<svg><text/><text x='a' y='1e999'>x</text><image/><use/></svg>", true},
      {"foreign content", "<svg><foo:bar xmlns:foo='urn:x'><rect width='1' height='1'/></foo:bar>"
                          "<unknown><rect width='1' height='1'/></unknown><foreignObject><rect/></foreignObject>"
                          "<switch><foreignObject/><rect id='chosen' width='1' height='1'/>"
                          "<rect id='not-chosen' width='1' height='1'/></switch></svg>", true},
      {"entities", "<!DOCTYPE svg [<!ENTITY a 'aaaa'>]><svg><title>&a;&a;</title>"
                   "<text>&lt;&amp;&#x41;&a;</text></svg>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Shows that a successful load clears an older message and that a failed one replaces it.
    std::string error = "stale";
    const std::string path = Write("strange.svg", c.bytes);
    std::unique_ptr<Document> doc;
    // A reason is to come back in `error`, not as an exception, even for input like this.
    EXPECT_NO_THROW(doc = LoadSvg(path, error));
    EXPECT_EQ(doc != nullptr, c.loads) << error;
    if (doc) {
      EXPECT_EQ(error, "");
      // Even a bare <svg/> gives a layer, so code that uses layers[0] needs no special case.
      ASSERT_FALSE(doc->layers.empty());
      // Everything loaded has finite coordinates and can be measured and saved.
      for (const Item* it : AllItems(*doc)) {
        for (const auto& p : it->points)
          for (double v : {p.ax, p.ay, p.lx, p.ly, p.rx, p.ry}) ASSERT_TRUE(std::isfinite(v));
        for (double v : {it->box->left, it->box->top, it->box->width, it->box->height, it->strokeWidth}) ASSERT_TRUE(std::isfinite(v));
      }
      // Writing refuses a coordinate that is not finite, so a save that succeeds confirms the
      // checks above for the whole document.
      std::string saveError;
      EXPECT_TRUE(SaveSvg(*doc, (dir / "strange-out.svg").string(), saveError)) << saveError;
    } else {
      // rfind with position 0 tests for a prefix: the message begins with the path of the file.
      EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
  }
}

TEST_F(SvgFiles, StrangeInputThatLoadsGivesTheExpectedItems) {
  std::string error;
  auto prefixed = LoadText("<s:svg xmlns:s='http://www.w3.org/2000/svg'><s:rect width='2' height='2'/></s:svg>");
  ASSERT_TRUE(prefixed);
  // The element is recognised with its namespace prefix, as it would be without one.
  EXPECT_EQ(AllItems(*prefixed).size(), 1u);
  // A <switch> shows its first child that draws; foreign content draws nothing.
  auto foreign = LoadText(
      "<svg><foo:bar xmlns:foo='urn:x'><rect width='1' height='1'/></foo:bar><foreignObject/>"
      "<switch id='sw'><foreignObject/><rect id='chosen' width='1' height='1'/>"
      "<rect id='not-chosen' width='1' height='1'/></switch></svg>");
  ASSERT_TRUE(foreign);
  // The <switch> itself, kept as a group, and the one child it shows.
  ASSERT_EQ(AllItems(*foreign).size(), 2u);
  EXPECT_TRUE(Named(*foreign, "chosen"));
  EXPECT_EQ(Named(*foreign, "sw")->type, host::kGroup);
  // Nested 100,000 deep: still there, with both groups' worth of parents.
  std::string deep = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10' width='10pt' height='10pt'>";
  // Each level moves the content by 0.0001, so 100,000 of them add up to 10. A level skipped in
  // the middle would barely show, but the depth counted below would be off.
  for (int i = 0; i < 100000; ++i) deep += "<g transform='translate(0.0001 0)'>";
  deep += "<path id='bottom' d='M0 0 L1 1'/>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  deep += "</svg>";
  auto nested = LoadText(deep);
  ASSERT_TRUE(nested);
  // Borrowed from the document, which must outlive the pointer. The walk goes down in a loop,
  // since a recursive one would be as deep as the tree.
  const Item* item = nested->layers[0].items.at(0).get();
  size_t depth = 0;
  while (!item->children.empty()) item = item->children[0].get(), ++depth;
  EXPECT_EQ(depth, 100000u);
  EXPECT_EQ(item->name, "bottom");
  // (0, 0) and (1, 1) user, moved right by 100,000 * 0.0001 = 10, on a page 10 points high. The
  // rounding of all those additions has to stay within kTol.
  ExpectAnchors(*item, {{10, 10}, {11, 9}});
  std::string saveError;
  // The writer and a second load have to cope with the same depth.
  ASSERT_TRUE(SaveSvg(*nested, (dir / "deep.svg").string(), saveError)) << saveError;
  EXPECT_TRUE(LoadSvg((dir / "deep.svg").string(), error)) << error;
}

TEST_F(SvgFiles, AHundredThousandPointPathImports) {
  std::string d = "M0 0";
  d.reserve(2000000);
  // x counts up and y alternates between 0 and 1, so a point that is lost, doubled or out of order
  // shows up at a known index.
  for (int i = 1; i < 100000; ++i) d += " L" + std::to_string(i) + " " + std::to_string(i % 2);
  auto doc = LoadText("<svg xmlns='http://www.w3.org/2000/svg' width='100pt' height='100pt' viewBox='0 0 100 100'>"
                      "<path id='long' d='" + d + "'/></svg>");
  ASSERT_TRUE(doc);
  const Item* p = Named(*doc, "long");
  ASSERT_TRUE(p);
  ASSERT_EQ(p->points.size(), 100000u);
  // The last index is odd, so user y is 1 and the page has 100 - 1 = 99; index 50000 is even and
  // stays at 100.
  EXPECT_NEAR(p->points[99999].ax, 99999, kTol);
  EXPECT_NEAR(p->points[99999].ay, 99, kTol);
  EXPECT_NEAR(p->points[50000].ay, 100, kTol);
}

// ---------------------------------------------------------------------------------------------
// Selection

TEST(SvgSelect, AllNoneLayersAndIdsAtAnyDepth) {
  auto doc = LoadFixture("layers.svg");
  ASSERT_TRUE(doc);
  std::string error;
  // Reads the selection afresh at each call, so the same lambda serves after every Select.
  auto names = [&]() {
    std::vector<std::string> n;
    for (const auto& it : doc->selection) n.push_back(it->name);
    return n;
  };
  ASSERT_TRUE(Select(*doc, "all", error)) << error;
  // Top-level items only: the children of "plain-group" and "Sub" are reached through their
  // groups, and listing them too would count them twice.
  EXPECT_EQ(names(), (std::vector<std::string>{"loose", "plain-group", "Backdrop", "dot", "Sub"}));
  ASSERT_TRUE(Select(*doc, "none", error)) << error;
  EXPECT_TRUE(doc->selection.empty());
  // In the order given; "bg" is the id of the item labelled "Backdrop"; repeats count once.
  ASSERT_TRUE(Select(*doc, "dot, bg,loose,dot", error)) << error;
  EXPECT_EQ(names(), (std::vector<std::string>{"dot", "Backdrop", "loose"}));
  // The selection holds the document's own item, not a copy, so editing through it changes the
  // document.
  EXPECT_EQ(doc->selection[1].get(), doc->layers[1].items[0].get());
  // Items inside groups and sub-layers, as the editor lets a user pick them.
  const auto plainGroup = doc->layers[0].items[1];
  const auto sub = doc->layers[2].items[1];
  struct Good {
    const char* selection;
    std::vector<const host::Item*> items;
  };
  // An item may be selected together with a group in the same list, in the order given. "layer:"
  // followed by a layer's name takes that layer's top-level items; "layer2" has no label, so its
  // name is its id.
  for (const Good& g : {Good{"grouped", {plainGroup->children[0].get()}},
                        Good{"deep,plain-group", {sub->children[0].get(), plainGroup.get()}},
                        Good{"layer:Background", {doc->layers[1].items[0].get()}},
                        Good{"layer:layer2", {doc->layers[2].items[0].get(), sub.get()}}}) {
    ASSERT_TRUE(Select(*doc, g.selection, error)) << g.selection << ": " << error;
    std::vector<const host::Item*> got;
    for (const auto& it : doc->selection) got.push_back(it.get());
    EXPECT_EQ(got, g.items) << g.selection;
  }
  // Puts a known selection in place for the failures below to leave alone.
  ASSERT_TRUE(Select(*doc, "dot, bg,loose,dot", error)) << error;

  struct Bad {
    const char* selection;
    const char* error;
  };
  // In the first row "dot" exists and "nothing" does not. The selection must stay as it was, so
  // every name has to be resolved before the old selection is given up.
  for (const Bad& b : {Bad{"dot,nothing", "no item has the id nothing"},
                       Bad{"Backdrop", "no item has the id Backdrop"},  // a label, not an id
                       Bad{"in-defs", "no item has the id in-defs"},    // defined, never drawn
                       Bad{"layer1", "no item has the id layer1"},      // a layer is no item
                       Bad{"layer:Nowhere", "the document has no layer named Nowhere"}}) {
    EXPECT_FALSE(Select(*doc, b.selection, error)) << b.selection;
    EXPECT_EQ(error, b.error);
    EXPECT_EQ(names(), (std::vector<std::string>{"dot", "Backdrop", "loose"})) << "a failed selection changes nothing";
  }
  // A blank list is an error and not a way to select nothing; "none" is there for that.
  EXPECT_FALSE(Select(*doc, " ", error));
  EXPECT_NE(error, "");
}

TEST(SvgSelect, IdsBelongToTheLoadedItemsOnly) {
  auto doc = LoadFixture("layers.svg");
  ASSERT_TRUE(doc);
  std::string error;
  // A copy is another item: it has no id, and answers to its name as items made by hand do.
  doc->layers[1].items[0] = doc->layers[1].items[0]->Clone();
  // The id went with the item that was replaced, although the copy has the same content and name.
  EXPECT_FALSE(Select(*doc, "bg", error));
  ASSERT_TRUE(Select(*doc, "Backdrop", error)) << error;
  EXPECT_EQ(doc->selection[0].get(), doc->layers[1].items[0].get());
  // The same file loaded twice: each document's items answer for themselves.
  auto again = LoadFixture("layers.svg");
  ASSERT_TRUE(again);
  ASSERT_TRUE(Select(*again, "loose", error)) << error;
  EXPECT_EQ(again->selection[0].get(), again->layers[0].items[0].get());
  // Loading the file again has not redirected the first document's ids to the second's items.
  ASSERT_TRUE(Select(*doc, "loose", error)) << error;
  EXPECT_EQ(doc->selection[0].get(), doc->layers[0].items[0].get());
}

// ---------------------------------------------------------------------------------------------
// Saving

void ExpectSameItems(const std::vector<ItemPtr>& a, const std::vector<ItemPtr>& b, const std::string& where) {
  // Sizes must agree before the lists are walked side by side. In a nested call this ends the
  // comparison of that one group, and its siblings are still compared.
  ASSERT_EQ(a.size(), b.size()) << where;
  for (size_t i = 0; i < a.size(); ++i) {
    const Item& x = *a[i];
    const Item& y = *b[i];
    // The trail of names and indexes from the layer down, so that a failure deep in a group can be
    // found.
    const std::string at = where + "/" + x.name + "#" + std::to_string(i);
    EXPECT_EQ(x.type, y.type) << at;
    EXPECT_EQ(x.name, y.name) << at;
    EXPECT_EQ(x.closed, y.closed) << at;
    EXPECT_EQ(x.filled, y.filled) << at;
    EXPECT_EQ(x.stroked, y.stroked) << at;
    // The fill rule is compared where it is drawn, on paths, which takes in the children of
    // compound paths.
    if (x.type == host::kPath) {
      EXPECT_EQ(x.evenodd, y.evenodd) << at;
    }
    EXPECT_NEAR(x.strokeWidth, y.strokeWidth, 1e-9) << at;
    // Other colour kinds are left out because they can come back as RGB: a CMYK fill is written as
    // a hex colour. Half a level is allowed because hex holds whole channels, so 25.5 comes back
    // as 25 or 26.
    if (x.filled && x.fill.kind == Color::Kind::RGB) {
      EXPECT_EQ(y.fill.kind, Color::Kind::RGB) << at;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR((&y.fill.c1)[c], (&x.fill.c1)[c], 0.5) << at;
    }
    for (auto [u, v] : {std::pair{x.box->left, y.box->left}, {x.box->top, y.box->top}, {x.box->width, y.box->width}, {x.box->height, y.box->height}})
      EXPECT_NEAR(u, v, kTol) << at;
    ASSERT_EQ(x.points.size(), y.points.size()) << at;
    for (size_t k = 0; k < x.points.size(); ++k) {
      const PathPoint &p = x.points[k], &q = y.points[k];
      EXPECT_NEAR(p.ax, q.ax, kTol) << at << " point " << k;
      EXPECT_NEAR(p.ay, q.ay, kTol) << at << " point " << k;
      EXPECT_NEAR(p.lx, q.lx, kTol) << at << " point " << k;
      EXPECT_NEAR(p.ly, q.ly, kTol) << at << " point " << k;
      EXPECT_NEAR(p.rx, q.rx, kTol) << at << " point " << k;
      EXPECT_NEAR(p.ry, q.ry, kTol) << at << " point " << k;
      EXPECT_EQ(p.pointType, q.pointType) << at << " point " << k;
    }
    // Goes into groups and compound paths alike; for a plain path both lists are empty and the
    // call ends at once.
    ExpectSameItems(x.children, y.children, at);
  }
}

TEST_F(SvgFiles, LoadSaveLoadKeepsTheDocument) {
  for (const char* name : {"arcs.svg", "transforms.svg", "units-mm.svg", "nested-groups.svg", "styles.svg",
                           "layers.svg", "other-items.svg", "compound-evenodd.svg", "closed-repeated.svg",
                           "rect-rx.svg", "broken-path.svg"}) {
    SCOPED_TRACE(name);
    auto first = LoadFixture(name);
    ASSERT_TRUE(first);
    std::string error;
    const std::string out = (dir / name).string();
    ASSERT_TRUE(SaveSvg(*first, out, error)) << error;
    EXPECT_EQ(error, "");
    auto second = LoadSvg(out, error);
    ASSERT_TRUE(second) << error;
    ASSERT_EQ(second->artboards.size(), 1u);
    // The right and top edges are enough for the size, as loaded pages start at the origin.
    EXPECT_NEAR(second->artboards[0].right, first->artboards[0].right, 1e-9);
    EXPECT_NEAR(second->artboards[0].top, first->artboards[0].top, 1e-9);
    ASSERT_EQ(second->layers.size(), first->layers.size());
    for (size_t i = 0; i < first->layers.size(); ++i) {
      EXPECT_EQ(second->layers[i].name, first->layers[i].name);
      ExpectSameItems(first->layers[i].items, second->layers[i].items, first->layers[i].name);
    }
    // The ids are written, so they still select.
    ASSERT_TRUE(Select(*first, "all", error)) << error;
    ASSERT_TRUE(Select(*second, "all", error)) << error;
    EXPECT_EQ(second->selection.size(), first->selection.size());
  }
  std::string error;
  // Uses the copy that the loop wrote to the scratch folder, not the fixture, so "bg" is found
  // only if its id was saved apart from its label.
  auto layers = LoadSvg((dir / "layers.svg").string(), error);
  ASSERT_TRUE(layers) << error;
  ASSERT_TRUE(Select(*layers, "bg,loose", error)) << error;
  EXPECT_EQ(layers->selection[0]->name, "Backdrop");
  // A loaded document comes out as it went in.
  std::ifstream in(dir / "layers.svg");
  std::stringstream all;
  all << in.rdbuf();
  // The rectangle is still a <rect> with its own numbers and the page keeps its unit; writing it
  // as a path would draw the same and fail here.
  for (const char* piece : {"width=\"100pt\" height=\"100pt\" viewBox=\"0 0 100 100\"",
                            "<rect id=\"loose\" x=\"0\" y=\"0\" width=\"5\" height=\"5\""})
    EXPECT_NE(all.str().find(piece), std::string::npos) << piece << "\n" << all.str();
}

TEST_F(SvgFiles, SavedFilesSayWhatTheModelHolds) {
  // A document made by hand: artboard off the origin, a CMYK fill, an even-odd compound path.
  Document doc;
  // Left, top, right, bottom: 200 points wide and 100 high, with its top left corner at (100,
  // 300). The file's coordinates are x - 100 and 300 - y, so the first corner, (110, 290), is
  // written as "M10 10".
  doc.artboards = {{100, 300, 300, 200}};
  auto square = Item::Path({PathPoint::Corner(110, 290), PathPoint::Corner(120, 290), PathPoint::Corner(120, 280)},
                           true);
  square->name = "tri";
  // Red is 255 * (1 - 0) * (1 - 0.5) = 127.5, rounded to 128, and full magenta and yellow leave no
  // green or blue: #800000.
  square->fill = Color::Cmyk(0, 100, 100, 50);
  square->stroked = false;
  auto hole = Item::Container(host::kCompoundPath, {Item::Path({PathPoint::Corner(150, 250), PathPoint::Corner(160, 250)}, false),
                                                    Item::Path({PathPoint::Corner(150, 240), PathPoint::Corner(160, 240)}, false)});
  // Only the first child gets a rule and a fill. A compound path is written as one element, which
  // has room for one paint, and the first child's is used; after reading back, the second child is
  // even-odd too.
  hole->children[0]->evenodd = true;
  // Grey counts ink, not light: 25 leaves 75% of 255, about 191, which is #bfbfbf.
  hole->children[0]->fill = Color::Gray(25);
  // Left, top, width and height. The top left corner (200, 260) is written as x 200 - 100 = 100
  // and y 300 - 260 = 40.
  auto text = Item::Other(host::kText, 200, 260, 30, 10);
  doc.layers[0].items = {square, hole, text};
  std::string error;
  const std::string out = (dir / "made.svg").string();
  ASSERT_TRUE(SaveSvg(doc, out, error)) << error;
  std::ifstream in(out);
  std::stringstream all;
  all << in.rdbuf();
  const std::string svg = all.str();
  // The size is in millimetres: 200 * 25.4 / 72 = 70.5556 and 100 * 25.4 / 72 = 35.2778, while the
  // viewBox stays in points. The triangle's last side is written out before the Z, and the reader
  // drops that repeated point again, leaving three.
  for (const char* piece : {"width=\"70.55555555555556mm\"", "height=\"35.27777777777778mm\"", "viewBox=\"0 0 200 100\"",
                            "inkscape:groupmode=\"layer\"", "inkscape:label=\"Layer 1\"",
                            "d=\"M10 10 L20 10 L20 20 L10 10 Z\"", "fill=\"#800000\"", "stroke=\"none\"",
                            "inkscape:label=\"tri\"", "d=\"M50 50 L60 50 M50 60 L60 60\"", "fill-rule=\"evenodd\"",
                            "fill=\"#bfbfbf\"", "class=\"text-item\"", "x=\"100\" y=\"40\" width=\"30\" height=\"10\""})
    EXPECT_NE(svg.find(piece), std::string::npos) << piece << "\n" << svg;
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

  auto back = LoadSvg(out, error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->layers[0].items.size(), 3u);
  // The artboard comes back at the origin, so everything moves by (-100, -200).
  ExpectAnchors(*back->layers[0].items[0], {{10, 90}, {20, 90}, {20, 80}});
  EXPECT_EQ(back->layers[0].items[1]->type, host::kCompoundPath);
  EXPECT_TRUE(back->layers[0].items[1]->children[1]->evenodd);
  const Item& t = *back->layers[0].items[2];
  EXPECT_EQ(t.type, host::kText);
  EXPECT_NEAR(t.box->left, 100, kTol);
  // The text box's top, 260, less the 200 by which the page moved down.
  EXPECT_NEAR(t.box->top, 60, kTol);
}

TEST_F(SvgFiles, SaveFailuresLeaveNothingBehind) {
  auto doc = LoadFixture("arcs.svg");
  ASSERT_TRUE(doc);
  std::string error;
  const std::string noFolder = (dir / "missing" / "out.svg").string();
  EXPECT_FALSE(SaveSvg(*doc, noFolder, error));
  // Saving does not create folders on the way to the file.
  EXPECT_EQ(error, noFolder + ": cannot be written (No such file or directory)");

  // A coordinate that is not a number cannot be written; the old file stays as it was.
  const std::string out = Write("keep.svg", "old");
  // Put in after a clean load, since the importer would not let such a value through. The document
  // is thus sound apart from this one number.
  doc->layers[0].items[0]->points[0].ax = std::nan("");
  EXPECT_FALSE(SaveSvg(*doc, out, error));
  EXPECT_EQ(error, out + ": not written: the document has a coordinate that is not a finite number");
  std::ifstream in(out);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "old");
  // The folder holds keep.svg alone: no temporary from the refused save, and no "missing" folder
  // from the first one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

}  // namespace
