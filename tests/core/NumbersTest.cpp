// Numbers of the portable core that must come out the same on every platform: cutting to
// decimals and millimetres to integer units. Built into the native unit tests and into the
// Win32 tests that run under Wine.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

#include "illustrator/Flatten.h"
#include "illustrator/GeometryModel.h"
#include "ui/Units.h"

namespace {

constexpr double kMmPerPoint = illustrator::kMmPerPoint;

// One unit in the last place below a decimal boundary, as binary arithmetic leaves it.
double Below(double v) { return std::nextafter(v, 0.0); }

TEST(Cut, TowardZeroOnTheFifteenDigitForm) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  const Case cases[] = {
      // binary noise below a boundary is not cut into the last digit
      {28.999999999999996, 0, 29},  {28.999999999999996, 2, 29},  {10.199999999999999, 2, 10.2},
      {0.29 * 100, 0, 29},          {Below(0.29), 2, 0.29},        {Below(1.23), 2, 1.23},
      {Below(0.1), 4, 0.1},         {Below(1000.01), 2, 1000.01},  {Below(0.0002), 4, 0.0002},
      {1.999999999999999, 2, 2},    // 16 digits: written with 15 it is 2
      {-28.999999999999996, 0, -29}, {Below(-0.29), 2, -0.29},     {Below(-10.2), 2, -10.2},
      // real digits below the boundary are cut, toward zero on both sides
      {1.239, 2, 1.23},             {-1.239, 2, -1.23},            {1.999, 2, 1.99},
      {-1.999, 2, -1.99},           {1.99999999999999, 2, 1.99},   {0.29, 1, 0.2},
      {0.004, 2, 0},                {-0.004, 2, 0},                {1e-300, 4, 0},
      // nothing to cut
      {123456789012.345, 2, 123456789012.34}, {1e20, 2, 1e20},    {5, 0, 5},
      {0, 3, 0},                    {2.5, 40, 2.5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::CutToDecimals(c.value, c.decimals), c.expected)
        << std::setprecision(17) << c.value << " to " << c.decimals;
  // Negative decimals leave the value alone, noise included.
  EXPECT_EQ(ui::CutToDecimals(28.999999999999996, -1), 28.999999999999996);
  EXPECT_TRUE(std::isinf(ui::CutToDecimals(INFINITY, 2)));
  EXPECT_TRUE(std::isnan(ui::CutToDecimals(NAN, 2)));
}

TEST(Cut, ConversionsCutTheConvertedValue) {
  struct Case {
    double (*f)(double, int, int);
    double value;
    int unit, decimals;
    double expected;
  };
  const Case cases[] = {
      {ui::LengthToUnits, 2540, 2, 2, 100},   {ui::LengthToUnits, 1234, 1, 2, 1.23},
      {ui::LengthToUnits, 1239, 1, 2, 1.23},  {ui::LengthToUnits, 5, 0, -1, 5},
      {ui::LengthToUnits, 1999, 1, 2, 1.99},  {ui::LengthToUnits, -1999, 1, 2, -1.99},
      {ui::LengthToUnits, 0.004, 0, 2, 0},    {ui::LengthToUnits, 7, 3, 0, 7},
      {ui::LengthToUnits, 7, 9, -1, 7},       {ui::AreaToUnits, 1000000, 1, 4, 1},
      {ui::AreaToUnits, 64516, 2, 4, 100},    {ui::AreaToUnits, 12345, 3, 2, 1.23},
      {ui::AreaToUnits, 4600, 1, 4, 0.0046},  {ui::AreaToUnits, 4600, 0, 4, 4600},
      // a Sheet total of 290 mm, a perimeter of 100 mm a hair short, a price of 10.2
      {ui::LengthToUnits, 290, 1, 2, 0.29},   {ui::LengthToUnits, Below(100), 1, 4, 0.1},
      {ui::LengthToUnits, 10 + 0.2, 0, 2, 10.2}, {ui::AreaToUnits, Below(200), 1, 4, 0.0002},
      {ui::LengthToUnits, 0.09 * 25.4, 2, 2, 0.09},  // 0.08999999999999998 inches
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.f(c.value, c.unit, c.decimals), c.expected) << c.value << " unit " << c.unit << " to " << c.decimals;
  EXPECT_DOUBLE_EQ(ui::UnitsToLength(1.5, 1), 1500);
  EXPECT_DOUBLE_EQ(ui::UnitsToLength(2, 2), 50.8);
  EXPECT_DOUBLE_EQ(ui::UnitsToLength(7, 3), 7);
}

TEST(IntegerUnits, MillimetresRoundToTheNearestUnit) {
  struct Case {
    double mm;
    int32_t units;
  };
  const Case cases[] = {
      {10 / kMmPerPoint * kMmPerPoint, 100000},  // 10 mm after the trip through points
      {9.999999999999998, 100000},  {-9.999999999999998, -100000}, {20, 200000},
      {1.00009, 10001},             {-1.00009, -10001},           {0.00004, 0},
      {0.00006, 1},                 {-0.00006, -1},               {0, 0},
  };
  illustrator::TShapeData d;
  d.Shape.resize(1);
  for (const Case& c : cases) {
    illustrator::TSbpData s;
    // The right handle on the anchor keeps the segment straight; the left one is converted too.
    s.Bezier = {{c.mm, -c.mm, -c.mm, c.mm, c.mm, -c.mm, 0, 0}, {30, 30, 30, 30, 30, 30, 0, 0}};
    s.BezierCount = 2;
    d.Shape[0].Sbp.push_back(s);
  }
  d.Shape[0].SbpCount = static_cast<int32_t>(d.Shape[0].Sbp.size());
  d.count = 1;
  illustrator::FlattenShapes(d, 5, 0.001);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const illustrator::TSbpData& s = d.Shape[0].Sbp[i];
    const auto& n = s.BezierINT[0];
    EXPECT_EQ(n.X, cases[i].units) << cases[i].mm;
    EXPECT_EQ(n.Y, -cases[i].units) << cases[i].mm;
    EXPECT_EQ(n.plx, -cases[i].units) << cases[i].mm;
    EXPECT_EQ(n.ply, cases[i].units) << cases[i].mm;
    EXPECT_EQ(n.prx, cases[i].units) << cases[i].mm;
    EXPECT_EQ(n.pry, -cases[i].units) << cases[i].mm;
    // The polyline and its box follow the integer units.
    EXPECT_EQ(s.Node[0].X, cases[i].units / 10000.0) << cases[i].mm;
    EXPECT_EQ(s.BoundBox.Left, std::min(cases[i].units, 300000) / 10000.0) << cases[i].mm;
  }
}

TEST(IntegerUnits, TheRectangleOfTwentyByTenMillimetresIsTwentyByTen) {
  // Its top edge read from the editor's points as 9.999999999999998 mm.
  const double top = 9.999999999999998;
  auto corner = [](double x, double y) { return illustrator::TBezierNodeData{x, y, x, y, x, y, 0, 0}; };
  illustrator::TSbpData s;
  s.Closed = true;
  s.Bezier = {corner(0, 0), corner(20, 0), corner(20, top), corner(0, top), corner(0, 0)};
  s.BezierCount = 5;
  illustrator::TShapeData d;
  d.Shape.resize(1);
  d.Shape[0].Sbp = {s};
  d.Shape[0].SbpCount = 1;
  d.count = 1;
  illustrator::FlattenShapes(d, 5, 0.001);
  const illustrator::TBoundRect& box = d.Shape[0].BoundBox;
  EXPECT_EQ(box.Right - box.Left, 20);
  EXPECT_EQ(box.Top - box.Bottom, 10);
  EXPECT_EQ(d.BoundBox.Top, 10);
  EXPECT_EQ(d.Shape[0].Sbp[0].Node[2].Y, 10);
}

}  // namespace
