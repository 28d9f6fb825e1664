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
  Json j = Json::object();
  j["Left"] = b.Left;
  j["Right"] = b.Right;
  j["Bottom"] = b.Bottom;
  j["Top"] = b.Top;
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
  Json j = Json::object();
  j["count"] = d.count;
  j["NotCurves"] = d.NotCurves;
  j["FileName"] = d.FileName;
  j["PageSizeX"] = d.PageSizeX;
  j["PageSizeY"] = d.PageSizeY;
  j["PageOriginX"] = d.PageOriginX;
  j["PageOriginY"] = d.PageOriginY;
  j["BoundBox"] = Box(d.BoundBox);
  Json shapes = Json::array();
  for (const auto& s : d.Shape) {
    Json js = Json::object();
    js["Name"] = s.Name;
    js["Color"] = static_cast<double>(s.Color);
    js["Length"] = s.Length;
    js["SbpCount"] = s.SbpCount;
    js["BoundBox"] = Box(s.BoundBox);
    Json sbps = Json::array();
    for (const auto& p : s.Sbp) {
      Json jp = Json::object();
      jp["Closed"] = p.Closed;
      jp["Evenodd"] = p.Evenodd;
      jp["IsCurve"] = p.IsCurve;
      jp["IsOutside"] = p.IsOutside;
      jp["Length"] = p.Length;
      jp["BezierCount"] = p.BezierCount;
      jp["NodeCount"] = p.NodeCount;
      jp["BoundBox"] = Box(p.BoundBox);
      sbps.push_back(jp);
    }
    js["Sbp"] = sbps;
    shapes.push_back(js);
  }
  j["Shape"] = shapes;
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
