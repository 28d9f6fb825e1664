// A sub-path of cubics as the readers build it, and its path points in the editor's model.
#pragma once

#include <vector>

#include "ArcCubics.h"
#include "Document.h"

namespace host::geom {

struct Outline {
  double x0 = 0, y0 = 0;  // the start
  std::vector<Segment> segments;
  bool closed = false;
};

// The points of an outline mapped by m. A closed outline whose last anchor is its first one
// (within 1e-9 of the outline's size) loses the repeated point, whose incoming handle becomes the
// first point's left direction. False when a mapped coordinate is not finite.
bool OutlinePoints(const Outline& o, const Matrix& m, std::vector<PathPoint>& points);

// 1 (smooth) when both handles are out and on one line through the anchor, else 2 (corner).
int SmoothOrCorner(const PathPoint& p);

}  // namespace host::geom
