// Elliptic arcs as cubic Béziers: the one routine every reader of the simulated editor (SVG,
// DXF) turns arcs into curves with, so that the same drawing in any format measures alike.
#pragma once

#include <vector>

namespace host::geom {

// One cubic from the current point: first control point, second control point, end. A straight
// segment has its control points on its ends.
struct Segment {
  double x1, y1, x2, y2, x, y;
};

// Appends the cubics of an arc in endpoint form, as SVG writes arcs: from (x0, y0) to (x, y) on
// the ellipse of radii rx, ry turned by phi (radians); largeArc and sweep choose one of the four
// arcs (sweep: the angle grows). Radii too small for the chord grow until they fit; a zero radius
// gives a straight line, an arc to its own start nothing. At most a quarter turn per cubic.
void ArcToCubics(double x0, double y0, double rx, double ry, double phi, bool largeArc, bool sweep,
                 double x, double y, std::vector<Segment>& out);

// Appends the cubics of an arc in centre form: the ellipse about (cx, cy) with radii rx, ry turned
// by phi, from the parameter angle theta1 through dtheta (radians, positive: counter-clockwise
// when y grows upward). The arc starts at the point of theta1, which the caller is at already.
// |dtheta| of 2 pi or more gives one whole turn. At most a quarter turn per cubic, exactly as
// ArcToCubics makes them. Nothing for a zero sweep or a radius that is not finite.
void CentreArcToCubics(double cx, double cy, double rx, double ry, double phi, double theta1, double dtheta,
                       std::vector<Segment>& out);

// The point of parameter angle t on that ellipse.
void EllipsePoint(double cx, double cy, double rx, double ry, double phi, double t, double& x, double& y);

}  // namespace host::geom
