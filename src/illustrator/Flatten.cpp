#include "illustrator/Flatten.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace illustrator {

namespace {

// Millimetres to integer units, rounded to the nearest unit: a point read as 9.999999999999998 mm
// (10 mm after the trip through points) is 100000 units. Coordinates that are not finite or do
// not fit 32 bits are held at the nearest representable value, so nothing downstream hangs.
int32_t ToInt(double mm) {
  double v = mm * 10000;
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(std::round(v));
}

FlatBuffer& SharedBuffer() {
  static FlatBuffer buffer;
  return buffer;
}

void FlattenSubPath(TSbpData& s, FlatBuffer& buf, int32_t maxLevel, double tolerance) {
  const auto& n = s.BezierINT;
  buf.FlatVertexCount = 0;
  if (!n.empty()) {
    buf.Append(n[0].X, n[0].Y, true, 0);
    for (size_t k = 0; k + 1 < n.size(); ++k) {
      const auto& a = n[k];
      const auto& b = n[k + 1];
      bool straight = a.prx == a.X && a.pry == a.Y && b.plx == b.X && b.ply == b.Y;
      if (!straight)
        SubdivideBezier(buf, a.X, a.Y, a.prx, a.pry, b.plx, b.ply, b.X, b.Y, 0, maxLevel, tolerance);
      buf.Append(b.X, b.Y, true, static_cast<int32_t>(k + 1));
    }
  }
  s.NodeCount = buf.FlatVertexCount;
  s.Node.assign(static_cast<size_t>(s.NodeCount), {});
  s.BoundBox = TBoundRect::Empty();
  for (int32_t i = 0; i < s.NodeCount; ++i) {
    const TPoint& p = buf.FlatVertices[static_cast<size_t>(i)];
    TNodeData& d = s.Node[static_cast<size_t>(i)];
    d.X = p.X / 10000.0;
    d.Y = p.Y / 10000.0;
    d.Key = p.b;
    d.ParentIndex = p.ParentIndex;
    s.BoundBox.Add(d.X, d.Y);
  }
}

bool Overlap(const TBoundRect& k, const TBoundRect& j) {
  return k.Right >= j.Left && j.Right >= k.Left && k.Top >= j.Bottom && j.Top >= k.Bottom;
}

}  // namespace

TShapeData ShapeData;

void TBoundRect::Add(const TBoundRect& r) {
  Left = std::min(Left, r.Left);
  Right = std::max(Right, r.Right);
  Bottom = std::min(Bottom, r.Bottom);
  Top = std::max(Top, r.Top);
}

void TBoundRect::Add(double x, double y) {
  Left = std::min(Left, x);
  Right = std::max(Right, x);
  Bottom = std::min(Bottom, y);
  Top = std::max(Top, y);
}

void FlatBuffer::Append(int32_t x, int32_t y, bool b, int32_t parent) {
  int32_t c = FlatVertexCount + 1;
  if (static_cast<int64_t>(FlatVertices.size()) < static_cast<int64_t>(c) + 2)
    FlatVertices.resize(static_cast<size_t>(c) + 1000);
  FlatVertices[static_cast<size_t>(FlatVertexCount)] = {x, y, b, parent};
  FlatVertexCount = c;
}

namespace {

// A pair of doubles, x and y, so that one instruction divides both; each is divided exactly as
// it would be alone.
typedef double Pair __attribute__((vector_size(16)));

// A point in millimetres as the flatness test takes it: each integer coordinate divided by 10000.
inline Pair Millimetres(int64_t x, int64_t y) { return Pair{static_cast<double>(x), static_cast<double>(y)} / Pair{10000.0, 10000.0}; }

// Integer halving, truncated toward zero; 64 bits keep the sums exact.
inline int64_t Half(int64_t a, int64_t b) { return (a + b) / 2; }

// The output of one segment: the buffer is sized for the whole segment before it starts, so an
// emit is a store; only with a MaxLevel beyond what was sized (Growing) is the room checked.
template <bool Growing>
struct Emitter {
  FlatBuffer& buf;
  TPoint* out;
  int32_t count;
  size_t capacity;
  int32_t maxLevel;
  double tolerance;

  void Put(int64_t x, int64_t y) {
    if (Growing && static_cast<size_t>(count) + 2 > capacity) {
      buf.FlatVertices.resize(static_cast<size_t>(count) + 1000);
      out = buf.FlatVertices.data();
      capacity = buf.FlatVertices.size();
    }
    out[count++] = {static_cast<int32_t>(x), static_cast<int32_t>(y), false, -1};
  }
  // What a segment beyond MaxLevel gives: its midpoint.
  void PutMidpoint(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3, int64_t x4, int64_t y4) {
    const int64_t x12 = Half(x1, x2), y12 = Half(y1, y2), x23 = Half(x2, x3), y23 = Half(y2, y3);
    const int64_t x34 = Half(x3, x4), y34 = Half(y3, y4);
    Put(Half(Half(x12, x23), Half(x23, x34)), Half(Half(y12, y23), Half(y23, y34)));
  }
};

// One segment at a level at most MaxLevel. p2, p3 and p4 are its P2, P3 and P4 in millimetres,
// handed down by the parent, which divides each new midpoint once for both halves.
template <bool Growing>
void Subdivide(Emitter<Growing>& e, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3, int64_t x4,
               int64_t y4, int level, Pair p2, Pair p3, Pair p4) {
  const int64_t x12 = Half(x1, x2), y12 = Half(y1, y2);
  const int64_t x23 = Half(x2, x3), y23 = Half(y2, y3);
  const int64_t x34 = Half(x3, x4), y34 = Half(y3, y4);
  const int64_t x123 = Half(x12, x23), y123 = Half(y12, y23);
  const int64_t x234 = Half(x23, x34), y234 = Half(y23, y34);
  const int64_t x1234 = Half(x123, x234), y1234 = Half(y123, y234);
  if (level != 0) {
    // The flatness test in millimetres: dx = (x4 - x1) / 10000, the coordinates divided before
    // their differences, as the rule is written; the last bit decides near-degenerate segments.
    const Pair d = Millimetres(x4 - x1, y4 - y1);
    const double dx = d[0], dy = d[1];
    const double d2 = std::fabs((p2[0] - p4[0]) * dy - (p2[1] - p4[1]) * dx);
    const double d3 = std::fabs((p3[0] - p4[0]) * dy - (p3[1] - p4[1]) * dx);
    const double eps = 1e-20;
    const double K = e.tolerance * (dx * dx + dy * dy);
    bool flat = false;
    if (d2 > eps && d3 > eps) {
      flat = (d2 + d3) * (d2 + d3) <= K;
    } else if (d2 > eps && d2 * d2 <= K) {
      flat = true;
    } else if (d3 > eps && d3 * d3 <= K) {
      flat = true;
    } else if (d2 < eps && d3 < eps) {
      if (level > 5) return;
      const double mx = x1234 - (x1 + x4) / 2.0, my = y1234 - (y1 + y4) / 2.0;
      flat = mx * mx + my * my <= e.tolerance;
    }
    if (flat) {
      e.Put(x1234, y1234);
      return;
    }
  }
  if (level >= e.maxLevel) {
    // Both halves lie beyond MaxLevel: each gives its midpoint without a test.
    if (e.maxLevel > 0) {
      e.PutMidpoint(x1, y1, x12, y12, x123, y123, x1234, y1234);
      e.PutMidpoint(x1234, y1234, x234, y234, x34, y34, x4, y4);
    }
    return;
  }
  const Pair p1234 = Millimetres(x1234, y1234);
  Subdivide(e, x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1, Millimetres(x12, y12), Millimetres(x123, y123),
            p1234);
  Subdivide(e, x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1, Millimetres(x234, y234), Millimetres(x34, y34),
            p4);
}

}  // namespace

void SubdivideBezier(FlatBuffer& buf, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3,
                     int64_t x4, int64_t y4, int level, int32_t maxLevel, double tolerance) {
  // A segment gives at most 2^(MaxLevel + 1) vertices; room for them is made once.
  constexpr int kSized = 16;
  const size_t most = maxLevel < 0 ? 0 : size_t{2} << std::min(maxLevel, kSized);
  const size_t need = static_cast<size_t>(buf.FlatVertexCount) + most + 2;
  if (buf.FlatVertices.size() < need) buf.FlatVertices.resize(need + 1000);
  auto run = [&](auto& e) {
    if (level > maxLevel) {
      if (maxLevel > 0) e.PutMidpoint(x1, y1, x2, y2, x3, y3, x4, y4);
    } else {
      Subdivide(e, x1, y1, x2, y2, x3, y3, x4, y4, level, Millimetres(x2, y2), Millimetres(x3, y3), Millimetres(x4, y4));
    }
    buf.FlatVertexCount = e.count;
  };
  if (maxLevel <= kSized) {
    Emitter<false> e{buf, buf.FlatVertices.data(), buf.FlatVertexCount, buf.FlatVertices.size(), maxLevel, tolerance};
    run(e);
  } else {
    Emitter<true> e{buf, buf.FlatVertices.data(), buf.FlatVertexCount, buf.FlatVertices.size(), maxLevel, tolerance};
    run(e);
  }
}

int CrossingCount(double px, double py, const TSbpData& k) {
  int count = 0;
  for (int32_t l = 0; l + 1 < k.NodeCount; ++l) {
    const double x1 = k.Node[static_cast<size_t>(l)].X, x2 = k.Node[static_cast<size_t>(l) + 1].X;
    double y1 = k.Node[static_cast<size_t>(l)].Y, y2 = k.Node[static_cast<size_t>(l) + 1].Y;
    // A vertex exactly at the ray's height is nudged up, so it is counted once.
    if (py == std::max(y1, y2)) {
      if (y1 > y2) y1 += 0.0001; else y2 += 0.0001;
    }
    if (py == std::min(y1, y2)) {
      if (y2 > y1) y1 += 0.0001; else y2 += 0.0001;
    }
    if (!(std::min(y1, y2) < py && py < std::max(y1, y2))) continue;
    if (px > std::max(x1, x2)) {
      ++count;
    } else if (std::min(x1, x2) <= px && px <= std::max(x1, x2) &&
               px > ((x2 - x1) * py + (x1 * y2 - x2 * y1)) / (y2 - y1)) {
      ++count;
    }
  }
  return count;
}

void MarkOutsidesEveryPair(TOneShapeData& shape) {
  auto& sbp = shape.Sbp;
  for (size_t j = 0; j < sbp.size(); ++j) {
    sbp[j].IsOutside = true;
    if (!sbp[j].Closed || sbp[j].NodeCount == 0) continue;
    const double px = sbp[j].Node[0].X, py = sbp[j].Node[0].Y;
    for (size_t k = 0; k < sbp.size(); ++k) {
      if (k == j || !sbp[k].Closed || !Overlap(sbp[k].BoundBox, sbp[j].BoundBox)) continue;
      if (CrossingCount(px, py, sbp[k]) % 2 == 1) sbp[j].IsOutside = !sbp[j].IsOutside;
    }
  }
}

namespace {

// A uniform grid over the boxes of a shape's closed sub-paths. Boxes that would cover many cells
// are kept aside and paired with every box instead.
class BoxGrid {
 public:
  BoxGrid(const std::vector<TSbpData>& sbp, const std::vector<size_t>& closed) : sbp_(sbp), all_(closed) {
    TBoundRect all = TBoundRect::Empty();
    for (size_t i : closed) all.Add(sbp[i].BoundBox);
    n_ = static_cast<int>(std::clamp(std::sqrt(static_cast<double>(closed.size())), 1.0, 1024.0));
    left_ = all.Left, bottom_ = all.Bottom;
    const double w = all.Right - all.Left, h = all.Top - all.Bottom;
    cellW_ = w > 0 && std::isfinite(w) ? w / n_ : 1;
    cellH_ = h > 0 && std::isfinite(h) ? h / n_ : 1;
    cells_.resize(static_cast<size_t>(n_) * n_);
    for (size_t i : closed) {
      int x0, x1, y0, y1;
      Span(sbp[i].BoundBox, x0, x1, y0, y1);
      if (static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
        big_.push_back(i);
        continue;
      }
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) cells_[static_cast<size_t>(y) * n_ + x].push_back(i);
    }
  }

  // Calls f for each closed sub-path whose box may overlap box j's (each at most once).
  template <typename F>
  void Candidates(size_t j, std::vector<uint32_t>& stamp, uint32_t mark, F&& f) const {
    auto visit = [&](size_t k) {
      if (stamp[k] == mark) return;
      stamp[k] = mark;
      f(k);
    };
    for (size_t k : big_) visit(k);
    int x0, x1, y0, y1;
    Span(sbp_[j].BoundBox, x0, x1, y0, y1);
    if (static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
      // A big box may meet any other: look at them all once.
      for (size_t k : all_) visit(k);
      return;
    }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        for (size_t k : cells_[static_cast<size_t>(y) * n_ + x]) visit(k);
  }

 private:
  int Cell(double v, double origin, double size) const {
    double c = std::floor((v - origin) / size);
    if (!(c >= 0)) return 0;
    return c >= n_ ? n_ - 1 : static_cast<int>(c);
  }
  void Span(const TBoundRect& b, int& x0, int& x1, int& y0, int& y1) const {
    x0 = Cell(b.Left, left_, cellW_), x1 = Cell(b.Right, left_, cellW_);
    y0 = Cell(b.Bottom, bottom_, cellH_), y1 = Cell(b.Top, bottom_, cellH_);
  }
  const std::vector<TSbpData>& sbp_;
  int n_ = 1;
  double left_ = 0, bottom_ = 0, cellW_ = 1, cellH_ = 1;
  std::vector<std::vector<size_t>> cells_;
  std::vector<size_t> all_;
  std::vector<size_t> big_;
};

// Sub-paths with the same outline: the same vertices and the same box, bit for bit. Everything the
// marking asks of a sub-path (its first vertex, its crossings, its box) is then the same too.
class Outlines {
 public:
  Outlines(const std::vector<TSbpData>& sbp, const std::vector<size_t>& closed) {
    near_.reserve(closed.size());
    of_.assign(sbp.size(), 0);
    for (size_t j : closed) {
      const auto [bucket, added] = near_.try_emplace(Near(sbp[j]), static_cast<uint32_t>(first_.size()));
      uint32_t id = bucket->second;
      if (!added) {
        // Another sub-path has this box and first vertex: told apart by all their vertices,
        // hashed only now, so sub-paths that differ there are read no further than before.
        if (!hashed_[id]) Chain(Full(sbp[first_[id]]), id);
        const uint64_t h = Full(sbp[j]);
        auto found = full_.find(h);
        id = found == full_.end() ? kNone : found->second;
        while (id != kNone && !Same(sbp[first_[id]], sbp[j])) id = sameHash_[id];
        if (id == kNone) {
          id = Add(j);
          Chain(h, id);
        }
      } else {
        Add(j);
      }
      of_[j] = id;
      ++members_[id];
    }
  }
  // One sub-path of each outline.
  const std::vector<size_t>& Firsts() const { return first_; }
  uint32_t Of(size_t j) const { return of_[j]; }
  size_t Members(uint32_t id) const { return members_[id]; }

 private:
  uint32_t Add(size_t j) {
    first_.push_back(j);
    members_.push_back(0);
    hashed_.push_back(false);
    sameHash_.push_back(kNone);
    return static_cast<uint32_t>(first_.size() - 1);
  }
  // The outlines of one full hash are chained through sameHash_.
  void Chain(uint64_t h, uint32_t id) {
    auto [head, added] = full_.try_emplace(h, id);
    if (!added) sameHash_[id] = std::exchange(head->second, id);
    hashed_[id] = true;
  }
  static uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
  static uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
  }
  static size_t Vertices(const TSbpData& s) {
    return std::min(static_cast<size_t>(std::max(s.NodeCount, 0)), s.Node.size());
  }
  // The box, the vertex count and the first vertex: what the marking reads of every sub-path.
  static uint64_t Near(const TSbpData& s) {
    const TBoundRect& b = s.BoundBox;
    uint64_t h = Mix(static_cast<uint64_t>(s.NodeCount), Bits(b.Left));
    h = Mix(Mix(Mix(h, Bits(b.Right)), Bits(b.Bottom)), Bits(b.Top));
    if (Vertices(s)) h = Mix(Mix(h, Bits(s.Node[0].X)), Bits(s.Node[0].Y));
    return h;
  }
  static uint64_t Full(const TSbpData& s) {
    uint64_t h = Near(s);
    for (size_t i = 1, n = Vertices(s); i < n; ++i) h = Mix(Mix(h, Bits(s.Node[i].X)), Bits(s.Node[i].Y));
    return h;
  }
  static bool Same(const TSbpData& a, const TSbpData& b) {
    const TBoundRect &p = a.BoundBox, &q = b.BoundBox;
    if (a.NodeCount != b.NodeCount || Vertices(a) != Vertices(b) || Bits(p.Left) != Bits(q.Left) ||
        Bits(p.Right) != Bits(q.Right) || Bits(p.Bottom) != Bits(q.Bottom) || Bits(p.Top) != Bits(q.Top))
      return false;
    for (size_t i = 0, n = Vertices(a); i < n; ++i)
      if (Bits(a.Node[i].X) != Bits(b.Node[i].X) || Bits(a.Node[i].Y) != Bits(b.Node[i].Y)) return false;
    return true;
  }

  static constexpr uint32_t kNone = UINT32_MAX;
  // The first outline of each box and first vertex; of each full hash the last outline.
  std::unordered_map<uint64_t, uint32_t> near_, full_;
  std::vector<uint32_t> sameHash_;
  std::vector<bool> hashed_;
  std::vector<size_t> first_;
  std::vector<size_t> members_;
  std::vector<uint32_t> of_;
};

}  // namespace

void MarkOutsides(TOneShapeData& shape) {
  auto& sbp = shape.Sbp;
  std::vector<size_t> closed;
  for (size_t j = 0; j < sbp.size(); ++j) {
    sbp[j].IsOutside = true;
    if (sbp[j].Closed && !sbp[j].BoundBox.IsEmpty()) closed.push_back(j);
  }
  if (closed.size() < 2) return;
  // Copies of one outline all get the same answer, and each copy of another outline adds the same
  // crossings: one crossing test per pair of distinct outlines, weighted by the number of copies.
  // Many copies of one outline (a compound path of coincident sub-paths) are then linear.
  const Outlines outlines(sbp, closed);
  const auto& firsts = outlines.Firsts();
  std::vector<bool> outside(firsts.size(), true);
  BoxGrid grid(sbp, firsts);
  std::vector<uint32_t> stamp(sbp.size(), 0);
  uint32_t mark = 0;
  for (uint32_t id = 0; id < firsts.size(); ++id) {
    const size_t j = firsts[id];
    if (sbp[j].NodeCount == 0) continue;
    const double px = sbp[j].Node[0].X, py = sbp[j].Node[0].Y;
    bool odd = false;
    // The other copies of its own outline.
    if ((outlines.Members(id) - 1) % 2 == 1 && Overlap(sbp[j].BoundBox, sbp[j].BoundBox) &&
        CrossingCount(px, py, sbp[j]) % 2 == 1)
      odd = !odd;
    grid.Candidates(j, stamp, ++mark, [&](size_t k) {
      if (k == j || outlines.Members(outlines.Of(k)) % 2 == 0 || !Overlap(sbp[k].BoundBox, sbp[j].BoundBox)) return;
      if (CrossingCount(px, py, sbp[k]) % 2 == 1) odd = !odd;
    });
    outside[id] = !odd;
  }
  for (size_t j : closed) sbp[j].IsOutside = outside[outlines.Of(j)];
}

void FlattenShapes(TShapeData& data, int32_t maxLevel, double tolerance) {
  FlatBuffer& buf = SharedBuffer();
  for (auto& shape : data.Shape)
    for (auto& s : shape.Sbp) {
      s.BezierINTCount = s.BezierCount;
      s.BezierINT.assign(static_cast<size_t>(std::max(0, s.BezierCount)), {});
      for (size_t i = 0; i < s.BezierINT.size() && i < s.Bezier.size(); ++i) {
        const auto& b = s.Bezier[i];
        s.BezierINT[i] = {ToInt(b.X), ToInt(b.Y), ToInt(b.plx), ToInt(b.ply), ToInt(b.prx), ToInt(b.pry), b.Type_};
      }
      FlattenSubPath(s, buf, maxLevel, tolerance);
    }
  data.BoundBox = TBoundRect::Empty();
  for (auto& shape : data.Shape) {
    shape.BoundBox = TBoundRect::Empty();
    shape.Length = 0;
    for (auto& s : shape.Sbp) {
      shape.BoundBox.Add(s.BoundBox);
      data.BoundBox.Add(s.BoundBox);
      shape.Length += s.Length;
    }
  }
  for (auto& shape : data.Shape) MarkOutsides(shape);
}

void FlattenShapes(int32_t maxLevel, double tolerance) { FlattenShapes(ShapeData, maxLevel, tolerance); }

}  // namespace illustrator
