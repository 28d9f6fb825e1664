#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "Document.h"

namespace {

using host::PathPoint;
using host::PathPoints;

// The bits of every coordinate, so that 0 and -0 and rounding differences tell apart.
std::vector<uint64_t> Bits(const PathPoints& pts) {
  std::vector<uint64_t> out;
  for (const PathPoint& p : pts)
    for (double v : {p.ax, p.ay, p.lx, p.ly, p.rx, p.ry}) out.push_back(std::bit_cast<uint64_t>(v));
  return out;
}
std::vector<uint64_t> Bits(const std::vector<PathPoint>& pts) {
  std::vector<uint64_t> out;
  for (const PathPoint& p : pts)
    for (double v : {p.ax, p.ay, p.lx, p.ly, p.rx, p.ry}) out.push_back(std::bit_cast<uint64_t>(v));
  return out;
}

// What moving in place stores: each coordinate plus the offset, move after move.
std::vector<PathPoint> MovedInPlace(std::vector<PathPoint> pts, const std::vector<std::pair<double, double>>& moves) {
  for (const auto& [dx, dy] : moves)
    for (auto& p : pts) {
      p.ax += dx, p.lx += dx, p.rx += dx;
      p.ay += dy, p.ly += dy, p.ry += dy;
    }
  return pts;
}

// A move kept pending reads as the very numbers a move in place stores, and so do several moves
// (the first is stored before the next is kept); a shared store is never changed by the copy.
// Paths made only of plain corners (kept as anchors alone) read the same bits as whole points,
// and a point whose direction differs from its anchor only in the sign of a zero is no plain corner.
TEST(PathPoints, MovesReadAsMovingInPlaceWouldHaveStoredThem) {
  const double big = 1e17, tiny = std::numeric_limits<double>::denorm_min();
  const std::vector<std::vector<PathPoint>> bases = {
      {{-0.0, 0.0, 0.1, 0.2, 1e-300, -1e-300, 2, 0}, {big, -big, 3.3, 7.7, tiny, -tiny, 1, 1}, PathPoint::Corner(0.3, -0.7)},
      {PathPoint::Corner(-0.0, 0.0), PathPoint::Corner(big, -big), PathPoint::Corner(tiny, 0.3), PathPoint::Corner(0.1, -0.7)},
      {PathPoint::Corner(1, 2), {0.0, 5.0, -0.0, 5.0, 0.0, 5.0, 2, 0}},
      {PathPoint::Corner(1, 2), {3.0, 4.0, 3.0, 4.0, 3.0, 4.0, 2, 1}, {5.0, 6.0, 5.0, 6.0, 5.0, 6.0, 1, 0}},
  };
  const std::vector<std::vector<std::pair<double, double>>> cases = {
      {{0.0, 0.0}},                      // -0 + 0 is +0
      {{0.2, 0.1}},                      // 0.1 + 0.2 is not 0.3
      {{1.0, -1.0}, {-1.0, 1.0}},        // big + 1 - 1 is not big - 0
      {{0.1, 0.2}, {0.2, 0.1}, {1e-17, 3}},
      {{std::nan(""), 0.5}},
  };
  for (size_t b = 0; b < bases.size(); ++b)
    for (size_t c = 0; c < cases.size(); ++c) {
      const std::vector<PathPoint>& base = bases[b];
      PathPoints master = base;
      PathPoints copy = master;
      for (const auto& [dx, dy] : cases[c]) copy.Translate(dx, dy);
      std::vector<PathPoint> expected = MovedInPlace(base, cases[c]);
      EXPECT_EQ(Bits(copy), Bits(expected)) << "base " << b << " case " << c;
      EXPECT_EQ(Bits(master), Bits(base)) << "base " << b << " case " << c << ": the master moved with its copy";
      EXPECT_EQ(copy.Shares(master), cases[c].size() == 1) << "base " << b << " case " << c << ": one move costs no copy";
      // The codes too, and through the writable accessors (which give the path whole points).
      for (size_t i = 0; i < base.size(); ++i) {
        EXPECT_EQ(static_cast<const PathPoints&>(copy)[i].pointType, base[i].pointType);
        EXPECT_EQ(static_cast<const PathPoints&>(copy)[i].selected, base[i].selected);
      }
      EXPECT_EQ(Bits(copy.Edit()), Bits(expected)) << "base " << b << " case " << c << " written";
    }
}

// Writing through the writable accessors gives the path its own points, with the pending move in
// them; the other holders of the store keep theirs.
TEST(PathPoints, AWriteGivesThePathItsOwnPointsWithThePendingMove) {
  const PathPoints master = std::vector<PathPoint>{PathPoint::Corner(1, 2), PathPoint::Corner(3, 4)};
  PathPoints a = master, b = master;
  a.Translate(10, 20);
  b.Translate(10, 20);
  a[1].ax = 100;
  const PathPoints& ra = a;
  EXPECT_FALSE(a.Shares(master));
  EXPECT_EQ(ra[0].ax, 11);
  EXPECT_EQ(ra[0].ly, 22) << "the pending move went into the points with the write";
  EXPECT_EQ(ra[1].ax, 100);
  EXPECT_EQ(ra[1].ay, 24);
  EXPECT_TRUE(b.Shares(master));
  EXPECT_EQ(static_cast<const PathPoints&>(b)[1].ax, 13);
  EXPECT_EQ(master[1].ax, 3);
  a.push_back(PathPoint::Corner(5, 6));
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(master.size(), 2u);
}

}  // namespace
