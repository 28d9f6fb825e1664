// Elliptic arcs as cubic Béziers.
#include "ArcCubics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host::geom {

namespace {

constexpr double kPi = std::numbers::pi;

// The cubics of the arc of the ellipse about (cx, cy) (radii rx, ry, turned by the angle whose
// cosine and sine are cp, sp) from parameter theta1 through dtheta, at most a quarter turn each:
// each cubic's control points lie on the tangents at its ends, 4/3 tan(delta/4) of the
// derivative away. The first start and the last end are (sx, sy) and (ex, ey), so that the
// curve meets its neighbours exactly.
void Cubics(double cx, double cy, double rx, double ry, double cp, double sp, double theta1, double dtheta,
            double sx, double sy, double ex, double ey, std::vector<Segment>& out) {
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(dtheta) / (kPi / 2) - 1e-7)));
  const double delta = dtheta / n;
  const double k = 4.0 / 3.0 * std::tan(delta / 4);
  auto at = [&](double t, double& px, double& py, double& dx, double& dy) {
    const double ct = std::cos(t), st = std::sin(t);
    px = cx + rx * ct * cp - ry * st * sp;
    py = cy + rx * ct * sp + ry * st * cp;
    dx = -rx * st * cp - ry * ct * sp;
    dy = -rx * st * sp + ry * ct * cp;
  };
  double px, py, dx, dy;
  at(theta1, px, py, dx, dy);
  px = sx, py = sy;
  for (int i = 1; i <= n; ++i) {
    double qx, qy, qdx, qdy;
    at(theta1 + delta * i, qx, qy, qdx, qdy);
    if (i == n) qx = ex, qy = ey;
    out.push_back({px + k * dx, py + k * dy, qx - k * qdx, qy - k * qdy, qx, qy});
    px = qx, py = qy, dx = qdx, dy = qdy;
  }
}

}  // namespace

void EllipsePoint(double cx, double cy, double rx, double ry, double phi, double t, double& x, double& y) {
  const double cp = std::cos(phi), sp = std::sin(phi), ct = std::cos(t), st = std::sin(t);
  x = cx + rx * ct * cp - ry * st * sp;
  y = cy + rx * ct * sp + ry * st * cp;
}

void ArcToCubics(double x0, double y0, double rx, double ry, double phi, bool largeArc, bool sweep,
                 double x, double y, std::vector<Segment>& out) {
  if (x0 == x && y0 == y) return;  // an arc to its own start draws nothing
  rx = std::fabs(rx), ry = std::fabs(ry);
  if (!(rx > 1e-12) || !(ry > 1e-12) || !std::isfinite(rx) || !std::isfinite(ry)) {
    out.push_back({x0, y0, x, y, x, y});  // a zero radius makes the arc a straight line
    return;
  }
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double dx2 = (x0 - x) / 2, dy2 = (y0 - y) / 2;
  const double x1p = cp * dx2 + sp * dy2, y1p = -sp * dx2 + cp * dy2;
  // The endpoint parameterisation of the SVG implementation notes, worked in units of the radii
  // (a = x1'/rx, b = y1'/ry) rather than with their squares, so that radii far beyond the chord
  // (1e100 and up) neither overflow nor lose the arc: such an arc is the near-straight line it is.
  double a = x1p / rx, b = y1p / ry;
  const double m = std::max(std::fabs(a), std::fabs(b));
  if (!(m > 0)) {
    out.push_back({x0, y0, x, y, x, y});  // the bulge is below what a double can tell apart
    return;
  }
  const double an = a / m, bn = b / m, q = an * an + bn * bn;  // q in [1, 2]
  const double lambda = m * m * q;                              // a^2 + b^2, perhaps 0 by underflow
  const double sign = largeArc != sweep ? 1 : -1;
  double g = 0;       // the centre from the chord's midpoint: (g bn rx, -g an ry)
  double dtheta = 0;  // the angle swept
  if (lambda >= 1) {
    // The radii are too small for the chord: scale them up until they just fit.
    const double grow = m * std::sqrt(q);
    rx *= grow, ry *= grow;
    a /= grow, b /= grow;
    dtheta = sign * kPi;
  } else {
    g = sign * std::sqrt((1 - lambda) / q);
    dtheta = sign * 2 * std::atan(m * std::sqrt(q / (1 - lambda)));
  }
  const double cxp = g * bn * rx, cyp = -g * an * ry;
  const double cx = cp * cxp - sp * cyp + (x0 + x) / 2, cy = sp * cxp + cp * cyp + (y0 + y) / 2;
  const double theta1 = std::atan2(b + g * an, a - g * bn);
  if (!sweep && dtheta > 0) dtheta -= 2 * kPi;
  if (sweep && dtheta < 0) dtheta += 2 * kPi;
  Cubics(cx, cy, rx, ry, cp, sp, theta1, dtheta, x0, y0, x, y, out);
}

void CentreArcToCubics(double cx, double cy, double rx, double ry, double phi, double theta1, double dtheta,
                       std::vector<Segment>& out) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry) ||
      !std::isfinite(phi) || !std::isfinite(theta1) || !std::isfinite(dtheta) || dtheta == 0)
    return;
  const bool whole = std::fabs(dtheta) >= 2 * kPi;
  if (whole) dtheta = dtheta > 0 ? 2 * kPi : -2 * kPi;
  double sx, sy, ex, ey;
  EllipsePoint(cx, cy, rx, ry, phi, theta1, sx, sy);
  if (whole)
    ex = sx, ey = sy;  // a whole turn ends exactly where it started
  else
    EllipsePoint(cx, cy, rx, ry, phi, theta1 + dtheta, ex, ey);
  Cubics(cx, cy, rx, ry, std::cos(phi), std::sin(phi), theta1, dtheta, sx, sy, ex, ey, out);
}

}  // namespace host::geom
