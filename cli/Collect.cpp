/*
 * Starts the collector and renders a geometry collection in two forms, JSON members and indented
 * text. RunCollect sets the options, collects, then flattens, in that order. Both writers take the
 * collection as an argument, change nothing in it and walk it the same way, shapes in stored order
 * and each shape's sub-paths inside it. Boxes, colours and numbers in the text go through small
 * helpers that return strings.
 */
#include "Collect.h"

#include <cstdio>

#include "Json.h"
#include "illustrator/CollectorForm.h"

namespace cli {

using namespace illustrator;

void RunCollect() {
  SetCollectOptions(true, true);
  RunCollector(1);
  FlattenShapes(5, 0.001);
}

namespace {

// An item that draws nothing has no box: null, never the empty box's infinite extremes.
void Box(JsonStream& j, const TBoundRect& b) {
  // Either branch writes exactly one value, which the key written just before the call needs.
  if (b.IsEmpty()) return j.Null();
  j.BeginObject();
  j.Key("Left").Number(b.Left);
  j.Key("Right").Number(b.Right);
  j.Key("Bottom").Number(b.Bottom);
  j.Key("Top").Number(b.Top);
  j.EndObject();
}

// The lowest byte comes out first, so 0x332211 gives "#112233"; bits above the lower 24 are
// dropped.
std::string Hex(TColor c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

std::string Num(double v) { return JsonNumber(v); }

std::string BoxText(const TBoundRect& b) {
  if (b.IsEmpty()) return "none";
  return "x " + Num(b.Left) + " .. " + Num(b.Right) + ", y " + Num(b.Bottom) + " .. " + Num(b.Top);
}

}  // namespace

// The caller must have an object open, because Key works on the innermost open container; it is
// left open for further members.
void WriteCollectionJson(const TShapeData& d, JsonStream& j) {
  j.Key("count").Number(d.count);
  j.Key("NotCurves").Number(d.NotCurves);
  j.Key("FileName").String(d.FileName);
  j.Key("PageSizeX").Number(d.PageSizeX);
  j.Key("PageSizeY").Number(d.PageSizeY);
  j.Key("PageOriginX").Number(d.PageOriginX);
  j.Key("PageOriginY").Number(d.PageOriginY);
  Box(j.Key("BoundBox"), d.BoundBox);
  j.Key("Shape").BeginArray(false);
  for (const auto& s : d.Shape) {
    j.BeginObject();
    j.Key("Name").String(s.Name);
    // A plain decimal number here, 255 for the 0x0000FF that the text output shows as "#FF0000".
    j.Key("Color").Number(static_cast<double>(s.Color));
    j.Key("Length").Number(s.Length);
    j.Key("SbpCount").Number(s.SbpCount);
    Box(j.Key("BoundBox"), s.BoundBox);
    j.Key("Sbp").BeginArray(false);
    for (const auto& p : s.Sbp) {
      j.BeginObject();
      j.Key("Closed").Bool(p.Closed);
      j.Key("Evenodd").Bool(p.Evenodd);
      j.Key("IsCurve").Bool(p.IsCurve);
      j.Key("IsOutside").Bool(p.IsOutside);
      j.Key("Length").Number(p.Length);
      j.Key("BezierCount").Number(p.BezierCount);
      j.Key("NodeCount").Number(p.NodeCount);
      Box(j.Key("BoundBox"), p.BoundBox);
      j.EndObject();
    }
    j.EndArray();
    j.EndObject();
  }
  j.EndArray();
}

void WriteCollectionText(const TShapeData& d, std::ostream& out) {
  out << "collection of " << d.count << " shape" << (d.count == 1 ? "" : "s") << ", " << d.NotCurves
      << " not curves, file \"" << d.FileName << "\"\n";
  out << "  page " << Num(d.PageSizeX) << " x " << Num(d.PageSizeY) << " mm at (" << Num(d.PageOriginX) << ", "
      << Num(d.PageOriginY) << "), box " << BoxText(d.BoundBox) << "\n";
  for (size_t i = 0; i < d.Shape.size(); ++i) {
    const auto& s = d.Shape[i];
    out << "shape " << i + 1 << " \"" << s.Name << "\" " << Hex(s.Color) << ", length " << Num(s.Length)
        << " mm, " << s.SbpCount << " sub-path" << (s.SbpCount == 1 ? "" : "s") << ", box " << BoxText(s.BoundBox)
        << "\n";
    for (size_t j = 0; j < s.Sbp.size(); ++j) {
      const auto& p = s.Sbp[j];
      // BezierCount is labelled nodes and NodeCount vertices, unlike the JSON, which keeps the
      // field names.
      out << "  sub-path " << j + 1 << ": " << (p.Closed ? "closed" : "open") << (p.Evenodd ? " even-odd" : "")
          << (p.IsCurve ? " curve" : " bounds") << (p.IsOutside ? " outside" : " hole") << ", "
          << p.BezierCount << " nodes, " << p.NodeCount << " vertices, length " << Num(p.Length) << " mm\n";
    }
  }
}

}  // namespace cli
