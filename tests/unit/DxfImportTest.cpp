// DXF drawings in the simulated editor: a drawing written here group code by group code against
// an SVG of the same geometry, blocks, layers, units, and the drawings refused.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "DocumentWalk.h"
#include "DxfImport.h"
#include "OpenDocument.h"
#include "TwinSupport.h"

namespace {

using Codes = std::vector<std::pair<int, std::string>>;

std::string N(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// One entity (or table entry, or block line) as group code lines.
std::string G(const Codes& codes) {
  std::string s;
  for (const auto& [code, value] : codes) s += "  " + std::to_string(code) + "\n" + value + "\n";
  return s;
}

// A whole drawing: the header variables, the layers, the blocks and the entities.
std::string Dxf(const std::string& entities, const std::string& blocks = "", const std::string& header = "",
                const std::vector<std::string>& layers = {"cut", "engrave"}, const std::vector<int>& colors = {}) {
  std::string s = G({{0, "SECTION"}, {2, "HEADER"}}) + header + G({{0, "ENDSEC"}});
  s += G({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, std::to_string(layers.size())}});
  for (size_t i = 0; i < layers.size(); ++i)
    s += G({{0, "LAYER"}, {2, layers[i]}, {70, "0"}, {62, std::to_string(i < colors.size() ? colors[i] : 7)}, {6, "CONTINUOUS"}});
  s += G({{0, "ENDTAB"}, {0, "ENDSEC"}});
  s += G({{0, "SECTION"}, {2, "BLOCKS"}}) + blocks + G({{0, "ENDSEC"}});
  s += G({{0, "SECTION"}, {2, "ENTITIES"}}) + entities + G({{0, "ENDSEC"}, {0, "EOF"}});
  return s;
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& layer = "cut") {
  return G({{0, "LINE"}, {8, layer}, {10, N(x1)}, {20, N(y1)}, {30, "0"}, {11, N(x2)}, {21, N(y2)}, {31, "0"}});
}

// A closed light-weight polyline; bulges per vertex.
std::string LwPolyline(const std::vector<std::array<double, 3>>& v, bool closed, const std::string& layer = "cut") {
  Codes c = {{0, "LWPOLYLINE"}, {8, layer}, {90, std::to_string(v.size())}, {70, closed ? "1" : "0"}};
  for (const auto& p : v) {
    c.push_back({10, N(p[0])});
    c.push_back({20, N(p[1])});
    if (p[2] != 0) c.push_back({42, N(p[2])});
  }
  return G(c);
}

std::string Block(const std::string& name, double bx, double by, const std::string& entities) {
  return G({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, N(bx)}, {20, N(by)}, {30, "0"}, {3, name}}) + entities +
         G({{0, "ENDBLK"}, {8, "0"}});
}

std::string Insert(const std::string& block, double x, double y, double scale = 1, double angle = 0, int cols = 1,
                   int rows = 1, double colSpacing = 0, double rowSpacing = 0, const std::string& layer = "cut") {
  Codes c = {{0, "INSERT"}, {8, layer}, {2, block}, {10, N(x)}, {20, N(y)}, {30, "0"}, {41, N(scale)}, {42, N(scale)}, {50, N(angle)}};
  if (cols > 1 || rows > 1) {
    c.push_back({70, std::to_string(cols)});
    c.push_back({71, std::to_string(rows)});
    c.push_back({44, N(colSpacing)});
    c.push_back({45, N(rowSpacing)});
  }
  return G(c);
}

constexpr double kPi = std::numbers::pi;

// The drawing of the twins as DXF, in millimetres ...
std::string TwinDxf() {
  std::string e;
  e += Line(0, 0, 100, 0);
  e += LwPolyline({{{0, 20, 0}}, {{40, 20, 1}}, {{40, 40, 0}}, {{0, 40, 0}}}, true, "engrave");  // a half circle
  // an old-style polyline, its first edge bulging clockwise
  e += G({{0, "POLYLINE"}, {8, "cut"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "1"}});
  for (auto [x, y, b] : std::vector<std::array<double, 3>>{{60, 0, -0.5}, {100, 0, 0}, {100, 10, 0}, {60, 10, 0}}) {
    Codes v = {{0, "VERTEX"}, {8, "cut"}, {10, N(x)}, {20, N(y)}, {30, "0"}};
    if (b != 0) v.push_back({42, N(b)});
    e += G(v);
  }
  e += G({{0, "SEQEND"}, {8, "cut"}});
  e += G({{0, "ARC"}, {8, "cut"}, {10, "150"}, {20, "50"}, {30, "0"}, {40, "20"}, {50, "30"}, {51, "300"}});
  e += G({{0, "CIRCLE"}, {8, "cut"}, {10, "200"}, {20, "50"}, {30, "0"}, {40, "15"}});
  e += G({{0, "ELLIPSE"}, {8, "cut"}, {10, "250"}, {20, "50"}, {30, "0"}, {11, "20"}, {21, "10"}, {31, "0"},
          {40, "0.5"}, {41, "0"}, {42, N(2 * kPi)}});
  // a cubic spline of two spans and a quadratic one of one span
  Codes cubic = {{0, "SPLINE"}, {8, "cut"}, {70, "8"}, {71, "3"}, {72, "9"}, {73, "5"}, {74, "0"}};
  for (double k : {0.0, 0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0, 1.0}) cubic.push_back({40, N(k)});
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 60}, {0, 70}, {10, 70}, {20, 70}, {20, 60}}) {
    cubic.push_back({10, N(x)});
    cubic.push_back({20, N(y)});
    cubic.push_back({30, "0"});
  }
  e += G(cubic);
  Codes quad = {{0, "SPLINE"}, {8, "cut"}, {70, "8"}, {71, "2"}, {72, "6"}, {73, "3"}, {74, "0"}};
  for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) quad.push_back({40, N(k)});
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 100}, {20, 140}, {40, 100}}) {
    quad.push_back({10, N(x)});
    quad.push_back({20, N(y)});
    quad.push_back({30, "0"});
  }
  e += G(quad);
  // a block of a square with a round hole, twice in a block, that one in two columns
  e += Insert("pair", 100, 120, 2, 30, 2, 1, 60, 0);
  e += G({{0, "TEXT"}, {8, "engrave"}, {10, "10"}, {20, "180"}, {30, "0"}, {40, "5"}, {1, "Hi"}});
  const std::string blocks =
      Block("leaf", 5, 5,
            LwPolyline({{{0, 0, 0}}, {{10, 0, 0}}, {{10, 10, 0}}, {{0, 10, 0}}}, true, "0") +
                G({{0, "CIRCLE"}, {8, "0"}, {10, "5"}, {20, "5"}, {30, "0"}, {40, "3"}})) +
      Block("pair", 0, 0, Insert("leaf", 0, 0, 1, 0, 1, 1, 0, 0, "0") + Insert("leaf", 30, 0, 0.5, 90, 1, 1, 0, 0, "0"));
  return Dxf(e, blocks, G({{9, "$INSUNITS"}, {70, "4"}}));
}

// ... and as SVG, one user unit a millimetre, every element flipped about the page's middle.
std::string TwinSvg() {
  const std::string flip = "matrix(1 0 0 -1 0 200)";
  auto path = [&](const std::string& d, const std::string& extra = "") {
    return "<path transform='" + flip + extra + "' fill='none' stroke='black' d='" + d + "'/>";
  };
  const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
  const std::string arc = "M" + N(150 + 20 * c30) + " " + N(50 + 20 * s30) + " A20 20 0 1 1 " + N(150 + 20 * 0.5) + " " +
                          N(50 - 20 * std::sin(kPi / 3));
  const std::string leaf = "<path d='M0 0 L10 0 L10 10 L0 10 Z'/><circle cx='5' cy='5' r='3'/>";
  const std::string pair = "<g transform='translate(-5 -5)'>" + leaf + "</g>" +
                           "<g transform='translate(30 0) rotate(90) scale(0.5) translate(-5 -5)'>" + leaf + "</g>";
  std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='300mm' height='200mm' viewBox='0 0 300 200'>";
  s += path("M0 0 L100 0");
  s += path("M0 20 L40 20 A10 10 0 0 1 40 40 L0 40 Z");
  s += path("M60 0 A25 25 0 0 0 100 0 L100 10 L60 10 Z");  // bulge -0.5 over 40: radius 25, clockwise
  s += path(arc);
  s += "<circle transform='" + flip + "' cx='200' cy='50' r='15'/>";
  s += "<ellipse transform='" + flip + " rotate(" + N(std::atan2(10, 20) * 180 / kPi) + " 250 50)' cx='250' cy='50' rx='" +
       N(std::sqrt(500.0)) + "' ry='" + N(0.5 * std::sqrt(500.0)) + "'/>";
  // the cubic spline's two Bézier spans, and the quadratic
  s += path("M0 60 C0 70 5 70 10 70 C15 70 20 70 20 60");
  s += path("M0 100 Q20 140 40 100");
  s += "<g transform='" + flip + " translate(100 120) rotate(30)'><g transform='scale(2)'>" + pair +
       "</g><g transform='translate(60 0) scale(2)'>" + pair + "</g></g>";
  s += "<text transform='" + flip + "' x='10' y='180' font-size='5'>Hi</text>";
  return s + "</svg>";
}

using DxfTwins = TwinTest;

TEST_F(DxfTwins, ADrawingMeasuresAsTheSvgOfTheSameGeometry) {
  ExpectTwins(Write("twin.dxf", TwinDxf()), Write("twin.svg", TwinSvg()), 2e-4);
}

TEST_F(DxfTwins, UnitsComeFromTheDrawingMillimetresWhenItNamesNone) {
  struct Case {
    const char* header;
    double mm;  // the length of a line 1 unit long
  } cases[] = {{"", 1}, {"0", 1}, {"1", 25.4}, {"2", 304.8}, {"4", 1}, {"5", 10}, {"6", 1000}, {"14", 100}, {"99", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const std::string header = *c.header ? G({{9, "$INSUNITS"}, {70, c.header}}) : "";
    const auto rows = Measure(Write("units.dxf", Dxf(Line(0, 0, 1, 0), "", header)));
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(rows[0].Measured()) << rows[0].error;
    EXPECT_EQ(rows[0].page, 0);
    EXPECT_NEAR(*rows[0].length, c.mm, 1e-9 * c.mm);
  }
}

TEST_F(DxfTwins, BlocksAreGroupsLayersAreLayersAndMirroredEntitiesAreMirrored) {
  const std::string blocks = Block("inner", 0, 0, Line(0, 0, 10, 0, "0")) + Block("outer", 0, 0, Insert("inner", 0, 0, 1, 0, 1, 1, 0, 0, "0"));
  std::string e = Line(0, 0, 0, 1, "engrave");
  // a circle in a coordinate system seen from below: its centre is at x -10
  e += G({{0, "CIRCLE"}, {8, "cut"}, {10, "10"}, {20, "0"}, {30, "0"}, {40, "1"}, {210, "0"}, {220, "0"}, {230, "-1"}});
  e += Insert("outer", 50, 0, 1, 0, 3, 2, 20, 5);  // a 3 x 2 array
  e += Insert("missing", 0, 0);                   // a block that is not there draws nothing
  const std::string path = Write("blocks.dxf", Dxf(e, blocks, "", {"unused", "cut", "engrave"}));
  std::string why;
  auto doc = host::OpenDocument(path, 1, why);
  ASSERT_TRUE(doc) << why;
  ASSERT_EQ(doc->layers.size(), 2u);  // the layer without entities is left out, the order kept
  EXPECT_EQ(doc->layers[0].name, "cut");
  EXPECT_EQ(doc->layers[1].name, "engrave");
  ASSERT_EQ(doc->layers[0].items.size(), 2u);
  const double pt = 72 / 25.4;
  const host::Item& circle = *doc->layers[0].items[0];
  host::Bounds b;
  ASSERT_TRUE(host::ItemBounds(circle, b));
  EXPECT_NEAR(b.left, 0, 1e-9);  // the drawing's left edge is the circle's
  const host::Item& line = *doc->layers[1].items[0];
  EXPECT_NEAR(line.points[0].ax, 11 * pt, 1e-9);  // x 0, 11 mm right of the circle's left edge
  const host::Item& array = *doc->layers[0].items[1];
  EXPECT_EQ(array.type, host::kGroup);
  ASSERT_EQ(array.children.size(), 6u);  // one group of the inner block per copy
  for (const auto& copy : array.children) {
    EXPECT_EQ(copy->type, host::kGroup);
    ASSERT_EQ(copy->children.size(), 1u);
    EXPECT_EQ(copy->children[0]->type, host::kPath);
  }
  // the last copy: column 2, row 1, 40 mm and 5 mm from the insertion point
  EXPECT_NEAR(array.children[5]->children[0]->points[0].ax, (11 + 50 + 40) * pt, 1e-9);
  EXPECT_NEAR(array.children[5]->children[0]->points[0].ay, (1 + 5) * pt, 1e-9);
  EXPECT_EQ(doc->artboards[0].bottom, 0);
}

TEST_F(DxfTwins, ColoursComeFromTheEntityItsLayerOrItsInsert) {
  auto colored = [](const std::string& layer, int color) {
    return G({{0, "LINE"}, {8, layer}, {62, std::to_string(color)}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"}});
  };
  std::string e = colored("cut", 256) + colored("cut", 3) + colored("engrave", 256);
  e += Insert("b", 5, 5, 1, 0, 1, 1, 0, 0, "engrave");  // BYLAYER: blue, which its BYBLOCK line takes
  const std::string blocks = Block("b", 0, 0, colored("0", 0) + colored("0", 256) + colored("0", 6));
  const std::string path = Write("colours.dxf", Dxf(e, blocks, "", {"cut", "engrave"}, {1, -5}));  // engrave is off
  std::string why;
  auto doc = host::OpenDocument(path, 1, why);
  ASSERT_TRUE(doc) << why;
  std::vector<host::Color> strokes;
  for (const host::Item* it : AllItems(*doc))
    if (it->type == host::kPath) strokes.push_back(it->stroke);
  const std::vector<host::Color> expected = {
      host::Color::Rgb(255, 0, 0),   // BYLAYER on cut (1)
      host::Color::Rgb(0, 255, 0),   // its own 3
      host::Color::Rgb(0, 0, 255),   // BYLAYER on engrave (5, the layer off)
      host::Color::Rgb(0, 0, 255),   // BYBLOCK in an insert on engrave
      host::Color::Rgb(0, 0, 0),     // BYLAYER on layer 0, which the table does not name: 7
      host::Color::Rgb(255, 0, 255)  // its own 6
  };
  EXPECT_EQ(strokes, expected);
}

TEST_F(DxfTwins, HostileDrawingsEndWithAClearReason) {
  std::string chain;
  for (int i = 0; i < 10000; ++i) chain += Block("b" + std::to_string(i), 0, 0, Insert("b" + std::to_string(i + 1), 1, 0, 1, 0, 1, 1, 0, 0, "0"));
  chain += Block("b10000", 0, 0, Line(0, 0, 1, 0, "0"));
  const std::string hugeCount = G({{0, "SPLINE"}, {8, "cut"}, {70, "8"}, {71, "3"}, {72, "2000000000"}, {73, "4000000000"},
                                   {74, "0"}, {40, "0"}, {10, "0"}, {20, "0"}, {30, "0"}});
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;  // after "PATH: "; empty: it loads
  } cases[] = {
      {"self.dxf", Dxf(Insert("me", 0, 0), Block("me", 0, 0, Line(0, 0, 1, 1, "0") + Insert("me", 5, 5, 1, 0, 1, 1, 0, 0, "0"))),
       "not loaded: block me inserts itself"},
      {"deep.dxf", Dxf(Insert("b0", 0, 0), chain), "not loaded: blocks nested more than 100 deep"},
      {"array.dxf", Dxf(Insert("sq", 0, 0, 1, 0, 30000, 30000, 1, 1), Block("sq", 0, 0, "")),
       "not loaded: its blocks make more than 10000000 path points"},
      {"counts.dxf", Dxf(hugeCount + Line(0, 0, 1, 0)), ""},
      {"binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22),
       std::string("a binary DXF, which is not read (save it as ASCII DXF); the formats read are ") + host::kFormatsRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    std::string why;
    auto doc = host::OpenDocument(path, 1, why);
    if (c.reason.empty()) {
      EXPECT_TRUE(doc) << why;
      continue;
    }
    EXPECT_FALSE(doc);
    EXPECT_EQ(why, path + ": " + c.reason);
    const auto rows = Measure(path);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].error, path + ": " + c.reason);
  }
}

TEST_F(DxfTwins, BrokenGroupCodesNeverCrash) {
  // Cut the twin drawing at many places, and break numbers in it: each loads or says why.
  const std::string whole = TwinDxf();
  for (size_t cut = 1; cut < whole.size(); cut += whole.size() / 97) {
    std::string why;
    auto doc = host::OpenDocument(Write("cut.dxf", whole.substr(0, cut)), 1, why);
    EXPECT_TRUE(doc || !why.empty()) << cut;
  }
  for (const char* bad : {"nan", "inf", "1e999", "-", "", "12abc"}) {
    std::string text = whole;
    for (size_t at = text.find("\n20\n"); at != std::string::npos; at = text.find("\n20\n", at + 1)) {
      const size_t end = text.find('\n', at + 4);
      text.replace(at + 4, end - at - 4, bad);
    }
    std::string why;
    auto doc = host::OpenDocument(Write("bad.dxf", text), 1, why);
    EXPECT_TRUE(doc || !why.empty()) << bad;
  }
}

}  // namespace
