/*
 * Turns measured shapes into PNG or SVG bytes held in memory. DrawProof takes the box around the
 * vertices, derives one scale and the page size from it, lets Painter fill and stroke the
 * sub-paths, and adds dimension lines, caption and legend around them. ProofOfRun serves a
 * finished tool run: it makes the caption from the tool's results, collects the selection again if
 * the geometry is lacking, and calls DrawProof for the formats asked for. That second collection
 * works on the shared illustrator::ShapeData, so later readers see its result. A failure is
 * reported as an empty string with a reason in why.
 */
#include "Proof.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "base/Text.h"
#include "illustrator/CollectorForm.h"
#include "tools/measure/CostForm.h"
#include "tools/measure/LengthForm.h"
#include "tools/measure/ScaleForm.h"
#include "ui/vcl/Form.h"

namespace cli {

namespace {

using illustrator::TSbpData;

// Starts inside out, with l and b at plus infinity and r and t at minus infinity, so the first Add
// sets all four sides. The defaults of r, b and t are computed from l, which must stay first.
// Brace initialisation takes the order l, r, b, t.
struct Box {
  double l = std::numeric_limits<double>::infinity(), r = -l, b = l, t = -l;
  void Add(double x, double y) {
    // One NaN or infinite coordinate would spoil the scale of the whole picture. Painter::Trace
    // skips the same vertices, so box and drawing agree.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    l = std::min(l, x), r = std::max(r, x), b = std::min(b, y), t = std::max(t, y);
  }
  // A single point or a level line is not empty, because its equal sides do not satisfy the strict
  // comparisons.
  bool Empty() const { return l > r || b > t; }
};

// The vertices a sub-path was measured by: its flattened polyline, or its anchors when it was
// not flattened.
template <typename F>
void ForEachVertex(const TSbpData& s, F&& f) {
  // NodeCount is tested as positive before the cast, since a negative value would become a huge
  // size_t. The smaller of count and vector size bounds the loop.
  if (s.NodeCount > 0 && !s.Node.empty()) {
    const size_t n = std::min(s.Node.size(), static_cast<size_t>(s.NodeCount));
    for (size_t i = 0; i < n; ++i) f(s.Node[i].X, s.Node[i].Y);
  } else {
    for (const auto& b : s.Bezier) f(b.X, b.Y);
  }
}

void SetColour(cairo_t* cr, unsigned rgb, double alpha = 1) {
  // Splits 0xRRGGBB into Cairo's range of 0 to 1: 0x1F4E8C becomes 31/255, 78/255 and 140/255.
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

constexpr unsigned kOuterLine = 0x1F4E8C, kHoleLine = 0xA0522D, kOpenLine = 0x2E7D32, kNotCurveLine = 0xC62828,
                   kInk = 0x222222;

// Maps model units to pixels and draws the sub-paths. The model's y grows upwards and Cairo's
// downwards, so Y measures from the top of the box: with t = 50, k = 2 and top = 16, y = 40 lands
// on pixel 36. The context is borrowed and has to outlive the painter.
class Painter {
 public:
  Painter(cairo_t* cr, const Box& box, double k, double left, double top) : cr_(cr), box_(box), k_(k), left_(left), top_(top) {}
  double X(double x) const { return left_ + (x - box_.l) * k_; }
  double Y(double y) const { return top_ + (box_.t - y) * k_; }

  // The sub-path as a Cairo path in pixels; false when it has no vertex.
  bool Trace(const TSbpData& s) {
    bool first = true;
    cairo_new_path(cr_);
    ForEachVertex(s, [&](double x, double y) {
      if (!std::isfinite(x) || !std::isfinite(y)) return;
      if (first)
        cairo_move_to(cr_, X(x), Y(y));
      else
        cairo_line_to(cr_, X(x), Y(y));
      first = false;
    });
    // An open path stays open, so that its stroke shows the gap between its ends.
    if (!first && s.Closed) cairo_close_path(cr_);
    return !first;
  }

  void Shapes(const illustrator::TShapeData& shapes) {
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    // Outer contours first, holes over them, then the outlines, then the marks of what is no curve.
    for (bool holes : {false, true})
      for (const auto& shape : shapes.Shape)
        for (const auto& s : shape.Sbp)
          if (s.IsCurve && s.Closed && s.IsOutside != holes && Trace(s)) {
            // The condition admits outer contours in the first round and holes in the second. A
            // hole is painted over its contour, not cut out of it. Filling consumes the path, so
            // the outline pass below has to trace it again.
            SetColour(cr_, holes ? ProofColours::kHole : ProofColours::kOuter);
            cairo_fill(cr_);
          }
    cairo_set_line_width(cr_, 1.2);
    for (const auto& shape : shapes.Shape)
      for (const auto& s : shape.Sbp)
        if (s.IsCurve && Trace(s)) {
          SetColour(cr_, !s.Closed ? kOpenLine : s.IsOutside ? kOuterLine : kHoleLine);
          // An open path has no fill, so this line, 2 wide against 1.2, is all that shows of it.
          cairo_set_line_width(cr_, s.Closed ? 1.2 : 2);
          cairo_stroke(cr_);
        }
    for (const auto& shape : shapes.Shape)
      for (const auto& s : shape.Sbp)
        if (!s.IsCurve) NotCurve(s);
  }

  // An object that is not a curve: its box filled, dashed and crossed.
  void NotCurve(const TSbpData& s) {
    Box b;
    ForEachVertex(s, [&](double x, double y) { b.Add(x, y); });
    if (b.Empty()) return;
    // The box's top gives the smaller pixel y, so y1 - y0 is not negative.
    const double x0 = X(b.l), x1 = X(b.r), y0 = Y(b.t), y1 = Y(b.b);
    // At least one pixel each way, so that an object without width or height still gets a visible
    // mark.
    cairo_rectangle(cr_, x0, y0, std::max(1.0, x1 - x0), std::max(1.0, y1 - y0));
    SetColour(cr_, ProofColours::kNotCurve);
    // The path is preserved because the dashed stroke below uses the same rectangle.
    cairo_fill_preserve(cr_);
    SetColour(cr_, kNotCurveLine);
    cairo_set_line_width(cr_, 1.5);
    const double dash[] = {5, 3};
    cairo_set_dash(cr_, dash, 2, 0);
    cairo_stroke(cr_);
    // The dash belongs to the context and would otherwise carry over to the cross and to the lines
    // drawn later.
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_move_to(cr_, x0, y0), cairo_line_to(cr_, x1, y1);
    cairo_move_to(cr_, x1, y0), cairo_line_to(cr_, x0, y1);
    cairo_set_line_width(cr_, 1);
    cairo_stroke(cr_);
  }

 private:
  cairo_t* cr_;
  Box box_;
  double k_, left_, top_;
};

// Centres the ink of the text on (cx, cy) in the colour already set. The bearings lead from the
// origin to the corner of the ink, so they are subtracted along with half the size: width 40 and
// bearing 1 start at -21. Moving before rotating makes the text turn about its own centre, and the
// restore undoes both.
void Text(cairo_t* cr, const std::string& text, double cx, double cy, double size, bool bold, double angle = 0) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_move_to(cr, -e.width / 2 - e.x_bearing, -e.height / 2 - e.y_bearing);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

// A dimension line from (x0, y0) to (x1, y1) with end ticks across it.
void Dimension(cairo_t* cr, double x0, double y0, double x1, double y1) {
  // The exact comparison works because the callers pass the same value for both ends. Any other
  // line gets the ticks of a vertical one.
  const bool horizontal = y0 == y1;
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, x0, y0), cairo_line_to(cr, x1, y1);
  for (double t : {0.0, 1.0}) {
    const double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
    if (horizontal)
      cairo_move_to(cr, x, y - 5), cairo_line_to(cr, x, y + 5);
    else
      cairo_move_to(cr, x - 5, y), cairo_line_to(cr, x + 5, y);
  }
  cairo_stroke(cr);
}

void Legend(cairo_t* cr, double x, double y) {
  struct Entry {
    unsigned fill, line;
    const char* text;
  } entries[] = {{ProofColours::kOuter, kOuterLine, "outer contour"},
                 {ProofColours::kHole, kHoleLine, "hole"},
                 {ProofColours::kBackground, kOpenLine, "open path"},
                 {ProofColours::kNotCurve, kNotCurveLine, "not a curve (not measured)"}};
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  for (const Entry& e : entries) {
    cairo_rectangle(cr, x, y - 9, 12, 10);
    SetColour(cr, e.fill);
    cairo_fill_preserve(cr);
    SetColour(cr, e.line);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    SetColour(cr, kInk);
    cairo_move_to(cr, x + 16, y);
    cairo_show_text(cr, e.text);
    cairo_text_extents_t te;
    cairo_text_extents(cr, e.text, &te);
    // The next entry starts after the swatch, the text and a gap: a text 60 wide moves x by 90.
    // The row's length thus depends on the font, while DrawProof reserves a fixed width for it.
    x += 16 + te.x_advance + 14;
  }
}

// Receives the output of both formats piece by piece. The closure must be a std::string that lives
// as long as Cairo may still write.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

std::string DrawProof(const illustrator::TShapeData& shapes, const ProofStyle& style, ProofFormat format,
                      std::string& why) {
  Box box;
  for (const auto& shape : shapes.Shape)
    for (const auto& s : shape.Sbp) ForEachVertex(s, [&](double x, double y) { box.Add(x, y); });
  // Without a usable vertex the infinite sides would give no valid page size. A box of zeros leads
  // to a drawing area of one pixel.
  if (box.Empty()) box = Box{0, 0, 0, 0};
  const double w = box.r - box.l, h = box.t - box.b;
  const double size = std::clamp(style.size, 16, 8000);
  // The longer side gets size pixels: a box of 200 by 50 at size 900 has k = 4.5 and is drawn 900
  // by 225. A box without extent would divide by zero, so its scale is 1.
  const double k = std::max(w, h) > 0 ? size / std::max(w, h) : 1;
  const double drawW = std::max(1.0, w * k), drawH = std::max(1.0, h * k);
  const double margin = 16;
  const double left = margin, top = margin;
  const double right = margin + (style.dimensions ? 34 : 0);
  // Grows as bands are added under the drawing, and each position is taken before its own band is
  // added. With all bands on and drawH = 225, bottom is 50, the caption is at 301, bottom becomes
  // 80, the legend is at 325, and the page is 343 high.
  double bottom = margin + (style.dimensions ? 34 : 0);
  const double captionAt = top + drawH + bottom + 10;
  if (!style.caption.empty()) bottom += 30;
  const double legendAt = top + drawH + bottom + 4;
  if (style.legend) bottom += 22;
  const double legendWidth = style.legend ? 430 : 0;
  // A narrow drawing still gets a page of 462 pixels when the legend is on, so the legend's row
  // has room.
  const int width = static_cast<int>(std::ceil(std::max(left + drawW + right, legendWidth + 2 * margin)));
  const int height = static_cast<int>(std::ceil(top + drawH + bottom));

  // Declared before the surface, so it is destroyed after it. The SVG surface writes into this
  // string while drawing and when it is finished.
  std::string bytes;
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      format == ProofFormat::Png ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)
                                 : cairo_svg_surface_create_for_stream(Append, &bytes, width, height));
  // The SVG's size in pixels, as the PNG's: a browser then shows both alike.
  if (format == ProofFormat::Svg) cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    why = std::string("the picture cannot be made: ") + cairo_status_to_string(cairo_surface_status(surface.get()));
    return {};
  }
  {
    // The context ends with this block, before the surface is encoded or finished.
    std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
    cairo_t* c = cr.get();
    SetColour(c, ProofColours::kBackground);
    cairo_paint(c);
    Painter(c, box, k, left, top).Shapes(shapes);
    if (style.dimensions) {
      const double y = top + drawH + 12, x = left + drawW + 12;
      Dimension(c, left, y, left + drawW, y);
      Text(c, base::FormatFixed(w, 2, style.decimal) + " mm", left + drawW / 2, y + 13, 12, false);
      Dimension(c, x, top, x, top + drawH);
      Text(c, base::FormatFixed(h, 2, style.decimal) + " mm", x + 13, top + drawH / 2, 12, false, -M_PI / 2);
    }
    if (!style.caption.empty()) {
      SetColour(c, kInk);
      Text(c, style.caption, width / 2.0, captionAt, 15, true);
    }
    if (style.legend) Legend(c, margin, legendAt);
    // Cairo keeps the first error in the context and ignores later calls, so one test here covers
    // all the drawing above.
    if (cairo_status(c) != CAIRO_STATUS_SUCCESS) {
      why = std::string("the picture cannot be drawn: ") + cairo_status_to_string(cairo_status(c));
      return {};
    }
  }
  if (format == ProofFormat::Png) {
    if (cairo_surface_write_to_png_stream(surface.get(), Append, &bytes) != CAIRO_STATUS_SUCCESS) {
      why = "the picture cannot be encoded as PNG";
      return {};
    }
  } else {
    // The SVG is complete only once the surface is finished; without this call the string would be
    // returned before its end was written.
    cairo_surface_finish(surface.get());
  }
  return bytes;
}

bool ToolHasProof(int functionId) { return functionId >= 2 && functionId <= 4; }

namespace {

// Gives the first visible window of the type, or nullptr. ProofOfRun then shows a total of 0.
template <typename T>
T* OpenWindow() {
  for (vcl::Form* f : vcl::AllForms())
    if (auto* w = dynamic_cast<T*>(f); w && w->Visible()) return w;
  return nullptr;
}

// One sub-path without anchors is enough for false. An empty selection gives true, so it is not
// collected again.
bool HasGeometry(const illustrator::TShapeData& d) {
  for (const auto& shape : d.Shape)
    for (const auto& s : shape.Sbp)
      if (s.Bezier.empty()) return false;  // read without geometry
  return true;
}

}  // namespace

RunProof ProofOfRun(int functionId, char decimal, bool png, bool svg) {
  RunProof proof;
  std::string caption;
  auto fixed = [decimal](double v) { return base::FormatFixed(v, 2, decimal); };
  if (functionId == 2) {
    const tools::TeLengthFm* w = OpenWindow<tools::TeLengthFm>();
    caption = "Total length " + fixed(w ? w->D.TotalLength : 0) + " mm";
  } else if (functionId == 3) {
    const tools::AreaSums sums = tools::SumAreas();
    caption = "Net area " + fixed(sums.Outer - sums.Inner) + " mm\xC2\xB2";
  } else if (functionId == 4) {
    const tools::TeCostFm* w = OpenWindow<tools::TeCostFm>();
    caption = "Total cost " + fixed(w ? w->CostTotal() : 0);
  }
  // The caption is already built as text, so collecting again does not alter the total it shows.
  if (!HasGeometry(illustrator::ShapeData)) {
    illustrator::SetCollectOptions(true, true);
    illustrator::RunCollector(1);
    illustrator::FlattenShapes(5, 0.001);
  }
  ProofStyle style;
  style.caption = caption;
  style.decimal = decimal;
  if (png) proof.png = DrawProof(illustrator::ShapeData, style, ProofFormat::Png, proof.why);
  // A failed PNG skips the SVG, so why keeps the first reason.
  if (svg && proof.why.empty()) proof.svg = DrawProof(illustrator::ShapeData, style, ProofFormat::Svg, proof.why);
  return proof;
}

std::string DataUri(const std::string& png) {
  static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "data:image/png;base64,";
  out.reserve(out.size() + (png.size() + 2) / 3 * 4);
  for (size_t i = 0; i < png.size(); i += 3) {
    // Read as unsigned, because a negative char would spread its sign over the upper bits of n.
    const unsigned a = static_cast<unsigned char>(png[i]);
    const unsigned b = i + 1 < png.size() ? static_cast<unsigned char>(png[i + 1]) : 0;
    const unsigned c = i + 2 < png.size() ? static_cast<unsigned char>(png[i + 2]) : 0;
    const unsigned n = (a << 16) | (b << 8) | c;
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    // Missing bytes count as 0 in n and their places are filled with '='. The single byte "M"
    // gives "TQ==".
    out += i + 1 < png.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < png.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

}  // namespace cli
