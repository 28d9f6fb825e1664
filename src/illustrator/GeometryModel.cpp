#include "illustrator/GeometryModel.h"

#include <algorithm>
#include <cmath>

namespace illustrator {

int32_t ToIntegerUnits(double mm) {
  double v = mm * 10000;
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(std::round(v));
}

namespace views {

namespace {

// A count field as a length: never negative, never past what the nodes give.
size_t Bounded(int32_t count, size_t most) { return std::min(static_cast<size_t>(std::max(count, 0)), most); }

}  // namespace

// Point p of the control polygon: node (p + 1) / 3's left handle, anchor or right handle.
TBezierNodeData OrderedAt(const TSbpData& s, size_t p) {
  const TBezierNodeData& n = s.Bezier[(p + 1) / 3];
  TBezierNodeData point;
  switch ((p + 1) % 3) {
    case 0: point.X = n.plx, point.Y = n.ply; break;
    case 1: point.X = n.X, point.Y = n.Y; break;
    default: point.X = n.prx, point.Y = n.pry; break;
  }
  return point;
}
size_t OrderedSize(const TSbpData& s) {
  return Bounded(s.BezierORDEREDCount, s.Bezier.empty() ? 0 : 3 * s.Bezier.size() - 2);
}
size_t OrderedOffset() { return offsetof(TSbpData, BezierORDERED); }

// Segment i, from node i's anchor and right handle to node i + 1's left handle and anchor. A
// segment whose handles both lie on their anchors is straight: its control points move to its
// midpoint.
TSegmentData SegmentAt(const TSbpData& s, size_t i) {
  const TBezierNodeData &a = s.Bezier[i], &b = s.Bezier[i + 1];
  TSegmentData seg{a.X, a.Y, b.X, b.Y, a.prx, a.pry, b.plx, b.ply, 0};
  if (a.prx == a.X && a.pry == a.Y && b.plx == b.X && b.ply == b.Y) {
    const double mx = (a.X + b.X) / 2, my = (a.Y + b.Y) / 2;
    seg.StartingControlPointX = seg.EndingControlPointX = mx;
    seg.StartingControlPointY = seg.EndingControlPointY = my;
  }
  return seg;
}
size_t SegmentSize(const TSbpData& s) { return Bounded(s.SegmentCount, s.Bezier.empty() ? 0 : s.Bezier.size() - 1); }
size_t SegmentOffset() { return offsetof(TSbpData, Segment); }

TBezierINTNodeData IntAt(const TSbpData& s, size_t i) {
  const TBezierNodeData& b = s.Bezier[i];
  return {ToIntegerUnits(b.X),   ToIntegerUnits(b.Y),   ToIntegerUnits(b.plx), ToIntegerUnits(b.ply),
          ToIntegerUnits(b.prx), ToIntegerUnits(b.pry), b.Type_};
}
size_t IntSize(const TSbpData& s) { return Bounded(s.BezierINTCount, s.Bezier.size()); }
size_t IntOffset() { return offsetof(TSbpData, BezierINT); }

}  // namespace views

}  // namespace illustrator
