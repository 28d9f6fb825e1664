// What the drawing tools (strips, grid, crop marks, bound boxes) share: the active artboard, point
// lists in millimetres written as points, and new paths made through automation.
#pragma once

#include <functional>
#include <vector>

#include "illustrator/Automation.h"
#include "illustrator/GeometryModel.h"

namespace tools {

struct MmPoint {
  double x, y;  // millimetres, y up
};

// The document's two-element position buffer (xxPO) filled with a point in points.
illustrator::Variant BufferPoint(const illustrator::Variant& buffer, double x, double y);

// The argument of SetEntirePath: an array of [x, y] arrays in points.
illustrator::Variant PointList(const std::vector<MmPoint>& mm);

// Adds a path to a compound path's PathItems and writes its points; returns the new path.
illustrator::ObjectRef AddMember(illustrator::AutoObject& pathItems, const std::vector<MmPoint>& mm);

// Adds count + 1 parallel lines of the given length to a compound path's PathItems, line k at
// k * step from the origin, each run the other way than the one before (so a cutter can follow
// one line after the other): horizontal lines from the bottom up, or vertical ones from the left.
enum class LineRun { Horizontal, Vertical };
void AddAlternatingLines(illustrator::AutoObject& pathItems, LineRun run, int count, double step, double length);

// Moves the item so that its bottom-left corner lies on the active artboard's bottom-left corner
// (ShapeData's page origin): its Position becomes [left, bottom + its own Height].
void PlaceOnArtboard(illustrator::AutoObject& item, const illustrator::Variant& buffer);

// Where a drawing tool adds its paths: the active document's position buffer and active layer.
struct DrawingTarget {
  illustrator::Variant buffer;
  illustrator::ObjectRef layer;
};
// Throws AutomationError when there is no connection to the editor.
DrawingTarget ActiveDrawingTarget();

// Before a drawing tool's dialog opens: without a document it shows the first error message, and
// it reads the active artboard (illustrator::ReadActiveArtboard). False when the tool must not open.
bool PrepareDrawingTool();

// Runs the drawing and redraws the document. An automation failure stops the drawing there: what
// was made stays, and the document is not redrawn.
void DrawAndRedraw(const std::function<void()>& draw);

}  // namespace tools
