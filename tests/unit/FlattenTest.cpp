#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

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

// The grid finds exactly what looking at every pair finds, on random overlapping squares.
TEST(MarkOutsides, TheGridAgreesWithEveryPair) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> pos(0, 500), size(1, 120);
  for (int round = 0; round < 20; ++round) {
    std::vector<TSbpData> sbps;
    for (int i = 0; i < 300; ++i) sbps.push_back(Square(pos(rng), pos(rng), size(rng)));
    sbps.push_back(TSbpData{});  // an empty one
    TShapeData d = OneShape(sbps);
    FlattenShapes(d, 5, 0.001);
    TOneShapeData reference = d.Shape[0];
    MarkOutsidesEveryPair(reference);
    for (size_t i = 0; i < reference.Sbp.size(); ++i)
      ASSERT_EQ(d.Shape[0].Sbp[i].IsOutside, reference.Sbp[i].IsOutside) << "round " << round << " sub-path " << i;
  }
}

}  // namespace
