// Flattening of the collected Bezier sub-paths into polylines on integer coordinates, and the
// marking of outer contours and holes.
#pragma once

#include <cstdint>
#include <vector>

#include "illustrator/GeometryModel.h"

namespace illustrator {

// Flattens every sub-path of the collection in place.
void FlattenShapes(TShapeData& data, int32_t maxLevel, double tolerance);
void FlattenShapes(int32_t maxLevel, double tolerance);

// The working buffer shared by all sub-paths; grown 1000 entries at a time.
struct FlatBuffer {
  std::vector<TPoint> FlatVertices;
  int32_t FlatVertexCount = 0;
  void Append(int32_t x, int32_t y, bool b, int32_t parent);
};

// Subdivides one integer cubic, appending the vertices strictly between its ends. The buffer is
// sized for the whole segment first; the subdivision itself allocates nothing.
void SubdivideBezier(FlatBuffer& buffer, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3,
                     int64_t x4, int64_t y4, int level, int32_t maxLevel, double tolerance);

// Crossings of the ray from (px, py) toward -x with the polyline of a sub-path.
int CrossingCount(double px, double py, const TSbpData& polyline);

// Marks each closed sub-path of the shape as an outer contour or a hole: a hole lies inside an
// odd number of the shape's other closed sub-paths whose boxes overlap its box (the ray from its
// first vertex crosses them an odd number of times). The crossings of all sub-paths are counted
// in one sweep over the heights of the first vertices, in O(n log n) for n edges whatever the
// arrangement, plus the edges whose x-range holds a first vertex, which are tested one by one.
void MarkOutsides(TOneShapeData& shape);
// The same result, looking at every pair (the reference the sweep is held to).
void MarkOutsidesEveryPair(TOneShapeData& shape);

}  // namespace illustrator
