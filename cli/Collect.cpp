#include "Collect.h"

#include <cstdio>
#include <sstream>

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
Json Box(const TBoundRect& b) {
  if (b.IsEmpty()) return Json(nullptr);
  Json j = Json::MakeObject();
  j.Set("Left", b.Left);
  j.Set("Right", b.Right);
  j.Set("Bottom", b.Bottom);
  j.Set("Top", b.Top);
  return j;
}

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

Json DescribeCollection(const TShapeData& d) {
  Json j = Json::MakeObject();
  j.Set("count", d.count);
  j.Set("NotCurves", d.NotCurves);
  j.Set("FileName", d.FileName);
  j.Set("PageSizeX", d.PageSizeX);
  j.Set("PageSizeY", d.PageSizeY);
  j.Set("PageOriginX", d.PageOriginX);
  j.Set("PageOriginY", d.PageOriginY);
  j.Set("BoundBox", Box(d.BoundBox));
  Json shapes = Json::MakeArray();
  for (const auto& s : d.Shape) {
    Json js = Json::MakeObject();
    js.Set("Name", s.Name);
    js.Set("Color", static_cast<double>(s.Color));
    js.Set("Length", s.Length);
    js.Set("SbpCount", s.SbpCount);
    js.Set("BoundBox", Box(s.BoundBox));
    Json sbps = Json::MakeArray();
    for (const auto& p : s.Sbp) {
      Json jp = Json::MakeObject();
      jp.Set("Closed", p.Closed);
      jp.Set("Evenodd", p.Evenodd);
      jp.Set("IsCurve", p.IsCurve);
      jp.Set("IsOutside", p.IsOutside);
      jp.Set("Length", p.Length);
      jp.Set("BezierCount", p.BezierCount);
      jp.Set("NodeCount", p.NodeCount);
      jp.Set("BoundBox", Box(p.BoundBox));
      sbps.Push(jp);
    }
    js.Set("Sbp", sbps);
    shapes.Push(js);
  }
  j.Set("Shape", shapes);
  return j;
}

std::string RenderCollection(const TShapeData& d) {
  std::ostringstream out;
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
      out << "  sub-path " << j + 1 << ": " << (p.Closed ? "closed" : "open") << (p.Evenodd ? " even-odd" : "")
          << (p.IsCurve ? " curve" : " bounds") << (p.IsOutside ? " outside" : " hole") << ", "
          << p.BezierCount << " nodes, " << p.NodeCount << " vertices, length " << Num(p.Length) << " mm\n";
    }
  }
  return out.str();
}

}  // namespace cli
