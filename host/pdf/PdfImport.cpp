// PDF pages as the simulated editor's documents, read through MuPDF.
//
// MuPDF interprets the page's content stream and hands every drawing operation to a device of
// ours, which builds the items:
// - a filled and/or stroked path is a path (one sub-path) or a compound path (several), with its
//   transform applied, its colour, fill rule and stroke width; "fill and stroke" is one item;
// - a form XObject is a group (transparency groups are form XObjects too); an empty one is dropped;
// - optional content met outside any group puts what it draws on a layer of that name;
// - a text object (BT ... ET) is one text item, whatever it shows; an image is one raster item;
// - a clip path is no item, except where a pattern or a shading paints through it: that is how
//   a path filled with a gradient or a pattern is written, and it becomes the path, painted grey
//   50 (the model has no gradients, as the SVG reader does for them);
// - what a soft mask or a pattern cell draws is no item.
// MuPDF reports failures by longjmp: the code between fz_try and fz_catch and the callbacks keep
// no object with a destructor on their frames; everything lives in the Load object.
#include "PdfImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include "Outline.h"

namespace host::pdf {

namespace {

using geom::Outline;
using geom::Segment;

// ---------------------------------------------------------------------------------------------
// MuPDF's memory, held to kMaxLibraryMemory: each block carries its size in front of it.

struct Heap {
  size_t used = 0;
  size_t cap = kMaxLibraryMemory;
};
constexpr size_t kHeader = 16;

void* HeapMalloc(void* user, size_t n) {
  auto* h = static_cast<Heap*>(user);
  if (n > h->cap - std::min(h->cap, h->used) || n > SIZE_MAX - kHeader) return nullptr;
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!p) return nullptr;
  std::memcpy(p, &n, sizeof n);
  h->used += n;
  return p + kHeader;
}

void HeapFree(void* user, void* q) {
  if (!q) return;
  auto* h = static_cast<Heap*>(user);
  auto* p = static_cast<unsigned char*>(q) - kHeader;
  size_t n;
  std::memcpy(&n, p, sizeof n);
  h->used -= n;
  std::free(p);
}

void* HeapRealloc(void* user, void* q, size_t n) {
  if (!q) return HeapMalloc(user, n);
  if (n == 0) {
    HeapFree(user, q);
    return nullptr;
  }
  auto* h = static_cast<Heap*>(user);
  auto* p = static_cast<unsigned char*>(q) - kHeader;
  size_t old;
  std::memcpy(&old, p, sizeof old);
  if (n > old && (n - old > h->cap - std::min(h->cap, h->used) || n > SIZE_MAX - kHeader)) return nullptr;
  auto* r = static_cast<unsigned char*>(std::realloc(p, n + kHeader));
  if (!r) return nullptr;
  std::memcpy(r, &n, sizeof n);
  h->used = h->used - old + n;
  return r + kHeader;
}

void Quiet(void*, const char*) {}

// ---------------------------------------------------------------------------------------------

Matrix ToMatrix(fz_matrix m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

// The colour as the editor keeps it: device RGB, CMYK and grey as they are, anything else
// (Lab, indexed, separations, DeviceN) converted to RGB.
Color ToColor(fz_context* ctx, fz_colorspace* cs, const float* v, fz_color_params params) {
  if (!cs || !v) return Color::Gray(100);
  switch (fz_colorspace_type(ctx, cs)) {
    case FZ_COLORSPACE_GRAY: return Color::Gray((1 - v[0]) * 100);
    case FZ_COLORSPACE_RGB: return Color::Rgb(v[0] * 255, v[1] * 255, v[2] * 255);
    case FZ_COLORSPACE_BGR: return Color::Rgb(v[2] * 255, v[1] * 255, v[0] * 255);
    case FZ_COLORSPACE_CMYK: return Color::Cmyk(v[0] * 100, v[1] * 100, v[2] * 100, v[3] * 100);
    default: {
      float rgb[3] = {0, 0, 0};
      fz_convert_color(ctx, cs, v, fz_device_rgb(ctx), rgb, nullptr, params);
      return Color::Rgb(rgb[0] * 255, rgb[1] * 255, rgb[2] * 255);
    }
  }
}

struct Box {
  double l = HUGE_VAL, b = HUGE_VAL, r = -HUGE_VAL, t = -HUGE_VAL;
  bool Empty() const { return !(l <= r && b <= t); }
  void Add(double x, double y) {
    l = std::min(l, x), r = std::max(r, x), b = std::min(b, y), t = std::max(t, y);
  }
};

// One load of one page; the device and the processor hooks reach it through `current`.
struct Load {
  fz_context* ctx = nullptr;
  pdf_document* doc = nullptr;
  std::string error;  // set by our own code before it throws into MuPDF
  std::unique_ptr<Document> out;
  Matrix page;        // PDF user space to the artboard's
  // the containers open (groups of forms), innermost last; empty: the layer itself
  std::vector<ItemPtr> open;
  std::vector<int> formOpened;  // per form being drawn: whether it opened a group
  std::vector<int> formNumbers;  // and its object number
  int layer = 0;                // the layer items go to outside any group
  std::vector<std::string> layerNames;  // optional content entered outside groups
  int ignoredLayers = 0;        // optional content entered inside a group
  int tileDepth = 0, maskDepth = 0;
  size_t points = 0, items = 0, contentBytes = 0;
  // the clip path last set, until it is popped or something else is drawn
  bool clipPending = false, clipStroke = false, clipEvenOdd = false;
  double clipStrokeWidth = 0;
  std::vector<std::vector<PathPoint>> clipPaths;
  std::vector<bool> clipClosed;
  // the last filled path, which a stroke of the same path right after it joins
  const fz_path* lastFill = nullptr;
  fz_matrix lastFillCtm{};
  ItemPtr lastFillItem;
  // the text object open (BT ... ET) and what it showed
  bool inText = false;
  Box textBox;
  bool textFilled = false;
  Color textColor;
  // the walk of the page tree
  struct Frame {
    pdf_obj* node;
    int next;
  };
  std::vector<Frame> pageStack;
  std::set<int> pageSeen;
  // buffers reused across paths
  std::vector<Outline> outlines;
  std::vector<std::vector<PathPoint>> pathPoints;
  std::vector<bool> pathClosed;
  // the run processor's own handlers, which our hooks call
  void (*doForm)(fz_context*, pdf_processor*, const char*, pdf_obj*, pdf_obj*) = nullptr;
  void (*beginText)(fz_context*, pdf_processor*) = nullptr;
  void (*endText)(fz_context*, pdf_processor*) = nullptr;
};

thread_local Load* current = nullptr;

// Runs f, which may throw; a failure is kept as the load's error and reported to MuPDF as its
// own, after f's frame is gone.
template <class F>
void Guarded(fz_context* ctx, F&& f) {
  bool failed = false;
  try {
    f();
  } catch (const std::bad_alloc&) {
    current->error = "too large to load";
    failed = true;
  } catch (const std::exception& e) {
    current->error = e.what();
    failed = true;
  }
  if (failed) fz_throw(ctx, FZ_ERROR_GENERIC, "stopped");
}

// Whether drawing now makes items: not inside a soft mask or a pattern cell.
bool Drawing(const Load& s) { return s.tileDepth == 0 && s.maskDepth == 0; }

void Spend(Load& s, size_t points) {
  s.points += points;
  if (s.points > kMaxPathPoints)
    throw std::runtime_error("too much drawing: more than " + std::to_string(kMaxPathPoints) + " path points");
  if (++s.items > kMaxItems)
    throw std::runtime_error("too much drawing: more than " + std::to_string(kMaxItems) + " items");
}

void Place(Load& s, const ItemPtr& item) {
  if (!s.open.empty()) {
    item->parent = s.open.back().get();
    s.open.back()->children.push_back(item);
  } else {
    s.out->layers[static_cast<size_t>(s.layer)].items.push_back(item);
  }
}

// The layer of that name, made when the page has none yet.
int LayerNamed(Load& s, const std::string& name) {
  auto& layers = s.out->layers;
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name && i > 0) return static_cast<int>(i);
  layers.push_back(Layer{name, {}});
  return static_cast<int>(layers.size() - 1);
}

// fz_path's segments as outlines of cubics.
struct PathWalk {
  std::vector<Outline>* out;
  double cx = 0, cy = 0, sx = 0, sy = 0;
  bool open = false;

  // A segment after a close starts a new outline at the closed one's start.
  Outline& Current() {
    if (!open) {
      out->push_back({sx, sy, {}, false});
      open = true;
    }
    return out->back();
  }
  void Add(double x1, double y1, double x2, double y2, double x, double y) {
    Current().segments.push_back({x1, y1, x2, y2, x, y});
    cx = x, cy = y;
  }
};

void WalkMove(fz_context*, void* arg, float x, float y) {
  auto* w = static_cast<PathWalk*>(arg);
  w->out->push_back({x, y, {}, false});
  w->sx = w->cx = x, w->sy = w->cy = y;
  w->open = true;
}
void WalkLine(fz_context*, void* arg, float x, float y) {
  auto* w = static_cast<PathWalk*>(arg);
  w->Add(w->cx, w->cy, x, y, x, y);  // a straight segment keeps its control points on its ends
}
void WalkCurve(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
  static_cast<PathWalk*>(arg)->Add(x1, y1, x2, y2, x3, y3);
}
void WalkQuad(fz_context*, void* arg, float qx, float qy, float x, float y) {
  auto* w = static_cast<PathWalk*>(arg);
  const double x0 = w->cx, y0 = w->cy;
  w->Add(x0 + 2.0 / 3.0 * (qx - x0), y0 + 2.0 / 3.0 * (qy - y0), x + 2.0 / 3.0 * (qx - x), y + 2.0 / 3.0 * (qy - y), x,
         y);
}
void WalkCurveV(fz_context*, void* arg, float x2, float y2, float x3, float y3) {
  auto* w = static_cast<PathWalk*>(arg);
  w->Add(w->cx, w->cy, x2, y2, x3, y3);
}
void WalkCurveY(fz_context*, void* arg, float x1, float y1, float x3, float y3) {
  static_cast<PathWalk*>(arg)->Add(x1, y1, x3, y3, x3, y3);
}
void WalkClose(fz_context*, void* arg) {
  auto* w = static_cast<PathWalk*>(arg);
  if (w->open && !w->out->empty()) w->out->back().closed = true;
  w->open = false;
  w->cx = w->sx, w->cy = w->sy;
}
void WalkRect(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2) {
  WalkMove(ctx, arg, x1, y1);
  WalkLine(ctx, arg, x2, y1);
  WalkLine(ctx, arg, x2, y2);
  WalkLine(ctx, arg, x1, y2);
  WalkClose(ctx, arg);
}

const fz_path_walker kWalker = {WalkMove, WalkLine, WalkCurve, WalkClose, WalkQuad, WalkCurveV, WalkCurveY, WalkRect};

// The path's sub-paths in artboard space, in pathPoints; false when it has none to draw.
bool PathToPoints(Load& s, const fz_path* path, fz_matrix ctm, std::vector<std::vector<PathPoint>>& pts,
                  std::vector<bool>& closed) {
  s.outlines.clear();
  PathWalk walk{&s.outlines};
  fz_walk_path(s.ctx, path, &kWalker, &walk);
  const Matrix m = s.page * ToMatrix(ctm);
  pts.clear();
  closed.clear();
  for (const Outline& o : s.outlines) {
    if (o.segments.empty()) continue;  // a lone move draws nothing
    std::vector<PathPoint> p;
    if (!geom::OutlinePoints(o, m, p)) continue;  // a coordinate out of range
    pts.push_back(std::move(p));
    closed.push_back(o.closed);
  }
  return !pts.empty();
}

double StrokeScale(const Matrix& m) {
  const double k = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  return std::isfinite(k) ? k : 1;
}

// A path or a compound path of the sub-paths, painted.
ItemPtr MakePath(Load& s, std::vector<std::vector<PathPoint>>& pts, const std::vector<bool>& closed,
                 const PathPaint& paint, bool evenodd) {
  size_t n = 0;
  for (const auto& p : pts) n += p.size();
  Spend(s, n);
  std::vector<ItemPtr> paths;
  for (size_t i = 0; i < pts.size(); ++i) {
    auto p = Item::Path(std::move(pts[i]), closed[i]);
    SetPaint(*p, paint);
    p->evenodd = evenodd;
    paths.push_back(std::move(p));
  }
  if (paths.size() == 1) return paths[0];
  auto c = Item::Container(kCompoundPath, std::move(paths));
  SetPaint(*c, paint);
  c->evenodd = evenodd;
  for (auto& ch : c->children) ch->evenodd = evenodd;
  return c;
}

// Anything drawn ends the chance of a pattern through the last clip, and of a stroke joining
// the last fill.
void Drawn(Load& s) {
  s.clipPending = false;
  s.lastFill = nullptr;
  s.lastFillItem.reset();
}

// The clip path set last is a path painted through by a pattern or a shading.
void PaintedClip(Load& s) {
  if (!s.clipPending) return;
  PathPaint paint;
  paint.filled = !s.clipStroke;
  paint.fill = Color::Gray(50);
  paint.stroked = s.clipStroke;
  paint.stroke = Color::Gray(50);
  paint.strokeWidth = s.clipStrokeWidth;
  Place(s, MakePath(s, s.clipPaths, s.clipClosed, paint, s.clipEvenOdd));
  Drawn(s);
}

// A not-a-curve item over the box, in artboard space.
void PlaceOther(Load& s, int type, const Box& box, bool filled, const Color& fill) {
  if (box.Empty() || !std::isfinite(box.l) || !std::isfinite(box.r) || !std::isfinite(box.b) ||
      !std::isfinite(box.t))
    return;
  Spend(s, 1);
  auto o = Item::Other(type, box.l, box.t, box.r - box.l, box.t - box.b);
  o->filled = filled;
  o->fill = fill;
  o->stroked = false;
  Place(s, o);
}

Box PageBox(const Load& s, fz_rect r) {
  Box b;
  if (fz_is_empty_rect(r) || fz_is_infinite_rect(r)) return b;
  for (auto [x, y] : {std::pair{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}}) {
    const Matrix& m = s.page;
    b.Add(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f);
  }
  return b;
}

// ---------------------------------------------------------------------------------------------
// The device

void DevFillPath(fz_context* ctx, fz_device*, const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs,
                 const float* color, float, fz_color_params params) {
  Load& s = *current;
  if (!Drawing(s)) return;
  Guarded(ctx, [&] {
    Drawn(s);
    if (!PathToPoints(s, path, ctm, s.pathPoints, s.pathClosed)) return;
    PathPaint paint;
    paint.filled = true;
    paint.fill = ToColor(ctx, cs, color, params);
    paint.stroked = false;
    paint.strokeWidth = 1;
    auto item = MakePath(s, s.pathPoints, s.pathClosed, paint, evenOdd != 0);
    Place(s, item);
    s.lastFill = path;
    s.lastFillCtm = ctm;
    s.lastFillItem = item;
  });
}

void DevStrokePath(fz_context* ctx, fz_device*, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                   fz_colorspace* cs, const float* color, float, fz_color_params params) {
  Load& s = *current;
  if (!Drawing(s)) return;
  Guarded(ctx, [&] {
    const double width = (stroke ? stroke->linewidth : 1) * StrokeScale(s.page * ToMatrix(ctm));
    const Color c = ToColor(ctx, cs, color, params);
    // "Fill and stroke" draws the same path twice: it is one item, filled and stroked.
    if (s.lastFill == path && std::memcmp(&s.lastFillCtm, &ctm, sizeof ctm) == 0 && s.lastFillItem) {
      PathPaint paint = PaintOf(*s.lastFillItem);
      paint.stroked = true;
      paint.stroke = c;
      paint.strokeWidth = width;
      SetPaint(*s.lastFillItem, paint);
      for (auto& ch : s.lastFillItem->children) SetPaint(*ch, paint);
      Drawn(s);
      return;
    }
    Drawn(s);
    if (!PathToPoints(s, path, ctm, s.pathPoints, s.pathClosed)) return;
    PathPaint paint;
    paint.filled = false;
    paint.stroked = true;
    paint.stroke = c;
    paint.strokeWidth = width;
    Place(s, MakePath(s, s.pathPoints, s.pathClosed, paint, false));
  });
}

void DevClipPath(fz_context* ctx, fz_device*, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect) {
  Load& s = *current;
  if (!Drawing(s)) return;
  Guarded(ctx, [&] {
    Drawn(s);
    s.clipPending = PathToPoints(s, path, ctm, s.clipPaths, s.clipClosed);
    s.clipStroke = false;
    s.clipEvenOdd = evenOdd != 0;
  });
}

void DevClipStrokePath(fz_context* ctx, fz_device*, const fz_path* path, const fz_stroke_state* stroke,
                       fz_matrix ctm, fz_rect) {
  Load& s = *current;
  if (!Drawing(s)) return;
  Guarded(ctx, [&] {
    Drawn(s);
    s.clipPending = PathToPoints(s, path, ctm, s.clipPaths, s.clipClosed);
    s.clipStroke = true;
    s.clipEvenOdd = false;
    s.clipStrokeWidth = (stroke ? stroke->linewidth : 1) * StrokeScale(s.page * ToMatrix(ctm));
  });
}

// Text: what a text object shows is gathered until its end.
void Shown(fz_context* ctx, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
           const float* color, fz_color_params params, bool filled) {
  Load& s = *current;
  if (!Drawing(s)) return;
  const fz_rect r = fz_bound_text(ctx, text, stroke, ctm);
  Guarded(ctx, [&] {
    Drawn(s);
    const Box b = PageBox(s, r);
    if (!s.inText) {  // text outside a text object: one item of its own
      PlaceOther(s, kText, b, filled, filled ? ToColor(ctx, cs, color, params) : Color{});
      return;
    }
    if (!b.Empty()) s.textBox.Add(b.l, b.b), s.textBox.Add(b.r, b.t);
    if (filled && !s.textFilled) {
      s.textFilled = true;
      s.textColor = ToColor(ctx, cs, color, params);
    }
  });
}

void DevFillText(fz_context* ctx, fz_device*, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
                 const float* color, float, fz_color_params params) {
  Shown(ctx, text, nullptr, ctm, cs, color, params, true);
}
void DevStrokeText(fz_context* ctx, fz_device*, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                   fz_colorspace* cs, const float* color, float, fz_color_params params) {
  Shown(ctx, text, stroke, ctm, cs, color, params, false);
}
void DevClipText(fz_context* ctx, fz_device*, const fz_text* text, fz_matrix ctm, fz_rect) {
  Shown(ctx, text, nullptr, ctm, nullptr, nullptr, fz_default_color_params, false);
}
void DevClipStrokeText(fz_context* ctx, fz_device*, const fz_text* text, const fz_stroke_state* stroke,
                       fz_matrix ctm, fz_rect) {
  Shown(ctx, text, stroke, ctm, nullptr, nullptr, fz_default_color_params, false);
}
void DevIgnoreText(fz_context* ctx, fz_device*, const fz_text* text, fz_matrix ctm) {
  Shown(ctx, text, nullptr, ctm, nullptr, nullptr, fz_default_color_params, false);
}

void Image(fz_context* ctx, fz_matrix ctm) {
  Load& s = *current;
  if (!Drawing(s)) return;
  Guarded(ctx, [&] {
    Drawn(s);
    PlaceOther(s, kRaster, PageBox(s, fz_transform_rect(fz_unit_rect, ctm)), false, Color{});
  });
}
void DevFillImage(fz_context* ctx, fz_device*, fz_image*, fz_matrix ctm, float, fz_color_params) { Image(ctx, ctm); }
void DevFillImageMask(fz_context* ctx, fz_device*, fz_image*, fz_matrix ctm, fz_colorspace*, const float*, float,
                      fz_color_params) {
  Image(ctx, ctm);
}

void DevFillShade(fz_context* ctx, fz_device*, fz_shade*, fz_matrix, float, fz_color_params) {
  Load& s = *current;
  if (!Drawing(s)) return;
  Guarded(ctx, [&] { PaintedClip(s); });
}

void DevPopClip(fz_context*, fz_device*) {
  Load& s = *current;
  if (!Drawing(s)) return;
  s.clipPending = false;
}

void DevBeginMask(fz_context*, fz_device*, fz_rect, int, fz_colorspace*, const float*, fz_color_params) {
  ++current->maskDepth;
}
void DevEndMask(fz_context*, fz_device*) {
  if (current->maskDepth > 0) --current->maskDepth;
}

int DevBeginTile(fz_context* ctx, fz_device*, fz_rect, fz_rect, float, float, fz_matrix, int) {
  Load& s = *current;
  if (Drawing(s)) Guarded(ctx, [&] { PaintedClip(s); });
  ++s.tileDepth;
  return 1;  // the cell's content makes no items: MuPDF need not draw it
}
void DevEndTile(fz_context*, fz_device*) {
  if (current->tileDepth > 0) --current->tileDepth;
}

void DevBeginLayer(fz_context* ctx, fz_device*, const char* name) {
  Load& s = *current;
  Guarded(ctx, [&] {
    if (!s.open.empty() || !Drawing(s)) {
      ++s.ignoredLayers;
      return;
    }
    s.layerNames.push_back(name ? name : "");
    s.layer = LayerNamed(s, s.layerNames.back());
  });
}
void DevEndLayer(fz_context* ctx, fz_device*) {
  Load& s = *current;
  Guarded(ctx, [&] {
    if (s.ignoredLayers > 0) {
      --s.ignoredLayers;
      return;
    }
    if (s.layerNames.empty()) return;
    s.layerNames.pop_back();
    s.layer = s.layerNames.empty() ? 0 : LayerNamed(s, s.layerNames.back());
  });
}

struct Device {
  fz_device super;
};

fz_device* NewDevice(fz_context* ctx) {
  auto* d = fz_new_derived_device(ctx, Device);
  d->super.fill_path = DevFillPath;
  d->super.stroke_path = DevStrokePath;
  d->super.clip_path = DevClipPath;
  d->super.clip_stroke_path = DevClipStrokePath;
  d->super.fill_text = DevFillText;
  d->super.stroke_text = DevStrokeText;
  d->super.clip_text = DevClipText;
  d->super.clip_stroke_text = DevClipStrokeText;
  d->super.ignore_text = DevIgnoreText;
  d->super.fill_shade = DevFillShade;
  d->super.fill_image = DevFillImage;
  d->super.fill_image_mask = DevFillImageMask;
  d->super.pop_clip = DevPopClip;
  d->super.begin_mask = DevBeginMask;
  d->super.end_mask = DevEndMask;
  d->super.begin_tile = DevBeginTile;
  d->super.end_tile = DevEndTile;
  d->super.begin_layer = DevBeginLayer;
  d->super.end_layer = DevEndLayer;
  return &d->super;
}

// ---------------------------------------------------------------------------------------------
// Content budget and the processor hooks

thread_local unsigned char readBuffer[1 << 16];

// Decodes the stream once to count its bytes against the budget; throws past it.
void CountContent(Load& s, fz_stream* stm) {
  fz_context* ctx = s.ctx;
  fz_try(ctx) {
    for (;;) {
      const size_t got = fz_read(ctx, stm, readBuffer, sizeof readBuffer);
      if (got == 0) break;
      s.contentBytes += got;
      if (s.contentBytes > kMaxContentBytes) {
        s.error = "too much content: more than " + std::to_string(kMaxContentBytes >> 20) + " MiB to interpret";
        fz_throw(ctx, FZ_ERROR_GENERIC, "stopped");
      }
    }
  }
  fz_always(ctx) { fz_drop_stream(ctx, stm); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void HookDoForm(fz_context* ctx, pdf_processor* proc, const char* name, pdf_obj* form, pdf_obj* res) {
  Load& s = *current;
  if (static_cast<int>(s.formOpened.size()) >= kMaxFormDepth) {
    s.error = "forms nested more than " + std::to_string(kMaxFormDepth) + " deep";
    fz_throw(ctx, FZ_ERROR_GENERIC, "stopped");
  }
  const int num = pdf_to_num(ctx, form);
  if (num > 0 && std::find(s.formNumbers.begin(), s.formNumbers.end(), num) != s.formNumbers.end()) {
    s.error = std::string("the form ") + (name ? name : "") + " draws itself";
    fz_throw(ctx, FZ_ERROR_GENERIC, "stopped");
  }
  CountContent(s, pdf_open_stream(ctx, form));
  const bool group = Drawing(s);
  Guarded(ctx, [&] {
    Drawn(s);
    s.formNumbers.push_back(num);
    s.formOpened.push_back(group);
    if (group) s.open.push_back(Item::Container(kGroup, {}));
  });
  s.doForm(ctx, proc, name, form, res);
  Guarded(ctx, [&] {
    Drawn(s);
    const bool opened = s.formOpened.back();
    s.formOpened.pop_back();
    s.formNumbers.pop_back();
    if (!opened) return;
    ItemPtr g = std::move(s.open.back());
    s.open.pop_back();
    if (!g->children.empty()) Place(s, g);
  });
}

void HookBeginText(fz_context* ctx, pdf_processor* proc) {
  Load& s = *current;
  s.beginText(ctx, proc);
  s.inText = true;
  s.textBox = Box{};
  s.textFilled = false;
}

void HookEndText(fz_context* ctx, pdf_processor* proc) {
  Load& s = *current;
  s.endText(ctx, proc);  // shows the text it still holds
  const bool had = s.inText;
  s.inText = false;
  if (had && Drawing(s)) Guarded(ctx, [&] { PlaceOther(s, kText, s.textBox, s.textFilled, s.textColor); });
}

// ---------------------------------------------------------------------------------------------
// Pages

// The page objects in order, walking the page tree as it is (not trusting its counts), each
// node once, so that a page count of a million costs what the file really holds.
void ListPages(Load& s, std::vector<pdf_obj*>& pages) {
  fz_context* ctx = s.ctx;
  pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, s.doc), "Root/Pages");
  if (!pdf_is_dict(ctx, root)) return;
  auto& stack = s.pageStack;
  auto& seen = s.pageSeen;
  auto visit = [&](pdf_obj* node) {
    const int num = pdf_to_num(ctx, node);
    if (num > 0 && !seen.insert(num).second) return;  // a node met again: a cycle or a shared kid
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    if (pdf_is_array(ctx, kids) && !pdf_name_eq(ctx, pdf_dict_get(ctx, node, PDF_NAME(Type)), PDF_NAME(Page)))
      stack.push_back({node, 0});
    else if (pdf_is_dict(ctx, node))
      pages.push_back(node);
  };
  visit(root);
  while (!stack.empty()) {
    auto& f = stack.back();
    pdf_obj* kids = pdf_dict_get(ctx, f.node, PDF_NAME(Kids));
    if (f.next >= pdf_array_len(ctx, kids)) {
      stack.pop_back();
      continue;
    }
    pdf_obj* kid = pdf_array_get(ctx, kids, f.next++);
    visit(kid);
  }
}

// The map from PDF user space to the artboard: the crop box as displayed, rotated by /Rotate,
// its lower left corner at 0, 0, y up. Sets the width and height of the artboard.
Matrix PageMatrix(fz_context* ctx, pdf_obj* page, double& w, double& h) {
  fz_rect media = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox)));
  if (fz_is_empty_rect(media)) media = fz_make_rect(0, 0, 612, 792);
  fz_rect crop = media;
  pdf_obj* cropObj = pdf_dict_get_inheritable(ctx, page, PDF_NAME(CropBox));
  if (pdf_is_array(ctx, cropObj)) {
    crop = fz_intersect_rect(pdf_to_rect(ctx, cropObj), media);
    if (fz_is_empty_rect(crop)) crop = media;
  }
  int rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate)));
  rotate = ((rotate % 360) + 360) % 360;
  rotate = rotate / 90 * 90;
  const double x0 = crop.x0, y0 = crop.y0, x1 = crop.x1, y1 = crop.y1;
  w = x1 - x0, h = y1 - y0;
  switch (rotate) {
    case 90: std::swap(w, h); return {0, -1, 1, 0, -y0, x1};
    case 180: return {-1, 0, 0, -1, x1, y1};
    case 270: std::swap(w, h); return {0, 1, -1, 0, y1, -x0};
    default: return {1, 0, 0, 1, -x0, -y0};
  }
}

// Makes every optional content group visible, so that hidden layers load as well.
void ShowAllLayers(fz_context* ctx, pdf_document* doc) {
  const int n = pdf_count_layers(ctx, doc);
  for (int i = 0; i < n; ++i) pdf_enable_layer(ctx, doc, i, 1);
}

// The steps in MuPDF: open, unlock, list the pages, and when `page` > 0 draw that one.
enum class Stage { Open, Password, Pages, Draw, Done };

struct Job {
  Load* s;
  FILE* file;
  int page;  // 1-based; 0: count only
  int count = -1;
  Stage stage = Stage::Open;
  std::vector<pdf_obj*> pages;
};

bool RunMupdf(Job& job, std::string& why) {
  Load& s = *job.s;
  fz_context* ctx = s.ctx;
  fz_stream* volatile stm = nullptr;
  fz_device* volatile dev = nullptr;
  pdf_processor* volatile proc = nullptr;
  volatile bool ok = false;
  fz_try(ctx) {
    stm = fz_open_file_ptr_no_close(ctx, job.file);
    s.doc = pdf_open_document_with_stream(ctx, stm);
    job.stage = Stage::Password;
    if (pdf_needs_password(ctx, s.doc) && !pdf_authenticate_password(ctx, s.doc, "")) {
      job.stage = Stage::Password;
      fz_throw(ctx, FZ_ERROR_GENERIC, "password");
    }
    job.stage = Stage::Pages;
    ListPages(s, job.pages);
    job.count = static_cast<int>(job.pages.size());
    if (job.page > 0 && job.page <= job.count) {
      job.stage = Stage::Draw;
      pdf_obj* page = job.pages[static_cast<size_t>(job.page - 1)];
      double w = 0, h = 0;
      s.page = PageMatrix(ctx, page, w, h);
      s.out->artboards = {{0, h, w, 0}};
      ShowAllLayers(ctx, s.doc);
      pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
      CountContent(s, pdf_open_contents_stream(ctx, s.doc, contents));
      dev = NewDevice(ctx);
      proc = pdf_new_run_processor(ctx, dev, fz_identity, "View", nullptr, nullptr, nullptr);
      s.doForm = proc->op_Do_form;
      s.beginText = proc->op_BT;
      s.endText = proc->op_ET;
      proc->op_Do_form = HookDoForm;
      proc->op_BT = HookBeginText;
      proc->op_ET = HookEndText;
      pdf_obj* resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
      pdf_process_contents(ctx, proc, s.doc, resources, contents, nullptr);
      pdf_close_processor(ctx, proc);
      fz_close_device(ctx, dev);
    }
    job.stage = Stage::Done;
    ok = true;
  }
  fz_always(ctx) {
    pdf_drop_processor(ctx, proc);
    fz_drop_device(ctx, dev);
    pdf_drop_document(ctx, s.doc);
    s.doc = nullptr;
    fz_drop_stream(ctx, stm);
  }
  fz_catch(ctx) {
    why = fz_caught_message(ctx);
  }
  return ok;
}

// Opens the file for reading: a regular file only (a device or a FIFO would be read without end
// or block forever), opened without blocking so that a FIFO is refused at once.
FILE* OpenRegular(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return nullptr;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + ": cannot be read (not a regular file)";
    return nullptr;
  }
  FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
  }
  return f;
}

// Runs the job; false with the file's reason.
bool Run(const std::string& path, Job& job, std::string& error) {
  FILE* f = OpenRegular(path, error);
  if (!f) return false;
  Heap heap;
  fz_alloc_context alloc{&heap, HeapMalloc, HeapRealloc, HeapFree};
  fz_context* ctx = fz_new_context(&alloc, nullptr, 64 << 20);
  if (!ctx) {
    std::fclose(f);
    error = path + ": cannot be loaded (out of memory)";
    return false;
  }
  fz_set_warning_callback(ctx, Quiet, nullptr);
  fz_set_error_callback(ctx, Quiet, nullptr);
  Load& s = *job.s;
  s.ctx = ctx;
  job.file = f;
  Load* before = current;
  current = &s;
  std::string why;
  const bool ok = RunMupdf(job, why);
  current = before;
  fz_drop_context(ctx);
  s.ctx = nullptr;
  std::fclose(f);
  if (ok) {
    if (job.count == 0) {
      error = path + ": a PDF without pages";
      return false;
    }
    if (job.page > job.count) {
      error = path + ": has no page " + std::to_string(job.page) + " (it has " + std::to_string(job.count) +
              (job.count == 1 ? " page)" : " pages)");
      return false;
    }
    return true;
  }
  switch (job.stage) {
    case Stage::Open: error = path + ": a damaged PDF that cannot be repaired (" + why + ")"; break;
    case Stage::Password: error = path + ": an encrypted PDF that needs a password"; break;
    case Stage::Pages: error = path + ": a damaged PDF whose pages cannot be found (" + why + ")"; break;
    default:
      if (!s.error.empty())
        error = path + ": page " + std::to_string(job.page) + " not loaded: " + s.error;
      else
        error = path + ": page " + std::to_string(job.page) + " is damaged beyond repair (" + why + ")";
  }
  return false;
}

}  // namespace

bool LooksLikePdf(std::string_view head) { return head.substr(0, 1024).find("%PDF-") != std::string_view::npos; }

int CountPdfPages(const std::string& path, std::string& error) {
  try {
    Load s;
    Job job{&s, nullptr, 0, -1, Stage::Open, {}};
    if (!Run(path, job, error)) return -1;
    error.clear();
    return job.count;
  } catch (const std::bad_alloc&) {
    error = path + ": too large to load";
  }
  return -1;
}

std::unique_ptr<Document> LoadPdf(const std::string& path, int page, std::string& error, int* pages) {
  try {
    if (page < 1) {
      error = path + ": pages are numbered from 1";
      return nullptr;
    }
    Load s;
    s.out = std::make_unique<Document>();
    Job job{&s, nullptr, page, -1, Stage::Open, {}};
    const bool ok = Run(path, job, error);
    if (pages) *pages = job.count;
    if (!ok) return nullptr;
    auto& layers = s.out->layers;
    // The default layer goes when the page's drawing is all on its own layers.
    if (layers.size() > 1 && layers[0].items.empty()) layers.erase(layers.begin());
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    s.out->fullName = ec ? path : full.lexically_normal().string();
    error.clear();
    return std::move(s.out);
  } catch (const std::bad_alloc&) {
    error = path + ": too large to load";
  } catch (const std::exception& e) {
    error = path + ": cannot be loaded (" + e.what() + ")";
  }
  return nullptr;
}

}  // namespace host::pdf
