/*
 * Writes a collection result as indented text, one line for each record. DumpShapeData makes a
 * single Writer and walks from the file and page data down to shapes, sub-paths and points, while
 * the helpers append to that same Writer. The finished text is moved out at the end, so a Writer
 * serves for one dump.
 */
#include "ShapeDump.h"

#include <cstdarg>
#include <cstdio>

namespace {

using namespace illustrator;

class Writer {
 public:
  // One line of the dump, printf-style.
  void Line(const char* format, ...) __attribute__((format(gnu_printf, 2, 3))) {
    va_list ap, again;
    va_start(ap, format);
    // vsnprintf uses up the list it is given. The copy, made before the first pass, serves the
    // second, and each of the two needs its own va_end.
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    // An empty result or a format error gives n of 0 or less; the line then consists of the line
    // break alone.
    if (n > 0) {
      const size_t at = text_.size();
      // vsnprintf also writes a closing zero, so there is room for one character more, cut off
      // again afterwards. Adding "box" to 10 characters grows the text to 14 and then trims it to
      // 13.
      text_.resize(at + static_cast<size_t>(n) + 1);
      std::vsnprintf(&text_[at], static_cast<size_t>(n) + 1, format, again);
      text_.resize(at + static_cast<size_t>(n));
    }
    va_end(again);
    text_ += '\n';
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// An object is shown by its kind alone; an address would differ between two runs and make equal
// results compare as different.
const char* ValueKind(const Variant& v) {
  switch (v.GetType()) {
    case Variant::Type::Empty: return "empty";
    case Variant::Type::Object: return v.IsObject() ? "object" : "null object";
    default: return "value";
  }
}

void Box(Writer& w, const char* what, const TBoundRect& b) {
  w.Line("%s L %.9g R %.9g B %.9g T %.9g", what, b.Left, b.Right, b.Bottom, b.Top);
}

// Each list starts with the stored count and, in brackets, the real size of the vector. The loops
// go by the vector, so "bezier 3 (4)" is followed by four points and a count that disagrees shows
// up in the dump.
void SubPath(Writer& w, const TSbpData& s) {
  w.Line("  sbp attr %u length %.9g closed %d evenodd %d curve %d original %s outside %d area %.9g direction %d",
         static_cast<unsigned>(s.Attr), s.Length, s.Closed, s.Evenodd, s.IsCurve, ValueKind(s.OriginalPath),
         s.IsOutside, s.Area, static_cast<int>(s.Direction));
  Box(w, "   box", s.BoundBox);
  w.Line("   bezier %d (%d)", static_cast<int>(s.BezierCount), static_cast<int>(s.Bezier.size()));
  for (const auto& n : s.Bezier)
    w.Line("    %.9g %.9g l %.9g %.9g r %.9g %.9g type %d selected %d", n.X, n.Y, n.plx, n.ply, n.prx, n.pry,
           static_cast<int>(n.Type_), static_cast<int>(n.Selected));
  w.Line("   bezierINT %d (%d)", static_cast<int>(s.BezierINTCount), static_cast<int>(s.BezierINT.size()));
  for (const auto& n : s.BezierINT)
    w.Line("    %d %d l %d %d r %d %d type %d", static_cast<int>(n.X), static_cast<int>(n.Y), static_cast<int>(n.plx),
           static_cast<int>(n.ply), static_cast<int>(n.prx), static_cast<int>(n.pry), static_cast<int>(n.Type_));
  w.Line("   ordered %d (%d)", static_cast<int>(s.BezierORDEREDCount), static_cast<int>(s.BezierORDERED.size()));
  for (const auto& n : s.BezierORDERED) w.Line("    %.9g %.9g", n.X, n.Y);
  w.Line("   segments %d (%d)", static_cast<int>(s.SegmentCount), static_cast<int>(s.Segment.size()));
  for (const auto& g : s.Segment)
    w.Line("    %.9g %.9g -> %.9g %.9g c %.9g %.9g c %.9g %.9g type %d", g.StartNodePositionX, g.StartNodePositionY,
           g.EndNodePositionX, g.EndNodePositionY, g.StartingControlPointX, g.StartingControlPointY,
           g.EndingControlPointX, g.EndingControlPointY, static_cast<int>(g.Type_));
  w.Line("   nodes %d (%d)", static_cast<int>(s.NodeCount), static_cast<int>(s.Node.size()));
  for (const auto& n : s.Node)
    w.Line("    %.9g %.9g key %d parent %d", n.X, n.Y, n.Key, static_cast<int>(n.ParentIndex));
}

}  // namespace

std::string DumpShapeData(const TShapeData& data) {
  Writer w;
  w.Line("shapes %d (%d) file \"%s\" not curves %d", static_cast<int>(data.count), static_cast<int>(data.Shape.size()),
         data.FileName.c_str(), static_cast<int>(data.NotCurves));
  w.Line("page %.9g x %.9g origin %.9g %.9g", data.PageSizeX, data.PageSizeY, data.PageOriginX, data.PageOriginY);
  Box(w, "box", data.BoundBox);
  for (const auto& shape : data.Shape) {
    // The temporary string made from the name lives until the end of the whole call, so its
    // c_str() is valid while the line is written. A colour of 255 prints as 0000FF.
    w.Line("shape \"%s\" enabled %d colour %06X length %.9g original %s sbp %d (%d)", std::string(shape.Name).c_str(),
           shape.Enabled, static_cast<unsigned>(shape.Color), shape.Length, ValueKind(shape.OriginalShape),
           static_cast<int>(shape.SbpCount), static_cast<int>(shape.Sbp.size()));
    Box(w, " box", shape.BoundBox);
    for (const auto& s : shape.Sbp) SubPath(w, s);
  }
  return w.Take();
}
