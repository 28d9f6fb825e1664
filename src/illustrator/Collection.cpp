/*
 * Reads the selected items of the active document over automation into the shared ShapeData,
 * converting points to millimetres. CollectFromDocument clears the old shapes, checks the session,
 * reads the artboard and then adds one shape per selected item, which the readers fill as the last
 * one in the list. CollectLengths and CollectGeometry must be set beforehand, since they decide
 * what is read from each path. A failed name, colour or box costs only that value, while a failure
 * in reading an item's paths empties the whole collection.
 */
#include "illustrator/Collection.h"

#include <algorithm>
#include <cmath>

#include "illustrator/Members.h"
#include "illustrator/Session.h"
#include "ui/CrashLog.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"

namespace illustrator {

bool CollectLengths = false;
bool CollectGeometry = false;
bool EmptySelectionShown = false;
std::function<void(int)> CollectProgress;

namespace {

constexpr double k = kMmPerPoint;

// Needs at least one shape in the list; CollectFromDocument appends one before any reader runs.
TOneShapeData& CurrentShape() { return ShapeData.Shape.back(); }

// Coordinates and sizes the editor hands over must be numbers: one that is not finite makes the
// read fail as an unreadable member does, and the first one of a collection is written to the
// crash log. Lengths pass as read; the tools that show them count one that is not finite as 0.
bool gNotFiniteLogged = false;

double Finite(double mm, const char* member) {
  if (std::isfinite(mm)) return mm;
  if (!gNotFiniteLogged) {
    gNotFiniteLogged = true;
    ui::LogCrash(std::string("Collection: ") + member + " of an item is not a finite number; the item cannot be measured");
  }
  throw AutomationError(member, "not a finite number");
}

// The returned reference holds only until the next append, which may move the sub-paths. SbpCount
// is kept equal to the list's size here.
TSbpData& AppendSubPath(TOneShapeData& shape) {
  shape.Sbp.emplace_back();
  shape.SbpCount = static_cast<int32_t>(shape.Sbp.size());
  return shape.Sbp.back();
}

void ReadPoint(AutoObject& points, int32_t index, TBezierNodeData& node) {
  ObjectRef q = points.Call("Item", {Variant(index)}).AsObject();
  q->Get("Anchor").AsPoint(node.X, node.Y);
  q->Get("LeftDirection").AsPoint(node.plx, node.ply);
  q->Get("RightDirection").AsPoint(node.prx, node.pry);
  node.X = Finite(node.X * k, "Anchor"), node.Y = Finite(node.Y * k, "Anchor");
  node.plx = Finite(node.plx * k, "LeftDirection"), node.ply = Finite(node.ply * k, "LeftDirection");
  node.prx = Finite(node.prx * k, "RightDirection"), node.pry = Finite(node.pry * k, "RightDirection");
  node.Type_ = q->Get("PointType").AsInt();
  node.Selected = q->Get("Selected").AsInt();
}

// Steps 3 and 4 of reading a path: its length and its nodes into the sub-path.
void ReadPathInto(const ObjectRef& p, TSbpData& s) {
  if (CollectLengths) s.Length = p->Get("Length").AsDouble() * k;
  if (!CollectGeometry) return;
  s.Closed = p->Get("Closed").AsBool();
  s.Evenodd = p->Get("Evenodd").AsBool();
  s.IsCurve = true;
  s.OriginalPath = Variant(p);
  ObjectRef points = p->Get("PathPoints").AsObject();
  const int32_t n = std::max(0, points->Get("count").AsInt());
  // A closed path repeats its first node at the end, so the closing segment is an ordinary pair of
  // neighbours: 4 points give 5 nodes and 4 segments. An open path of 4 points keeps 4 nodes and
  // has 3 segments.
  s.BezierCount = s.Closed ? n + 1 : n;
  s.Bezier.AssignWhole(static_cast<size_t>(s.BezierCount));
  for (int32_t j = 0; j < n; ++j) {
    TBezierNodeData node;
    ReadPoint(*points, j + 1, node);
    s.Bezier.Set(static_cast<size_t>(j), node);
  }
  if (s.Closed && n > 0) s.Bezier.Set(static_cast<size_t>(n), s.Bezier.front());
  s.Bezier.Pack();
}

// Overwrites the colour of the whole shape, so in a group the path or compound path read last
// decides it.
void ReadPath(const ObjectRef& p) {
  TOneShapeData& shape = CurrentShape();
  shape.Color = ItemColor(*p);
  ReadPathInto(p, AppendSubPath(shape));
}

void ReadCompoundPath(const ObjectRef& c) {
  ObjectRef paths = c->Get("PathItems").AsObject();
  const int32_t m = paths->Get("count").AsInt();
  if (m > 0) {
    // The room is counted from the present size, because earlier members of a group may already
    // have added sub-paths to this shape.
    std::vector<TSbpData>& sbp = CurrentShape().Sbp;
    sbp.reserve(sbp.size() + static_cast<size_t>(m));
  }
  for (int32_t i = 1; i <= m; ++i) {
    ObjectRef p = paths->Call("Item", {Variant(i)}).AsObject();
    // The first path gives the colour for the whole compound path.
    if (i == 1) CurrentShape().Color = ItemColor(*p);
    ReadPathInto(p, AppendSubPath(CurrentShape()));
  }
}

// Stands in a rectangle for an item that has no path of its own. Position is the top left corner
// and y grows upward, so the bottom is the top less the height: at (0, 100), 50 wide and 20 high,
// the box runs from 0 to 50 and from 80 to 100, before conversion.
void ReadOtherItem(const ObjectRef& o) {
  ShapeData.NotCurves += 1;
  TSbpData& s = AppendSubPath(CurrentShape());
  if (CollectLengths) s.Length = 0;
  if (!CollectGeometry) return;
  double x, y;
  o->Get("Position").AsPoint(x, y);
  const double L = Finite(x * k, "Position"), R = L + Finite(o->Get("Width").AsDouble() * k, "Width");
  const double T = Finite(y * k, "Position"), B = T - Finite(o->Get("Height").AsDouble() * k, "Height");
  s.Closed = true;
  s.Evenodd = false;
  s.IsCurve = false;
  s.IsOutside = true;
  s.BezierCount = 5;
  // Counter-clockwise from the bottom left; the fifth node repeats the first to close the outline.
  // Both handles lie on their corner, which makes each edge straight.
  const TBezierNodeData corners[5] = {
      {L, B, L, B, L, B, 0, 0}, {R, B, R, B, R, B, 0, 0}, {R, T, R, T, R, T, 0, 0}, {L, T, L, T, L, T, 0, 0}, {L, B, L, B, L, B, 0, 0}};
  s.Bezier.assign(corners, corners + 5);
}

// Reads one page item into the current shape. Groups are walked with an explicit stack, in the
// order a recursion would take, so that any depth of nesting is read without exhausting the stack.
void ReadPageItem(const ObjectRef& top) {
  struct Frame {
    ObjectRef items;
    int32_t next;
    int32_t count;
  };
  // One frame for each group still open, innermost last. For a group holding A, a group with B,
  // and C, the items are read in the order A, B, C.
  std::vector<Frame> groups;
  ObjectRef item = top;
  for (;;) {
    if (item) {
      switch (item->Get("PageItemType").AsInt()) {
        case base::kCompoundPath: ReadCompoundPath(item); break;
        case base::kPath: ReadPath(item); break;
        case base::kGroup: {
          ObjectRef items = item->Get("PageItems").AsObject();
          groups.push_back({items, 1, items->Get("count").AsInt()});
          break;
        }
        case base::kGraph: case base::kMesh: case base::kPlaced: case base::kPluginItem: case base::kRaster:
        case base::kSymbol: case base::kText: case base::kLegacyText: case base::kNonNative:
          ReadOtherItem(item);
          break;
        // Types not listed add no sub-path and are not counted in NotCurves.
        default: break;
      }
      item.reset();
    }
    while (!groups.empty() && groups.back().next > groups.back().count) groups.pop_back();
    if (groups.empty()) return;
    Frame& f = groups.back();
    // The position moves on before the item is read, so once a nested group is finished the walk
    // resumes at the sibling after it.
    item = f.items->Call("Item", {Variant(f.next++)}).AsObject();
  }
}

void ReadItemBounds(AutoObject& item, TOneShapeData& shape) {
  double x, y;
  item.Get("Position").AsPoint(x, y);
  const double L = Finite(x * k, "Position"), R = L + Finite(item.Get("Width").AsDouble() * k, "Width");
  const double T = Finite(y * k, "Position"), B = T - Finite(item.Get("Height").AsDouble() * k, "Height");
  // Reached only after all the reads above have succeeded, so a failure changes neither this box
  // nor the total.
  shape.BoundBox = {L, R, B, T};
  shape.BoundBoxRead = true;
  ShapeData.BoundBox.Add(shape.BoundBox);
}

// One source of a colour: the RGB or the CMYK reading of a colour object.
bool ReadRgb(AutoObject& color, double& r, double& g, double& b) {
  r = color.Get("Red").AsDouble();
  g = color.Get("Green").AsDouble();
  b = color.Get("Blue").AsDouble();
  return true;
}

// The inks come in percent, and black darkens what each ink leaves. Cyan 50 with black 20 gives
// red (1 - (0.5 * 0.8 + 0.2)) * 255 = 102.
void ReadCmyk(AutoObject& color, double& r, double& g, double& b) {
  const double c = color.Get("Cyan").AsDouble() / 100, m = color.Get("Magenta").AsDouble() / 100;
  const double y = color.Get("Yellow").AsDouble() / 100, kk = color.Get("Black").AsDouble() / 100;
  r = (1 - (c * (1 - kk) + kk)) * 255;
  g = (1 - (m * (1 - kk) + kk)) * 255;
  b = (1 - (y * (1 - kk) + kk)) * 255;
}

// The control polygon and the segments are read from the nodes (TNodeView): building them is
// setting their lengths.
void BuildControlPolygon(TSbpData& s) {
  const int32_t N = s.BezierCount;
  if (N < 1 || static_cast<int32_t>(s.Bezier.size()) < N) return;
  // Neighbouring nodes share an end point: 4 nodes make 3 * 4 - 2 = 10 control points and 10 / 3 =
  // 3 segments, while a single node makes 1 point and no segment.
  s.BezierORDEREDCount = 3 * N - 2;
  s.SegmentCount = s.BezierORDEREDCount / 3;
}

}  // namespace

int CollectBoundsFailures = 0;

// Tries the fill as RGB, the fill as CMYK, then the stroke in the same two ways, and takes the
// first that reads without an exception. The result is 0 when none does, which is also the value
// of black.
TColor ItemColor(AutoObject& item) {
  double r = 0, g = 0, b = 0;
  bool found = false;
  const char* sources[2][2] = {{"Filled", "FillColor"}, {"Stroked", "StrokeColor"}};
  for (auto& src : sources) {
    for (int cmyk = 0; cmyk < 2 && !found; ++cmyk) {
      try {
        // Without a fill the CMYK attempt is pointless too, so the inner loop ends and the stroke
        // is next.
        if (!item.Get(src[0]).AsBool()) break;
        ObjectRef color = item.Get(src[1]).AsObject();
        if (cmyk)
          ReadCmyk(*color, r, g, b);
        else
          ReadRgb(*color, r, g, b);
        found = true;
      } catch (const std::exception&) {
        // this source fails: the next one is tried
      }
    }
    if (found) break;
  }
  if (!found) return 0;
  r = std::min(r, 255.0);
  g = std::min(g, 255.0);
  b = std::min(b, 255.0);
  // Red takes the lowest byte, then green, then blue: (255, 128, 0) gives 255 + 128 * 256 = 33023.
  const double sum = r + g * 256 + b * 65536;
  // Converting a NaN or an infinity to an integer is undefined, so such a sum becomes 0 first.
  if (!std::isfinite(sum)) return 0;
  return static_cast<TColor>(static_cast<int64_t>(std::trunc(sum)));
}

void ReadActiveArtboard(AutoObject& document) {
  ObjectRef artboards = document.Get(dispid::Artboards).AsObject();
  const int32_t index = artboards->Call(dispid::ActiveArtboardIndex).AsInt();
  // The collection counts from 1.
  ObjectRef artboard = artboards->GetIndexed(dispid::Default, Variant(index + 1)).AsObject();
  const Variant rectValue = artboard->Get(dispid::ArtboardRect);
  const auto& rect = rectValue.AsArray();
  if (rect.size() < 4) throw AutomationError("ArtboardRect", "not four numbers");
  // The four numbers are left, top, right and bottom with y growing upward, hence the height is
  // top less bottom.
  const double L = rect[0].AsDouble(), T = rect[1].AsDouble(), R = rect[2].AsDouble(), B = rect[3].AsDouble();
  ShapeData.PageSizeX = (R - L) * k;
  ShapeData.PageSizeY = (T - B) * k;
  ShapeData.PageOriginX = L * k;
  ShapeData.PageOriginY = B * k;
}

void CollectFromDocument() {
  CollectBoundsFailures = 0;
  ShapeData.count = 0;
  ShapeData.Shape.clear();
  ShapeData.NotCurves = 0;
  EmptySelectionShown = false;
  gNotFiniteLogged = false;
  TSessionInfo info;
  CheckSession(info);
  if (info.SelectionCount < 1) {
    // The user is told here, and the flag lets callers tell an empty selection from a collection
    // that failed.
    ui::ShowMessageBox(ui::Errors[ui::lang::kSelectObjects]);
    EmptySelectionShown = true;
    return;
  }
  ObjectRef doc = IllustratorApp->Get(dispid::ActiveDocument).AsObject();
  ShapeData.FileName = doc->Get(dispid::FullName).AsString();
  // This read and the ones above it stand outside the try block, so their failures reach the
  // caller; those below are logged and swallowed.
  ReadActiveArtboard(*doc);

  try {
    Variant selection = IllustratorApp->Get(dispid::ActiveDocument).AsObject()->Get(dispid::Selection);
    const std::vector<Variant> empty;
    const auto& items = selection.IsEmpty() ? empty : selection.AsArray();
    const size_t n = items.size();
    ShapeData.BoundBox = TBoundRect::Empty();
    ShapeData.Shape.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      // Reported before each item, so three items give 0, 33 and 66, and 100 is not reached.
      if (CollectProgress) CollectProgress(static_cast<int>(i * 100 / std::max<size_t>(1, n)));
      ObjectRef item = items[i].AsObject();
      ShapeData.count += 1;
      ShapeData.Shape.emplace_back();
      TOneShapeData& shape = ShapeData.Shape.back();
      shape.Enabled = true;
      shape.OriginalShape = Variant(item);
      try {
        shape.Name = item->Get("Name").AsString();
      } catch (const std::exception&) {
        shape.Name.clear();
      }
      // A first value only: ReadPath and ReadCompoundPath replace it, so it lasts for items in
      // which no path is read.
      try {
        shape.Color = ItemColor(*item);
      } catch (const std::exception&) {
        shape.Color = 0;
      }
      try {
        ReadItemBounds(*item, shape);
      } catch (const std::exception&) {
        // the shape's box stays all zero
        ++CollectBoundsFailures;
      }
      // Has no handler of its own: an exception here leaves the loop and drops the shapes already
      // read as well.
      ReadPageItem(item);
      // A group's sub-paths were appended one by one: the room left over goes now, while it is
      // one shape's.
      if (shape.Sbp.capacity() > shape.Sbp.size()) shape.Sbp.shrink_to_fit();
    }
    // A path of one node has no segment. It gets a second node 0.01 mm away in x and y, which
    // makes one.
    if (ShapeData.count > 0 && CollectGeometry)
      for (auto& shape : ShapeData.Shape)
        for (auto& s : shape.Sbp)
          if (s.BezierCount == 1 && !s.Bezier.empty()) {
            TBezierNodeData second = s.Bezier[0];
            second.X += 0.01;
            second.Y += 0.01;
            s.Bezier.push_back(second);
            s.BezierCount = 2;
          }
    // Has to follow the step above, because the counts are derived from BezierCount.
    if (CollectGeometry)
      for (auto& shape : ShapeData.Shape)
        for (auto& s : shape.Sbp) BuildControlPolygon(s);
  } catch (const std::exception& e) {
    // The collection ends empty and silent for the user; the log keeps what failed.
    ui::LogCrash(std::string("Automation failure, the collection is empty: ") + e.what());
    // Count and list are emptied together, so that no half-read shape remains and the two agree.
    ShapeData.count = 0;
    ShapeData.Shape.clear();
  }
}

}  // namespace illustrator
