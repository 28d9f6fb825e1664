// The records that hold the geometry of the selection, and the one collection result ShapeData.
// Lengths and coordinates are millimetres with y up; integer coordinates are 1/10000 mm.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "illustrator/Automation.h"
#include "ui/vcl/Graphics.h"

namespace illustrator {

using vcl::TColor;

struct TBoundRect {
  double Left = 0, Right = 0, Bottom = 0, Top = 0;
  // The start value of every union.
  static TBoundRect Empty() {
    constexpr double big = std::numeric_limits<double>::max();
    return {big, -big, big, -big};
  }
  bool IsEmpty() const { return Left > Right || Bottom > Top; }
  void Add(const TBoundRect& r);
  void Add(double x, double y);
};

struct TBezierNodeData {
  double X = 0, Y = 0;      // the anchor
  double plx = 0, ply = 0;  // left direction point, toward the previous node
  double prx = 0, pry = 0;  // right direction point, toward the next node
  int32_t Type_ = 0;
  int32_t Selected = 0;
};

struct TBezierINTNodeData {
  int32_t X = 0, Y = 0, plx = 0, ply = 0, prx = 0, pry = 0;
  int32_t Type_ = 0;
};

struct TSegmentData {
  double StartNodePositionX = 0, StartNodePositionY = 0;
  double EndNodePositionX = 0, EndNodePositionY = 0;
  double StartingControlPointX = 0, StartingControlPointY = 0;
  double EndingControlPointX = 0, EndingControlPointY = 0;
  int16_t Type_ = 0;
};

struct TNodeData {
  double X = 0, Y = 0;
  bool Key = false;         // the vertex is a Bezier anchor
  int32_t ParentIndex = 0;  // index of that anchor in Bezier, -1 for a subdivision vertex
};

struct TPoint {
  int32_t X = 0, Y = 0;
  bool b = false;
  int32_t ParentIndex = 0;
};

struct TSbpData {
  uint16_t Attr = 0;
  double Length = 0;
  bool Closed = false;
  bool Evenodd = false;
  bool IsCurve = false;
  Variant OriginalPath;
  bool IsOutside = false;
  double Area = 0;
  int16_t Direction = 0;
  int32_t BezierCount = 0;
  std::vector<TBezierNodeData> Bezier;
  int32_t BezierINTCount = 0;
  std::vector<TBezierINTNodeData> BezierINT;
  int32_t BezierORDEREDCount = 0;
  std::vector<TBezierNodeData> BezierORDERED;
  int32_t SegmentCount = 0;
  std::vector<TSegmentData> Segment;
  int32_t NodeCount = 0;
  std::vector<TNodeData> Node;
  TBoundRect BoundBox;
};

struct TOneShapeData {
  int32_t SbpCount = 0;
  std::vector<TSbpData> Sbp;
  Variant OriginalShape;
  TBoundRect BoundBox;
  double Length = 0;
  TColor Color = 0;
  std::string Name;
  bool Enabled = false;
  // Whether BoundBox was read; a failed read leaves it all zero, which the editing tools must
  // not take for the item's place.
  bool BoundBoxRead = false;
};

struct TShapeData {
  int32_t count = 0;
  std::vector<TOneShapeData> Shape;
  std::string FileName;
  int32_t NotCurves = 0;
  double PageSizeX = 0, PageSizeY = 0;
  double PageOriginX = 0, PageOriginY = 0;
  TBoundRect BoundBox;
  // Whether the box of every shape was read: a collection that failed on one has no place for it.
  bool EveryBoundBoxRead() const {
    for (const auto& s : Shape)
      if (!s.BoundBoxRead) return false;
    return true;
  }
};

// The one collection result of the library.
extern TShapeData ShapeData;

// Millimetres per point.
constexpr double kMmPerPoint = 25.4 / 72;

}  // namespace illustrator
