#include "tools/edit/Drawing.h"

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

void ReadActiveArtboard(illustrator::AutoObject& app) {
  ObjectRef doc = app.Get(id::ActiveDocument).AsObject();
  ObjectRef artboards = doc->Get(id::Artboards).AsObject();
  const int32_t active = artboards->Call(id::ActiveArtboardIndex).AsInt();
  // The collection counts from 1.
  ObjectRef artboard = artboards->GetIndexed(id::Default, Variant(active + 1)).AsObject();
  const Variant bounds = artboard->Get(id::ArtboardRect);
  const std::vector<Variant>& rect = bounds.AsArray();
  if (rect.size() < 4) throw AutomationError("bAl1", "not a rectangle");
  const double left = rect[0].AsDouble(), top = rect[1].AsDouble();
  const double right = rect[2].AsDouble(), bottom = rect[3].AsDouble();
  ShapeData.PageSizeX = (right - left) * f;
  ShapeData.PageSizeY = (top - bottom) * f;
  ShapeData.PageOriginX = left * f;
  ShapeData.PageOriginY = bottom * f;
}

Variant BufferPoint(const Variant& buffer, double x, double y) {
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

void PlaceOnArtboard(illustrator::AutoObject& item, const Variant& buffer) {
  const double height = item.Get("Height").AsDouble();
  item.Put("Position", BufferPoint(buffer, ShapeData.PageOriginX / f, ShapeData.PageOriginY / f + height));
}

DrawingTarget ActiveDrawingTarget() {
  ObjectRef app = illustrator::IllustratorApp;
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
    ui::ShowMessageBox(ui::Errors[0]);
    return false;
  }
  try {
    ReadActiveArtboard(*illustrator::IllustratorApp);
  } catch (const AutomationError&) {
    return false;  // the editor did not answer: nothing to draw on
  }
  return true;
}

void DrawAndRedraw(const std::function<void()>& draw) {
  try {
    draw();
    illustrator::IllustratorApp->Call(id::Redraw);
  } catch (const AutomationError&) {
    // The drawing stops here; what was made stays, and the document is not redrawn.
  }
}

}  // namespace tools
