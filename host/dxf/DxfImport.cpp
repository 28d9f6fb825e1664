// DXF drawings as the simulated editor's documents, read through dxflib.
//
// dxflib hands over the entities one by one; they are kept as outlines in drawing units (model
// space, and per block), then instanced into items: an INSERT is a group of every copy of its
// block. Choices a reader of the result should know:
// - Entities in an object coordinate system whose extrusion points down (mirrored ones) are
//   mirrored in x; other 3D extrusions are drawn as if seen from above.
// - A rational spline's weights are not read (the editor has no rational curves); a spline of
//   degree above 3 becomes one cubic per span with the span's ends and end tangents; a spline
//   given by fit points alone becomes the polyline through them.
// - Colours: an entity's own colour number, its layer's (BYLAYER) or its insert's (BYBLOCK); the
//   seven basic colour numbers as their colours, any other black (7, white on black, is black on
//   paper); every curve is stroked and not filled, as a drawing's lines are.
// - HATCH, SOLID, POINT, dimensions and leaders are not read.
#include "DxfImport.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <stdexcept>

#include "DocumentFile.h"
#include "Outline.h"

namespace host::dxf {

namespace {

using geom::Outline;
using geom::Segment;

constexpr double kPi = std::numbers::pi;

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Millimetres per drawing unit, by $INSUNITS; unitless and unknown codes are millimetres.
double MillimetresPerUnit(int code) {
  static const double mm[] = {1,      25.4,   304.8, 1609344, 1,       10,      1000,
                              1e6,    25.4e-6, 0.0254, 914.4,  1e-7,    1e-6,    1e-3,
                              100,    1e4,     1e5,    1e12,   1.495978707e14, 9.4607304725808e18,
                              3.0856775814913673e19};
  return code >= 0 && code < static_cast<int>(std::size(mm)) ? mm[code] : 1;
}

Color AciColor(int aci) {
  switch (aci) {
    case 1: return Color::Rgb(255, 0, 0);
    case 2: return Color::Rgb(255, 255, 0);
    case 3: return Color::Rgb(0, 255, 0);
    case 4: return Color::Rgb(0, 255, 255);
    case 5: return Color::Rgb(0, 0, 255);
    case 6: return Color::Rgb(255, 0, 255);
    default: return Color::Rgb(0, 0, 0);
  }
}

bool Finite(double v) { return std::isfinite(v); }

struct Entity {
  enum Kind { Curve, Insert, Text } kind = Curve;
  std::string layer;
  int color = 256;
  Outline outline;  // Curve, in drawing units
  // Insert
  std::string block;
  double x = 0, y = 0, sx = 1, sy = 1, angle = 0, colSpacing = 0, rowSpacing = 0;
  int cols = 1, rows = 1;
  bool mirrored = false;
  // Text: the corners of its box
  double cx[4] = {}, cy[4] = {};
};

struct Block {
  double bx = 0, by = 0;
  std::vector<Entity> entities;
};

// ---------------------------------------------------------------------------------------------
// Splines

struct P2 {
  double x, y;
};

// Inserts knot u once (Boehm): the curve stays what it was.
void InsertKnot(int p, std::vector<double>& U, std::vector<P2>& P, double u) {
  const int n = static_cast<int>(P.size()) - 1;
  int k = p;
  while (k < n && U[static_cast<size_t>(k + 1)] <= u) ++k;
  std::vector<P2> Q(P.size() + 1);
  for (int j = 0; j <= n + 1; ++j) {
    if (j <= k - p) {
      Q[static_cast<size_t>(j)] = P[static_cast<size_t>(j)];
    } else if (j > k) {
      Q[static_cast<size_t>(j)] = P[static_cast<size_t>(j - 1)];
    } else {
      const double den = U[static_cast<size_t>(j + p)] - U[static_cast<size_t>(j)];
      const double a = den > 0 ? (u - U[static_cast<size_t>(j)]) / den : 0;
      const P2& A = P[static_cast<size_t>(j - 1)];
      const P2& B = P[static_cast<size_t>(j)];
      Q[static_cast<size_t>(j)] = {(1 - a) * A.x + a * B.x, (1 - a) * A.y + a * B.y};
    }
  }
  U.insert(U.begin() + k + 1, u);
  P.swap(Q);
}

// The B-spline of degree p as cubics: every knot of the domain raised to multiplicity p, so that
// each span's p + 1 control points are its Bézier points; quadratics raised exactly to cubics.
bool SplineOutline(int p, std::vector<double> U, std::vector<P2> P, bool closed, Outline& out) {
  const int n = static_cast<int>(P.size()) - 1;
  if (p < 1 || n < p) return false;
  if (static_cast<int>(U.size()) != n + p + 2 || !std::is_sorted(U.begin(), U.end())) {
    // A missing or broken knot vector: the clamped uniform one.
    U.clear();
    for (int i = 0; i <= n + p + 1; ++i) U.push_back(std::clamp(i - p, 0, n - p + 1));
  }
  const double a = U[static_cast<size_t>(p)], b = U[static_cast<size_t>(n + 1)];
  if (!(a < b)) return false;
  std::vector<double> values;
  for (double u : U)
    if (u >= a && u <= b && (values.empty() || u != values.back())) values.push_back(u);
  for (double v : values) {
    int mult = static_cast<int>(std::count(U.begin(), U.end(), v));
    for (; mult < p; ++mult) InsertKnot(p, U, P, v);
  }
  out = Outline{};
  bool started = false;
  const int m = static_cast<int>(P.size()) - 1;
  for (int i = p; i <= m; ++i) {
    if (!(U[static_cast<size_t>(i)] < U[static_cast<size_t>(i + 1)])) continue;
    if (U[static_cast<size_t>(i)] < a || U[static_cast<size_t>(i + 1)] > b) continue;
    const P2* q = &P[static_cast<size_t>(i - p)];
    if (!started) out.x0 = q[0].x, out.y0 = q[0].y, started = true;
    if (p == 1) {
      out.segments.push_back({q[0].x, q[0].y, q[1].x, q[1].y, q[1].x, q[1].y});
    } else if (p == 2) {
      out.segments.push_back({q[0].x + 2.0 / 3 * (q[1].x - q[0].x), q[0].y + 2.0 / 3 * (q[1].y - q[0].y),
                              q[2].x + 2.0 / 3 * (q[1].x - q[2].x), q[2].y + 2.0 / 3 * (q[1].y - q[2].y), q[2].x,
                              q[2].y});
    } else if (p == 3) {
      out.segments.push_back({q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y});
    } else {
      const double k = p / 3.0;
      out.segments.push_back({q[0].x + k * (q[1].x - q[0].x), q[0].y + k * (q[1].y - q[0].y),
                              q[p].x + k * (q[p - 1].x - q[p].x), q[p].y + k * (q[p - 1].y - q[p].y), q[p].x,
                              q[p].y});
    }
  }
  out.closed = closed;
  return !out.segments.empty();
}

// ---------------------------------------------------------------------------------------------
// What dxflib reads

class Reader : public DL_CreationAdapter {
 public:
  std::map<std::string, Block> blocks;
  std::vector<Entity> model;
  std::vector<std::string> layerOrder;
  std::map<std::string, int> layerColors;
  int insUnits = -1;
  size_t entities = 0;

  void Finish() {
    if (polyline_) FinishPolyline();
    if (spline_) FinishSpline();
  }

  void addLayer(const DL_LayerData& d) override {
    Finish();
    layerColors[d.name] = std::abs(getAttributes().getColor());  // negative: the layer is off
    if (std::find(layerOrder.begin(), layerOrder.end(), d.name) == layerOrder.end()) layerOrder.push_back(d.name);
  }
  void addBlock(const DL_BlockData& d) override {
    Finish();
    block_ = &blocks[d.name];
    *block_ = Block{};
    block_->bx = Finite(d.bpx) ? d.bpx : 0;
    block_->by = Finite(d.bpy) ? d.bpy : 0;
  }
  void endBlock() override {
    Finish();
    block_ = nullptr;
  }
  // (dxflib reports the end of a section in the middle of an old-style polyline, before its
  // vertices: a polyline pending then is not finished there.)
  void endSequence() override { Finish(); }

  void setVariableInt(const std::string& key, int value, int) override {
    if (key == "$INSUNITS") insUnits = value;
  }

  void addLine(const DL_LineData& d) override {
    Finish();
    Entity e = Start();
    e.outline = {d.x1, d.y1, {{d.x1, d.y1, d.x2, d.y2, d.x2, d.y2}}, false};
    Add(std::move(e));
  }
  void addArc(const DL_ArcData& d) override {
    Finish();
    double a1 = d.angle1, a2 = d.angle2;
    if (!Finite(a1) || !Finite(a2)) return;
    a1 = std::fmod(a1, 360), a2 = std::fmod(a2, 360);
    double sweep = a2 - a1;
    if (sweep <= 0) sweep += 360;
    Entity e = Start();
    Arc(e, d.cx, d.cy, d.radius, d.radius, 0, a1 * kPi / 180, sweep * kPi / 180, false);
    Mirror(e);
    Add(std::move(e));
  }
  void addCircle(const DL_CircleData& d) override {
    Finish();
    Entity e = Start();
    Arc(e, d.cx, d.cy, d.radius, d.radius, 0, 0, 2 * kPi, true);
    Mirror(e);
    Add(std::move(e));
  }
  void addEllipse(const DL_EllipseData& d) override {
    Finish();
    const double rx = std::hypot(d.mx, d.my), ry = rx * d.ratio, phi = std::atan2(d.my, d.mx);
    double t1 = d.angle1, t2 = d.angle2;
    if (!Finite(t1) || !Finite(t2)) return;
    double sweep = t2 - t1;
    while (sweep <= 0) sweep += 2 * kPi;
    const bool whole = std::fabs(sweep - 2 * kPi) < 1e-9 || sweep > 2 * kPi;
    Entity e = Start();
    Arc(e, d.cx, d.cy, rx, ry, phi, t1, whole ? 2 * kPi : sweep, whole);
    Add(std::move(e));
  }
  void addPolyline(const DL_PolylineData& d) override {
    Finish();
    polyline_ = true;
    polyEntity_ = Start();
    polyClosed_ = (d.flags & 1) != 0;
    vertices_.clear();
  }
  void addVertex(const DL_VertexData& d) override {
    if (!polyline_) return;
    vertices_.push_back({d.x, d.y, d.bulge});
  }
  void addSpline(const DL_SplineData& d) override {
    Finish();
    spline_ = true;
    splineEntity_ = Start();
    degree_ = static_cast<int>(std::min(d.degree, 32u));
    splineClosed_ = (d.flags & 1) != 0;
    knots_.clear(), control_.clear(), fit_.clear();
  }
  void addKnot(const DL_KnotData& d) override {
    if (spline_) knots_.push_back(d.k);
  }
  void addControlPoint(const DL_ControlPointData& d) override {
    if (spline_) control_.push_back({d.x, d.y});
  }
  void addFitPoint(const DL_FitPointData& d) override {
    if (spline_) fit_.push_back({d.x, d.y});
  }
  void addInsert(const DL_InsertData& d) override {
    Finish();
    Entity e = Start();
    e.kind = Entity::Insert;
    e.block = d.name;
    e.x = d.ipx, e.y = d.ipy;
    e.sx = d.sx == 0 ? 1 : d.sx, e.sy = d.sy == 0 ? 1 : d.sy;
    e.angle = d.angle;
    e.cols = std::max(1, d.cols), e.rows = std::max(1, d.rows);
    e.colSpacing = d.colSp, e.rowSpacing = d.rowSp;
    e.mirrored = MirroredOcs();
    Add(std::move(e));
  }
  void addText(const DL_TextData& d) override {
    Finish();
    TextBox(d.ipx, d.ipy, d.height, d.angle * kPi / 180, d.text.size());
  }
  void addMText(const DL_MTextData& d) override {
    Finish();
    const double w = d.width > 0 ? d.width / (0.5 * d.height) : static_cast<double>(d.text.size());
    TextBox(d.ipx, d.ipy - d.height, d.height, d.angle, static_cast<size_t>(std::max(1.0, std::min(w, 1e6))));
  }
  // Entities that are not read still end the polyline or spline before them.
  void addPoint(const DL_PointData&) override { Finish(); }
  void addHatch(const DL_HatchData&) override { Finish(); }
  void addSolid(const DL_SolidData&) override { Finish(); }
  void addTrace(const DL_TraceData&) override { Finish(); }
  void add3dFace(const DL_3dFaceData&) override { Finish(); }
  void addImage(const DL_ImageData&) override { Finish(); }
  void addXLine(const DL_XLineData&) override { Finish(); }
  void addRay(const DL_RayData&) override { Finish(); }
  void addLeader(const DL_LeaderData&) override { Finish(); }
  void addAttribute(const DL_AttributeData&) override { Finish(); }

 private:
  struct Vertex {
    double x, y, bulge;
  };

  Entity Start() {
    Entity e;
    e.layer = getAttributes().getLayer();
    e.color = getAttributes().getColor();
    return e;
  }
  void Add(Entity&& e) {
    if (++entities > kMaxPathPoints) throw Failure("more than " + std::to_string(kMaxPathPoints) + " entities");
    (block_ ? block_->entities : model).push_back(std::move(e));
  }
  // An object coordinate system seen from below mirrors x.
  bool MirroredOcs() {
    DL_Extrusion* ex = getExtrusion();
    return ex && ex->getDirection() && ex->getDirection()[2] < 0;
  }
  void Mirror(Entity& e) {
    if (!MirroredOcs()) return;
    Outline& o = e.outline;
    o.x0 = -o.x0;
    for (Segment& s : o.segments) s.x1 = -s.x1, s.x2 = -s.x2, s.x = -s.x;
  }
  static void Arc(Entity& e, double cx, double cy, double rx, double ry, double phi, double t1, double dt,
                  bool closed) {
    e.outline = Outline{};
    geom::EllipsePoint(cx, cy, rx, ry, phi, t1, e.outline.x0, e.outline.y0);
    geom::CentreArcToCubics(cx, cy, rx, ry, phi, t1, dt, e.outline.segments);
    e.outline.closed = closed;
  }
  void TextBox(double x, double y, double h, double angle, size_t chars) {
    if (!Finite(x) || !Finite(y) || !Finite(h) || !Finite(angle)) return;
    Entity e = Start();
    e.kind = Entity::Text;
    const double w = 0.5 * h * static_cast<double>(std::max<size_t>(chars, 1));
    const double c = std::cos(angle), s = std::sin(angle);
    const double px[4] = {0, w, w, 0}, py[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) e.cx[i] = x + c * px[i] - s * py[i], e.cy[i] = y + s * px[i] + c * py[i];
    Add(std::move(e));
  }
  void FinishPolyline() {
    polyline_ = false;
    if (vertices_.size() < 2) return;
    Outline& o = polyEntity_.outline;
    o = Outline{vertices_[0].x, vertices_[0].y, {}, polyClosed_};
    const size_t n = vertices_.size();
    for (size_t i = 0; i + 1 < n + (polyClosed_ ? 1 : 0); ++i) {
      const Vertex& a = vertices_[i];
      const Vertex& b = vertices_[(i + 1) % n];
      if (a.bulge != 0 && Finite(a.bulge) && (a.x != b.x || a.y != b.y)) {
        // The bulge is the tangent of a quarter of the arc's angle: positive turns left.
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        const double r = chord * (1 + a.bulge * a.bulge) / (4 * std::fabs(a.bulge));
        geom::ArcToCubics(a.x, a.y, r, r, 0, std::fabs(a.bulge) > 1, a.bulge > 0, b.x, b.y, o.segments);
      } else if (i + 1 < n || a.x != b.x || a.y != b.y) {
        o.segments.push_back({a.x, a.y, b.x, b.y, b.x, b.y});
      }
    }
    Mirror(polyEntity_);
    Add(std::move(polyEntity_));
  }
  void FinishSpline() {
    spline_ = false;
    Outline o;
    if (control_.size() > static_cast<size_t>(degree_) && degree_ >= 1) {
      if (!SplineOutline(degree_, knots_, control_, splineClosed_, o)) return;
    } else if (fit_.size() >= 2) {
      o = Outline{fit_[0].x, fit_[0].y, {}, splineClosed_};
      for (size_t i = 1; i < fit_.size(); ++i)
        o.segments.push_back({fit_[i - 1].x, fit_[i - 1].y, fit_[i].x, fit_[i].y, fit_[i].x, fit_[i].y});
    } else {
      return;
    }
    splineEntity_.outline = std::move(o);
    Add(std::move(splineEntity_));
  }

  Block* block_ = nullptr;
  bool polyline_ = false, polyClosed_ = false;
  Entity polyEntity_;
  std::vector<Vertex> vertices_;
  bool spline_ = false, splineClosed_ = false;
  int degree_ = 3;
  Entity splineEntity_;
  std::vector<double> knots_;
  std::vector<P2> control_, fit_;
};

// ---------------------------------------------------------------------------------------------
// Items

class Builder {
 public:
  Builder(const Reader& r, double k) : r_(r), k_(k) {}

  // The entity's colour number: its own, its layer's (BYLAYER, 256) or its block insert's
  // (BYBLOCK, 0), which in turn may be its layer's.
  int ColorOf(const Entity& e, int blockColor) const {
    if (e.color == 0) return blockColor;
    if (e.color != 256) return e.color;
    const auto found = r_.layerColors.find(e.layer);
    return found == r_.layerColors.end() ? 7 : found->second;
  }

  ItemPtr Make(const Entity& e, const Matrix& m, int depth, int blockColor = 7) {
    switch (e.kind) {
      case Entity::Curve: {
        std::vector<PathPoint> pts;
        if (e.outline.segments.empty() || !geom::OutlinePoints(e.outline, m, pts)) return nullptr;
        Spend(pts.size());
        auto p = Item::Path(std::move(pts), e.outline.closed);
        PathPaint paint;
        paint.filled = false;
        paint.stroked = true;
        paint.stroke = AciColor(ColorOf(e, blockColor));
        paint.strokeWidth = 1;
        SetPaint(*p, paint);
        return p;
      }
      case Entity::Text: {
        double l = HUGE_VAL, r = -HUGE_VAL, b = HUGE_VAL, t = -HUGE_VAL;
        for (int i = 0; i < 4; ++i) {
          const double x = m.a * e.cx[i] + m.c * e.cy[i] + m.e, y = m.b * e.cx[i] + m.d * e.cy[i] + m.f;
          l = std::min(l, x), r = std::max(r, x), b = std::min(b, y), t = std::max(t, y);
        }
        if (!Finite(l) || !Finite(r) || !Finite(b) || !Finite(t)) return nullptr;
        Spend(1);
        auto o = Item::Other(kText, l, t, r - l, t - b);
        o->filled = true;
        o->fill = AciColor(ColorOf(e, blockColor));
        o->stroked = false;
        return o;
      }
      case Entity::Insert: return Insert(e, m, depth, ColorOf(e, blockColor));
    }
    return nullptr;
  }

 private:
  void Spend(size_t points) {
    points_ += points;
    if (points_ > kMaxPathPoints)
      throw Failure("its blocks make more than " + std::to_string(kMaxPathPoints) + " path points");
  }

  ItemPtr Insert(const Entity& e, const Matrix& m, int depth, int color) {
    const auto found = r_.blocks.find(e.block);
    if (found == r_.blocks.end()) return nullptr;  // a block that is not there draws nothing
    if (depth >= kMaxBlockDepth) throw Failure("blocks nested more than " + std::to_string(kMaxBlockDepth) + " deep");
    if (!active_.insert(e.block).second) throw Failure("block " + e.block + " inserts itself");
    const Block& blk = found->second;
    const double rad = e.angle * kPi / 180;
    const double c = std::cos(rad), s = std::sin(rad);
    auto group = Item::Container(kGroup, {});
    for (int row = 0; row < e.rows; ++row)
      for (int col = 0; col < e.cols; ++col) {
        Spend(1);  // each copy counts, so that huge arrays of empty blocks end too
        // the insertion point, the rotation, the array's offset along the rotated axes, the
        // scale, and the block's base point at the origin
        const double ox = col * e.colSpacing, oy = row * e.rowSpacing;
        Matrix t{c * e.sx, s * e.sx, -s * e.sy, c * e.sy, 0, 0};
        t.e = e.x + c * ox - s * oy - (t.a * blk.bx + t.c * blk.by);
        t.f = e.y + s * ox + c * oy - (t.b * blk.bx + t.d * blk.by);
        if (e.mirrored) t = Matrix{-1, 0, 0, 1, 0, 0} * t;
        const Matrix mi = m * t;
        for (const Entity& child : blk.entities)
          if (ItemPtr it = Make(child, mi, depth + 1, color)) {
            it->parent = group.get();
            group->children.push_back(std::move(it));
          }
      }
    active_.erase(e.block);
    if (group->children.empty()) return nullptr;
    return group;
  }

  const Reader& r_;
  double k_;
  size_t points_ = 0;
  std::set<std::string> active_;
};

// Moves every point of the item and what it holds by (dx, dy), without recursion.
void Shift(Item& root, double dx, double dy) {
  std::vector<Item*> todo{&root};
  while (!todo.empty()) {
    Item* it = todo.back();
    todo.pop_back();
    for (PathPoint& p : it->points) {
      p.ax += dx, p.lx += dx, p.rx += dx;
      p.ay += dy, p.ly += dy, p.ry += dy;
    }
    it->box.Edit().left += dx, it->box.Edit().top += dy;
    for (auto& c : it->children) todo.push_back(c.get());
  }
}

// Counts in the file (of knots, control points, vertices, loops, edges) are held to the number
// of lines the file has: the reader sizes its lists by them before reading the entries.
void ClampCounts(std::string& text) {
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  const long cap = static_cast<long>(std::max<size_t>(lines, 1000));
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  bool codeLine = true;
  long code = -1;
  while (i < text.size()) {
    size_t e = text.find('\n', i);
    if (e == std::string::npos) e = text.size();
    std::string_view line(text.data() + i, e - i);
    bool replaced = false;
    if (codeLine) {
      std::string_view t = line;
      while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
      while (!t.empty() && (t.back() == '\r' || t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
      code = -1;
      std::from_chars(t.data(), t.data() + t.size(), code);
    } else if ((code >= 71 && code <= 74) || (code >= 90 && code <= 98)) {
      std::string_view t = line;
      while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
      long v = 0;
      auto r = std::from_chars(t.data(), t.data() + t.size(), v);
      if ((r.ec == std::errc() && (v > cap || v < -cap)) || r.ec == std::errc::result_out_of_range) {
        out += std::to_string(cap);
        replaced = true;
      }
    }
    if (!replaced) out.append(line);
    if (e < text.size()) out += '\n';
    i = e + 1;
    codeLine = !codeLine;
  }
  text.swap(out);
}

}  // namespace

std::unique_ptr<Document> LoadDxf(const std::string& path, std::string& error) {
  try {
    std::string text;
    if (!host::geom::ReadDocumentFile(path, kMaxFileBytes, text, error)) return nullptr;
    ClampCounts(text);
    Reader reader;
    {
      std::istringstream in(std::move(text));
      DL_Dxf dxf;
      if (!dxf.in(in, &reader)) {
        error = path + ": not a readable DXF drawing";
        return nullptr;
      }
      reader.Finish();
    }
    const double k = MillimetresPerUnit(reader.insUnits) * 72 / 25.4;  // points per drawing unit
    const Matrix scale{k, 0, 0, k, 0, 0};
    Builder builder(reader, k);
    auto doc = std::make_unique<Document>();
    // Layers in the order the layer table gives them, then any other layer an entity names.
    std::vector<std::string> order = reader.layerOrder;
    for (const Entity& e : reader.model)
      if (std::find(order.begin(), order.end(), e.layer) == order.end()) order.push_back(e.layer);
    std::vector<Layer> layers(order.size());
    for (size_t i = 0; i < order.size(); ++i) layers[i].name = order[i];
    for (const Entity& e : reader.model) {
      ItemPtr it = builder.Make(e, scale, 0);
      if (!it) continue;
      const size_t li = static_cast<size_t>(std::find(order.begin(), order.end(), e.layer) - order.begin());
      layers[li].items.push_back(std::move(it));
    }
    std::erase_if(layers, [](const Layer& l) { return l.items.empty(); });
    if (layers.empty()) layers.push_back(Layer{"0", {}});
    doc->layers = std::move(layers);
    // The drawing's bounds become the artboard, its lower left corner at 0, 0.
    double l = HUGE_VAL, r = -HUGE_VAL, b = HUGE_VAL, t = -HUGE_VAL;
    for (const Layer& layer : doc->layers)
      for (const ItemPtr& it : layer.items) {
        Bounds bb;
        if (!ItemBounds(*it, bb)) continue;
        l = std::min(l, bb.left), r = std::max(r, bb.right), b = std::min(b, bb.bottom), t = std::max(t, bb.top);
      }
    if (l <= r && b <= t && Finite(l) && Finite(r) && Finite(b) && Finite(t)) {
      for (Layer& layer : doc->layers)
        for (ItemPtr& it : layer.items) Shift(*it, -l, -b);
      doc->artboards = {{0, std::max(t - b, 1.0), std::max(r - l, 1.0), 0}};
    }
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    doc->fullName = ec ? path : full.lexically_normal().string();
    error.clear();
    return doc;
  } catch (const Failure& f) {
    error = path + ": not loaded: " + f.what();
  } catch (const std::bad_alloc&) {
    error = path + ": too large to load";
  } catch (const std::exception& e) {
    error = path + ": not a readable DXF drawing (" + e.what() + ")";
  }
  return nullptr;
}

}  // namespace host::dxf
