/*
 * Turns shapes given in millimetres into paths in the editor and wraps a drawing tool's run from
 * start to redraw. A tool first calls PrepareDrawingTool, which reads the artboard into the shared
 * ShapeData, then passes its drawing code to DrawAndRedraw. Inside that code ActiveDrawingTarget
 * supplies the layer and position buffer, the line helpers add paths near the local origin, and
 * PlaceOnArtboard moves the finished item into place.
 */
#include "tools/edit/Drawing.h"

#include "illustrator/Collection.h"
#include "illustrator/Members.h"
#include "illustrator/Session.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"

namespace tools {

namespace id = illustrator::dispid;
using illustrator::AutomationError;
using illustrator::ObjectRef;
using illustrator::ShapeData;
using illustrator::Variant;
constexpr double f = illustrator::kMmPerPoint;

Variant BufferPoint(const Variant& buffer, double x, double y) {
  // Works on a copy of the array, so one buffer can serve several calls.
  std::vector<Variant> point = buffer.AsArray();
  if (point.size() != 2) throw AutomationError("xxPO", "not a two-element array");
  point[0] = x;
  point[1] = y;
  return Variant(std::move(point));
}

Variant PointList(const std::vector<MmPoint>& mm) {
  std::vector<Variant> list;
  list.reserve(mm.size());
  for (const MmPoint& p : mm) list.push_back(Variant::Point(p.x / f, p.y / f));
  return Variant(std::move(list));
}

ObjectRef AddMember(illustrator::AutoObject& pathItems, const std::vector<MmPoint>& mm) {
  ObjectRef path = pathItems.Call("Add").AsObject();
  path->Call("SetEntirePath", {PointList(mm)});
  return path;
}

void AddAlternatingLines(illustrator::AutoObject& pathItems, LineRun run, int count, double step, double length) {
  // With count 2, step 50 and length 100, horizontal lines run (0,0) to (100,0), (100,50) to
  // (0,50), then (0,100) to (100,100).
  for (int k = 0; k <= count; ++k) {
    const double at = k * step;
    const double from = k % 2 == 0 ? 0 : length, to = k % 2 == 0 ? length : 0;
    if (run == LineRun::Horizontal)
      AddMember(pathItems, {{from, at}, {to, at}});
    else
      AddMember(pathItems, {{at, from}, {at, to}});
  }
}

void PlaceOnArtboard(illustrator::AutoObject& item, const Variant& buffer) {
  // Height is already in points, while the page origin is in millimetres and needs the division.
  // Call this after the last path is added, or the height will not cover the whole item.
  const double height = item.Get("Height").AsDouble();
  item.Put("Position", BufferPoint(buffer, ShapeData.PageOriginX / f, ShapeData.PageOriginY / f + height));
}

DrawingTarget ActiveDrawingTarget() {
  ObjectRef app = illustrator::IllustratorApp;
  // Turns a missing connection into the exception DrawAndRedraw catches, before the reference is
  // used.
  if (!app) throw AutomationError("aiAD", "no connection to the editor");
  ObjectRef doc = app->Get(id::ActiveDocument).AsObject();
  DrawingTarget target;
  target.buffer = doc->Get(id::PositionBuffer);
  target.layer = doc->Get(id::ActiveLayer).AsObject();
  return target;
}

bool PrepareDrawingTool() {
  illustrator::TSessionInfo info;
  illustrator::CheckSession(info);
  if (!info.HasDocument) {
    ui::ShowMessageBox(ui::Errors[ui::lang::kCreateDocument]);
    return false;
  }
  try {
    illustrator::ReadActiveArtboard(*illustrator::IllustratorApp->Get(id::ActiveDocument).AsObject());
  } catch (const AutomationError&) {
    return false;  // the editor did not answer: nothing to draw on
  }
  return true;
}

void DrawAndRedraw(const std::function<void()>& draw) {
  try {
    draw();
    // Reached only when draw returned normally. Exceptions other than AutomationError pass through
    // to the caller.
    illustrator::IllustratorApp->Call(id::Redraw);
  } catch (const AutomationError&) {
    // The drawing stops here; what was made stays, and the document is not redrawn.
  }
}

}  // namespace tools
