#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "illustrator/Flatten.h"

namespace {

using namespace illustrator;

TBezierNodeData Corner(double x, double y) { return {x, y, x, y, x, y, 0, 0}; }

// A closed polygon as a sub-path: the last node repeats the first.
TSbpData Polygon(std::vector<std::pair<double, double>> pts) {
  TSbpData s;
  s.Closed = true;
  s.IsCurve = true;
  for (auto [x, y] : pts) s.Bezier.push_back(Corner(x, y));
  s.Bezier.push_back(s.Bezier.front());
  s.BezierCount = static_cast<int32_t>(s.Bezier.size());
  return s;
}

TSbpData Square(double x, double y, double size) {
  return Polygon({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
}

// A circle of four cubic quarter arcs.
TSbpData Circle(double cx, double cy, double r) {
  const double k = 0.5522847498307936 * r;
  TSbpData s;
  s.Closed = true;
  s.Bezier = {{cx + r, cy, cx + r, cy - k, cx + r, cy + k, 0, 0},
              {cx, cy + r, cx + k, cy + r, cx - k, cy + r, 0, 0},
              {cx - r, cy, cx - r, cy + k, cx - r, cy - k, 0, 0},
              {cx, cy - r, cx - k, cy - r, cx + k, cy - r, 0, 0}};
  s.Bezier.push_back(s.Bezier.front());
  s.BezierCount = 5;
  return s;
}

TShapeData OneShape(std::vector<TSbpData> sbps) {
  TShapeData d;
  TOneShapeData shape;
  shape.Sbp = std::move(sbps);
  shape.SbpCount = static_cast<int32_t>(shape.Sbp.size());
  d.Shape.push_back(std::move(shape));
  d.count = 1;
  return d;
}

double Shoelace(const TSbpData& s) {
  double a = 0;
  for (int i = 0; i + 1 < s.NodeCount; ++i) a += s.Node[i].X * s.Node[i + 1].Y - s.Node[i + 1].X * s.Node[i].Y;
  return std::fabs(a) / 2;
}

TEST(Flatten, StraightSegmentsGiveTheAnchorsAlone) {
  TShapeData d = OneShape({Square(0, 0, 10)});
  FlattenShapes(d, 5, 0.001);
  const TSbpData& s = d.Shape[0].Sbp[0];
  EXPECT_EQ(s.BezierINTCount, 5);
  EXPECT_EQ(s.BezierINT[1].X, 100000);
  ASSERT_EQ(s.NodeCount, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(s.Node[i].Key);
    EXPECT_EQ(s.Node[i].ParentIndex, i);
  }
  EXPECT_DOUBLE_EQ(s.BoundBox.Right, 10);
  EXPECT_DOUBLE_EQ(d.BoundBox.Top, 10);
  EXPECT_DOUBLE_EQ(Shoelace(s), 100);
}

TEST(Flatten, ARetractedRightHandleAloneStillSubdivides) {
  TSbpData s;
  s.Bezier = {Corner(0, 0), {10, 0, 10, 5, 10, 0, 0, 0}};
  s.BezierCount = 2;
  TShapeData d = OneShape({s});
  FlattenShapes(d, 5, 0.001);
  const TSbpData& f = d.Shape[0].Sbp[0];
  EXPECT_GT(f.NodeCount, 2);
  EXPECT_TRUE(f.Node.front().Key);
  EXPECT_TRUE(f.Node.back().Key);
  EXPECT_EQ(f.Node.back().ParentIndex, 1);
  for (int i = 1; i + 1 < f.NodeCount; ++i) {
    EXPECT_FALSE(f.Node[i].Key);
    EXPECT_EQ(f.Node[i].ParentIndex, -1);
  }
}

TEST(Flatten, MaxLevelBoundsTheVerticesOfASegment) {
  for (int maxLevel : {0, -3, 1, 5}) {
    TShapeData d = OneShape({Circle(0, 0, 1000)});
    FlattenShapes(d, maxLevel, 0);  // a zero tolerance never accepts a piece as flat
    const int perSegment = (d.Shape[0].Sbp[0].NodeCount - 5) / 4;
    EXPECT_EQ(perSegment, maxLevel > 0 ? (1 << (maxLevel + 1)) : 0) << maxLevel;
  }
}

// The subdivision as its rule reads, recursively and with no care for speed: the reference the
// flattening must match vertex for vertex.
void SubdivideAsWritten(std::vector<std::pair<int64_t, int64_t>>& out, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                        int64_t x3, int64_t y3, int64_t x4, int64_t y4, int level, int maxLevel, double tolerance) {
  const int64_t x12 = (x1 + x2) / 2, y12 = (y1 + y2) / 2, x23 = (x2 + x3) / 2, y23 = (y2 + y3) / 2;
  const int64_t x34 = (x3 + x4) / 2, y34 = (y3 + y4) / 2, x123 = (x12 + x23) / 2, y123 = (y12 + y23) / 2;
  const int64_t x234 = (x23 + x34) / 2, y234 = (y23 + y34) / 2;
  const int64_t x1234 = (x123 + x234) / 2, y1234 = (y123 + y234) / 2;
  auto emit = [&] { out.emplace_back(x1234, y1234); };
  if (level > maxLevel) {
    if (maxLevel > 0) emit();
    return;
  }
  if (level != 0) {
    const double dx = (x4 - x1) / 10000.0, dy = (y4 - y1) / 10000.0;
    const double d2 = std::fabs((x2 / 10000.0 - x4 / 10000.0) * dy - (y2 / 10000.0 - y4 / 10000.0) * dx);
    const double d3 = std::fabs((x3 / 10000.0 - x4 / 10000.0) * dy - (y3 / 10000.0 - y4 / 10000.0) * dx);
    const double eps = 1e-20, K = tolerance * (dx * dx + dy * dy);
    if (d2 > eps && d3 > eps) {
      if ((d2 + d3) * (d2 + d3) <= K) return emit();
    } else if (d2 > eps && d2 * d2 <= K) {
      return emit();
    } else if (d3 > eps && d3 * d3 <= K) {
      return emit();
    } else if (d2 < eps && d3 < eps) {
      if (level > 5) return;
      const double mx = x1234 - (x1 + x4) / 2.0, my = y1234 - (y1 + y4) / 2.0;
      if (mx * mx + my * my <= tolerance) return emit();
    }
  }
  SubdivideAsWritten(out, x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1, maxLevel, tolerance);
  SubdivideAsWritten(out, x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1, maxLevel, tolerance);
}

std::vector<std::pair<int64_t, int64_t>> Subdivided(const std::array<int64_t, 8>& c, int maxLevel = 5) {
  FlatBuffer buf;
  SubdivideBezier(buf, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], 0, maxLevel, 0.001);
  std::vector<std::pair<int64_t, int64_t>> v;
  for (int32_t i = 0; i < buf.FlatVertexCount; ++i) v.emplace_back(buf.FlatVertices[i].X, buf.FlatVertices[i].Y);
  return v;
}

TEST(Flatten, NearDegenerateSegmentsGiveTheVerticesOfTheWrittenArithmetic) {
  // Multiplying by 1e-4 instead of dividing by 10000 is one unit in the last place off, which
  // the comparisons with 1e-20 turn into other vertex counts on segments like these.
  const struct {
    const char* what;
    std::array<int64_t, 8> c;
    size_t vertices;
  } cases[] = {
      {"a few units long, almost collinear", {1223471, 464016, 1223471, 464012, 1223478, 464008, 1223477, 464008}, 14},
      {"the same mirrored through 0", {-1223471, -464016, -1223471, -464012, -1223478, -464008, -1223477, -464008}, 14},
      {"a few units, found at random", {923388, 1091388, 923387, 1091380, 923385, 1091383, 923384, 1091383}, 11},
      {"a few units, found at random", {1702744, 1882192, 1702740, 1882187, 1702747, 1882192, 1702738, 1882187}, 3},
      {"a few units, found at random", {1202690, 1394345, 1202683, 1394352, 1202683, 1394345, 1202684, 1394352}, 3},
      {"collinear handles between the ends", {0, 0, 100000, 0, 200000, 0, 300000, 0}, 2},
      {"collinear handles beyond the ends", {0, 0, -50000, 0, 150000, 0, 100000, 0}, 64},
      {"almost collinear handles", {0, 0, 100000, 1, 200000, -1, 300000, 0}, 2},
      {"all four points coincide", {5, 5, 5, 5, 5, 5, 5, 5}, 2},
      {"a closed loop", {0, 0, 10000, 10000, 20000, 0, 0, 0}, 14},
      {"one retracted handle", {0, 0, 0, 0, 50000, 50000, 100000, 0}, 21},
      {"four units long", {0, 0, 1, 2, 3, 1, 4, 0}, 7},
      {"three units, handles on the end", {0, 0, 3, 0, 3, 0, 3, 0}, 12},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int64_t, int64_t>> expected;
    SubdivideAsWritten(expected, c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5], c.c[6], c.c[7], 0, 5, 0.001);
    EXPECT_EQ(expected.size(), c.vertices) << c.what;
    EXPECT_EQ(Subdivided(c.c), expected) << c.what;
  }
}

TEST(Flatten, RandomSegmentsGiveTheVerticesOfTheWrittenArithmetic) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int64_t> anywhere(-2000000, 2000000), near(-9, 9);
  for (int i = 0; i < 20000; ++i) {
    std::array<int64_t, 8> c;
    const int64_t bx = anywhere(rng), by = anywhere(rng);
    // Half of them a few units across, half anywhere.
    for (int k = 0; k < 8; k += 2) {
      c[k] = i % 2 ? bx + near(rng) : anywhere(rng);
      c[k + 1] = i % 2 ? by + near(rng) : anywhere(rng);
    }
    const int maxLevel = i % 7 == 0 ? 8 : 5;
    std::vector<std::pair<int64_t, int64_t>> expected;
    SubdivideAsWritten(expected, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], 0, maxLevel, 0.001);
    ASSERT_EQ(Subdivided(c, maxLevel), expected) << i;
  }
}

TEST(Flatten, TheFlattenedCircleApproachesItsArea) {
  TShapeData d = OneShape({Circle(20, -30, 50)});
  FlattenShapes(d, 5, 0.001);
  EXPECT_NEAR(Shoelace(d.Shape[0].Sbp[0]), M_PI * 2500, M_PI * 2500 * 1e-3);
}

TEST(Flatten, RandomCurvesStayWithinTheToleranceOfTheirVertices) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-100, 100);
  for (int round = 0; round < 300; ++round) {
    TSbpData s;
    TBezierNodeData a{u(rng), u(rng), 0, 0, u(rng), u(rng), 0, 0};
    TBezierNodeData b{u(rng), u(rng), u(rng), u(rng), 0, 0, 0, 0};
    a.plx = a.X, a.ply = a.Y, b.prx = b.X, b.pry = b.Y;
    s.Bezier = {a, b};
    s.BezierCount = 2;
    TShapeData d = OneShape({s});
    FlattenShapes(d, 5, 0.001);
    const TSbpData& f = d.Shape[0].Sbp[0];
    // Every vertex lies near the curve: its distance to the densely sampled cubic is small.
    for (const TNodeData& v : f.Node) {
      double best = 1e300;
      for (int i = 0; i <= 4000; ++i) {
        double t = i / 4000.0, m = 1 - t;
        double x = m * m * m * a.X + 3 * m * m * t * a.prx + 3 * m * t * t * b.plx + t * t * t * b.X;
        double y = m * m * m * a.Y + 3 * m * m * t * a.pry + 3 * m * t * t * b.ply + t * t * t * b.Y;
        best = std::min(best, std::hypot(x - v.X, y - v.Y));
      }
      ASSERT_LT(best, 0.1) << "round " << round;
    }
  }
}

TEST(Flatten, NestedSquaresAlternateBetweenOutsideAndHole) {
  TShapeData d = OneShape({Square(0, 0, 100), Square(10, 10, 80), Square(20, 20, 60), Square(200, 0, 10)});
  FlattenShapes(d, 5, 0.001);
  const auto& s = d.Shape[0].Sbp;
  EXPECT_TRUE(s[0].IsOutside);
  EXPECT_FALSE(s[1].IsOutside);
  EXPECT_TRUE(s[2].IsOutside);
  EXPECT_TRUE(s[3].IsOutside);  // beside the others: its box overlaps none
}

TEST(Flatten, ShapeLengthsAreTheSumOfTheirSubPaths) {
  TShapeData d = OneShape({Square(0, 0, 1), Square(5, 5, 1)});
  d.Shape[0].Sbp[0].Length = 4;
  d.Shape[0].Sbp[1].Length = 2.5;
  FlattenShapes(d, 5, 0.001);
  EXPECT_DOUBLE_EQ(d.Shape[0].Length, 6.5);
}

TEST(Flatten, EmptyAndBrokenSubPathsNeitherCrashNorHang) {
  TSbpData empty;
  empty.Closed = true;
  TSbpData broken;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  broken.Bezier = {{nan, 0, nan, inf, -inf, 5, 0, 0}, {inf, -inf, 1e300, nan, 3, 3, 0, 0}, Corner(1, 1)};
  broken.BezierCount = 3;
  TShapeData d = OneShape({empty, broken, Square(0, 0, 1)});
  d.Shape.push_back({});  // a shape without sub-paths
  d.count = 2;
  FlattenShapes(d, 5, 0.001);
  EXPECT_EQ(d.Shape[0].Sbp[0].NodeCount, 0);
  EXPECT_TRUE(d.Shape[0].Sbp[0].BoundBox.IsEmpty());
  EXPECT_LE(d.Shape[0].Sbp[1].NodeCount, 2 * 64 + 3);
  EXPECT_TRUE(d.Shape[1].BoundBox.IsEmpty());
  EXPECT_FALSE(d.BoundBox.IsEmpty());
}

TEST(CrossingCount, CountsEdgesLeftOfThePointAndNudgesVertexHeights) {
  TShapeData d = OneShape({Square(0, 0, 10)});
  FlattenShapes(d, 5, 0.001);
  const TSbpData& sq = d.Shape[0].Sbp[0];
  struct Case {
    double x, y;
    int count;
  } cases[] = {{5, 5, 1}, {15, 5, 2}, {-5, 5, 0}, {5, 0, 0}, {5, 10, 1}, {15, 10, 2}, {5, 20, 0}};
  for (auto c : cases) EXPECT_EQ(CrossingCount(c.x, c.y, sq), c.count) << c.x << "," << c.y;
}

}  // namespace

namespace {

// Marks the sub-paths' holes and holds the result to looking at every pair.
void ExpectEveryPairsResult(std::vector<TSbpData> sbps, const std::string& trace) {
  TShapeData d = OneShape(std::move(sbps));
  FlattenShapes(d, 5, 0.001);
  TOneShapeData reference = d.Shape[0];
  MarkOutsidesEveryPair(reference);
  for (size_t i = 0; i < reference.Sbp.size(); ++i)
    ASSERT_EQ(d.Shape[0].Sbp[i].IsOutside, reference.Sbp[i].IsOutside) << trace << ", sub-path " << i;
}

// Marks an already flattened shape and holds the result to looking at every pair.
void ExpectEveryPairsMarks(const TOneShapeData& flattened, const std::string& trace) {
  TOneShapeData shape = flattened, reference = flattened;
  MarkOutsides(shape);
  MarkOutsidesEveryPair(reference);
  for (size_t i = 0; i < reference.Sbp.size(); ++i)
    ASSERT_EQ(shape.Sbp[i].IsOutside, reference.Sbp[i].IsOutside) << trace << ", sub-path " << i;
}

// The sweep finds exactly what looking at every pair finds, for each arrangement of sub-paths:
// apart, nested, overlapping, on a lattice where first vertices lie on other outlines' edges and
// corners, and with slanted and curved edges whose x-range holds the ray's start.
TEST(MarkOutsides, TheSweepAgreesWithEveryPair) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> pos(0, 500), size(1, 120), turn(0, 2 * M_PI);
  std::uniform_int_distribution<int> lattice(0, 20);
  const auto diamond = [](double cx, double cy, double r, double a) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 4; ++i) pts.push_back({cx + r * std::cos(a + i * M_PI / 2), cy + r * std::sin(a + i * M_PI / 2)});
    return Polygon(pts);
  };
  struct Family {
    const char* name;
    std::function<TSbpData(int)> make;
  };
  const Family families[] = {
      {"disjoint", [](int i) { return Square((i % 17) * 3.0, (i / 17) * 3.0, 2); }},
      {"nested", [](int i) { return Square(i * 0.5, i * 0.5, 300 - i); }},
      {"nested circles", [](int i) { return Circle(0, 0, 300 - i); }},
      {"overlapping", [&](int) { return Square(pos(rng), pos(rng), size(rng)); }},
      {"on a lattice", [&](int) { return Square(lattice(rng) * 5, lattice(rng) * 5, (1 + lattice(rng) % 6) * 5.0); }},
      {"slanted", [&](int) { return diamond(pos(rng), pos(rng), size(rng), turn(rng)); }},
      {"slanted on a lattice", [&](int i) { return diamond(lattice(rng) * 5, lattice(rng) * 5, 5.0 * (1 + i % 4), M_PI / 4); }},
      {"circles", [&](int) { return Circle(pos(rng), pos(rng), size(rng)); }},
  };
  for (const Family& f : families)
    for (int round = 0; round < 5; ++round) {
      std::vector<TSbpData> sbps;
      for (int i = 0; i < 250; ++i) sbps.push_back(f.make(i));
      sbps.push_back(TSbpData{});  // an empty one
      ExpectEveryPairsResult(sbps, std::string(f.name) + ", round " + std::to_string(round));
    }
}

// Sub-paths that flattening never makes, among many regular ones: a box that does not hold the
// outline, an outline that does not end where it starts, a closed flag without vertices. Each is
// still counted only where its box overlaps, as every pair counts it.
TEST(MarkOutsides, SubPathsWhoseBoxIsNotTheirOutlineAgreeWithEveryPair) {
  std::vector<TSbpData> sbps;
  for (int i = 0; i < 40; ++i) sbps.push_back(Square((i % 8) * 10.0, (i / 8) * 10.0, 8));
  sbps.push_back(Square(-50, -50, 200));
  TShapeData d = OneShape(sbps);
  FlattenShapes(d, 5, 0.001);
  const TOneShapeData flattened = d.Shape[0];
  struct Case {
    const char* name;
    std::function<void(TOneShapeData&)> spoil;
  };
  const Case cases[] = {
      // The big square's box shrunk to a corner: no small square's box overlaps it any more.
      {"a box smaller than the outline", [](TOneShapeData& s) { s.Sbp[40].BoundBox = {-50, -49, -50, -49}; }},
      {"boxes far from their outlines",
       [](TOneShapeData& s) {
         for (size_t i = 0; i < 40; i += 3) s.Sbp[i].BoundBox = {500, 510, 500, 510};
       }},
      // The outline stops before its last edge: a ray from the right crosses it once.
      {"an outline that does not end where it starts",
       [](TOneShapeData& s) {
         s.Sbp[40].NodeCount -= 1;
         s.Sbp[40].Node.pop_back();
       }},
      {"a closed flag without vertices",
       [](TOneShapeData& s) {
         s.Sbp[5].NodeCount = 0;
         s.Sbp[5].Node.clear();
       }},
      {"an open sub-path", [](TOneShapeData& s) { s.Sbp[40].Closed = false; }},
      // Copies of outlines the sweep cannot take (each ends a little above where it starts, so the
      // rays from the small squares still cross it), counted once per distinct outline: four
      // copies of the big square, three of a small one.
      {"copies of outlines that end at another height",
       [](TOneShapeData& s) {
         for (size_t i : {size_t{40}, size_t{12}}) {
           TNodeData last = s.Sbp[i].Node.back();
           last.Y += 0.001;
           s.Sbp[i].Node.Set(s.Sbp[i].Node.size() - 1, last);
         }
         for (int k = 0; k < 3; ++k) s.Sbp.push_back(s.Sbp[40]);
         for (int k = 0; k < 2; ++k) s.Sbp.push_back(s.Sbp[12]);
       }},
      {"two copies of the big square that ends at another height",
       [](TOneShapeData& s) {
         TNodeData last = s.Sbp[40].Node.back();
         last.Y += 0.001;
         s.Sbp[40].Node.Set(s.Sbp[40].Node.size() - 1, last);
         s.Sbp.push_back(s.Sbp[40]);
       }},
  };
  for (const Case& c : cases) {
    TOneShapeData shape = flattened;
    c.spoil(shape);
    ExpectEveryPairsMarks(shape, c.name);
  }
}

// Two to five copies of one outline, and twenty or more, alone and among other contours, spread among them: each copy
// counts the others like any contour.
TEST(MarkOutsides, CopiesOfOneOutlineAgreeWithEveryPair) {
  TSbpData open = Square(0, 0, 10);
  open.Closed = false;
  struct Case {
    const char* name;
    TSbpData copy;
    std::vector<TSbpData> others;
  };
  const Case cases[] = {
      {"alone", Square(0, 0, 10), {}},
      {"inside a bigger contour", Square(0, 0, 10), {Square(-10, -10, 40)}},
      {"around a smaller one", Square(0, 0, 10), {Square(3, 3, 2)}},
      {"between a bigger and a smaller one", Square(0, 0, 10), {Square(-10, -10, 40), Square(3, 3, 2)}},
      {"beside an open copy", Square(0, 0, 10), {open}},
      // The same box, vertex count and first node, but another outline: the small square lies
      // inside the copies only.
      {"beside a look-alike", Square(0, 0, 10), {Polygon({{0, 0}, {10, 0}, {4, 10}, {0, 6}}), Square(7, 7, 1)}},
      {"first node on a bottom edge", Square(10, 0, 5), {Square(0, 0, 20)}},
      {"first node on a side edge", Square(0, 5, 5), {Square(0, 0, 20)}},
      {"first node on a corner", Square(20, 20, 5), {Square(0, 0, 20)}},
      // Its first node's ray crosses its own far side: each copy lies inside every other.
      {"first node on its own right edge", Polygon({{10, 5}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}), {}},
      {"circles", Circle(0, 0, 10), {Circle(0, 0, 30), Circle(0, 0, 3), Circle(10, 0, 4)}},
  };
  for (const Case& c : cases)
    for (size_t m : {2, 3, 4, 5, 20, 21}) {
      std::vector<TSbpData> sbps;
      for (size_t i = 0; i < m || i < c.others.size(); ++i) {
        if (i < m) sbps.push_back(c.copy);
        if (i < c.others.size()) sbps.push_back(c.others[i]);
      }
      ExpectEveryPairsResult(sbps, std::string(c.name) + ", " + std::to_string(m) + " copies");
    }
  // Random squares drawn from a few outlines: many outlines with odd and even numbers of copies.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> pos(0, 100), size(1, 60);
  for (int round = 0; round < 20; ++round) {
    std::vector<TSbpData> pool;
    for (int i = 0; i < 12; ++i) pool.push_back(Square(pos(rng), pos(rng), size(rng)));
    std::vector<TSbpData> sbps;
    for (int i = 0; i < 60; ++i) sbps.push_back(pool[std::uniform_int_distribution<size_t>(0, 11)(rng)]);
    ExpectEveryPairsResult(sbps, "round " + std::to_string(round));
  }
}

}  // namespace
