/*
 * Turns an outline of cubics into path points. Each segment spreads over two points: its first
 * control point becomes the right direction of the point before, its second the left direction of
 * the point it ends at. Point types are worked out last, once closing has settled the first
 * point's handles.
 */
#include "Outline.h"

#include <cmath>

namespace host::geom {

namespace {

void Apply(const Matrix& m, double x, double y, double& ox, double& oy) {
  ox = m.a * x + m.c * y + m.e;
  oy = m.b * x + m.d * y + m.f;
}

bool Finite(const PathPoint& p) {
  return std::isfinite(p.ax) && std::isfinite(p.ay) && std::isfinite(p.lx) && std::isfinite(p.ly) &&
         std::isfinite(p.rx) && std::isfinite(p.ry);
}

}  // namespace

int SmoothOrCorner(const PathPoint& p) {
  const double ux = p.lx - p.ax, uy = p.ly - p.ay, vx = p.rx - p.ax, vy = p.ry - p.ay;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  // Written as negations so that a NaN length also gives a corner.
  if (!(lu > 1e-9) || !(lv > 1e-9)) return 2;
  const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
  // Handles along (-1, 0) and (2, 0) give dot -2 and cross 0, so 1; both along (1, 0) give dot 1,
  // so 2.
  return (dot < 0 && std::fabs(cross) <= 1e-9 * lu * lv) ? 1 : 2;
}

bool OutlinePoints(const Outline& o, const Matrix& m, std::vector<PathPoint>& points) {
  points.clear();
  points.reserve(o.segments.size() + 1);
  PathPoint first;
  Apply(m, o.x0, o.y0, first.ax, first.ay);
  first.lx = first.rx = first.ax, first.ly = first.ry = first.ay;
  if (!Finite(first)) return false;
  points.push_back(first);
  for (const Segment& s : o.segments) {
    PathPoint next;
    double rx, ry;
    Apply(m, s.x1, s.y1, rx, ry);
    Apply(m, s.x2, s.y2, next.lx, next.ly);
    Apply(m, s.x, s.y, next.ax, next.ay);
    next.rx = next.ax, next.ry = next.ay;
    if (!std::isfinite(rx) || !std::isfinite(ry) || !Finite(next)) return false;
    points.back().rx = rx, points.back().ry = ry;
    points.push_back(next);
  }
  if (o.closed && points.size() > 1) {
    const Segment& last = o.segments.back();
    const double size = std::fabs(last.x - o.x0) + std::fabs(last.y - o.y0);
    // The 1 keeps the tolerance above zero for an outline that starts at the origin.
    const double scale = std::fabs(o.x0) + std::fabs(o.y0) + 1;
    if (size <= 1e-9 * scale) {
      points.front().lx = points.back().lx;
      points.front().ly = points.back().ly;
      points.pop_back();
    }
  }
  for (auto& p : points) p.pointType = SmoothOrCorner(p);
  return true;
}

}  // namespace host::geom
