// The arc routine every reader shares: the endpoint form and the centre form give the same cubics
// for the same arc, and the cubics lie on the ellipse.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ArcCubics.h"

namespace {

using host::geom::ArcToCubics;
using host::geom::CentreArcToCubics;
using host::geom::EllipsePoint;
using host::geom::Segment;

constexpr double kPi = std::numbers::pi;

// The point of the cubic from (x0, y0) at t.
void CubicAt(double x0, double y0, const Segment& s, double t, double& x, double& y) {
  const double u = 1 - t;
  x = u * u * u * x0 + 3 * u * u * t * s.x1 + 3 * u * t * t * s.x2 + t * t * t * s.x;
  y = u * u * u * y0 + 3 * u * u * t * s.y1 + 3 * u * t * t * s.y2 + t * t * t * s.y;
}

// The largest distance of the cubics' points from the ellipse, in units of the radii.
double OffEllipse(double x0, double y0, const std::vector<Segment>& segs, double cx, double cy, double rx,
                  double ry, double phi) {
  double worst = 0;
  for (const Segment& s : segs) {
    for (double t = 0; t <= 1; t += 1.0 / 16) {
      double x, y;
      CubicAt(x0, y0, s, t, x, y);
      const double dx = x - cx, dy = y - cy;
      const double u = (dx * std::cos(phi) + dy * std::sin(phi)) / rx;
      const double v = (-dx * std::sin(phi) + dy * std::cos(phi)) / ry;
      worst = std::max(worst, std::fabs(std::hypot(u, v) - 1));
    }
    x0 = s.x, y0 = s.y;
  }
  return worst;
}

TEST(ArcCubics, BothFormsMakeTheSameCubicsForOneArc) {
  struct Case {
    double cx, cy, rx, ry, phi, theta1, dtheta;
    size_t cubics;
  } cases[] = {
      {0, 0, 10, 10, 0, 0, kPi / 2, 1},              // a quarter circle: one cubic
      {5, -3, 20, 8, 0.4, 0.3, 2.5, 2},              // a turned ellipse, counter-clockwise
      {1, 2, 7, 3, -1.1, 2.0, -4.0, 3},              // clockwise, more than a half turn
      {0, 0, 1e-3, 1e-3, 0, kPi / 4, kPi * 1.75, 4},  // tiny radii
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "arc from " << c.theta1 << " through " << c.dtheta);
    double x0, y0, x1, y1;
    EllipsePoint(c.cx, c.cy, c.rx, c.ry, c.phi, c.theta1, x0, y0);
    EllipsePoint(c.cx, c.cy, c.rx, c.ry, c.phi, c.theta1 + c.dtheta, x1, y1);
    std::vector<Segment> centre, endpoint;
    CentreArcToCubics(c.cx, c.cy, c.rx, c.ry, c.phi, c.theta1, c.dtheta, centre);
    ArcToCubics(x0, y0, c.rx, c.ry, c.phi, std::fabs(c.dtheta) > kPi, c.dtheta > 0, x1, y1, endpoint);
    ASSERT_EQ(centre.size(), c.cubics);
    ASSERT_EQ(endpoint.size(), c.cubics);
    const double tol = 1e-9 * std::max(c.rx, c.ry);
    for (size_t i = 0; i < c.cubics; ++i) {
      EXPECT_NEAR(centre[i].x1, endpoint[i].x1, tol);
      EXPECT_NEAR(centre[i].y1, endpoint[i].y1, tol);
      EXPECT_NEAR(centre[i].x2, endpoint[i].x2, tol);
      EXPECT_NEAR(centre[i].y2, endpoint[i].y2, tol);
      EXPECT_NEAR(centre[i].x, endpoint[i].x, tol);
      EXPECT_NEAR(centre[i].y, endpoint[i].y, tol);
    }
    EXPECT_EQ(endpoint.back().x, x1);  // the arc ends exactly where it was asked to
    EXPECT_LT(OffEllipse(x0, y0, centre, c.cx, c.cy, c.rx, c.ry, c.phi), 3e-4);
  }
}

TEST(ArcCubics, AWholeTurnIsFourQuartersThatCloseExactly) {
  for (double dtheta : {2 * kPi, -2 * kPi, 7 * kPi}) {
    std::vector<Segment> segs;
    CentreArcToCubics(3, 4, 5, 2, 0.5, 1.0, dtheta, segs);
    ASSERT_EQ(segs.size(), 4u) << dtheta;
    double x0, y0;
    EllipsePoint(3, 4, 5, 2, 0.5, 1.0, x0, y0);
    EXPECT_EQ(segs.back().x, x0);
    EXPECT_EQ(segs.back().y, y0);
    EXPECT_LT(OffEllipse(x0, y0, segs, 3, 4, 5, 2, 0.5), 3e-4);
  }
}

TEST(ArcCubics, DegenerateArcs) {
  std::vector<Segment> segs;
  ArcToCubics(1, 1, 5, 5, 0, false, true, 1, 1, segs);  // to its own start: nothing
  EXPECT_TRUE(segs.empty());
  ArcToCubics(0, 0, 0, 5, 0, false, true, 4, 0, segs);  // a zero radius: a straight line
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].x1, 0);
  EXPECT_EQ(segs[0].x2, 4);
  segs.clear();
  CentreArcToCubics(0, 0, 5, 5, 0, 0, 0, segs);  // no sweep
  CentreArcToCubics(0, 0, NAN, 5, 0, 0, 1, segs);
  CentreArcToCubics(0, 0, 5, 5, 0, 0, INFINITY, segs);
  EXPECT_TRUE(segs.empty());
}

}  // namespace
