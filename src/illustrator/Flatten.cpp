#include "illustrator/Flatten.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace illustrator {

namespace {

FlatBuffer& SharedBuffer() {
  static FlatBuffer buffer;
  return buffer;
}

void FlattenSubPath(TSbpData& s, FlatBuffer& buf, int32_t maxLevel, double tolerance) {
  const auto& n = s.BezierINT;
  buf.FlatVertexCount = 0;
  if (const size_t count = n.size(); count > 0) {
    TBezierINTNodeData a = n[0];
    buf.Append(a.X, a.Y, true, 0);
    for (size_t k = 0; k + 1 < count; ++k) {
      const TBezierINTNodeData b = n[k + 1];
      bool straight = a.prx == a.X && a.pry == a.Y && b.plx == b.X && b.ply == b.Y;
      if (!straight)
        SubdivideBezier(buf, a.X, a.Y, a.prx, a.pry, b.plx, b.ply, b.X, b.Y, 0, maxLevel, tolerance);
      buf.Append(b.X, b.Y, true, static_cast<int32_t>(k + 1));
      a = b;
    }
  }
  s.NodeCount = buf.FlatVertexCount;
  std::vector<TNodeData> nodes(static_cast<size_t>(s.NodeCount));
  s.BoundBox = TBoundRect::Empty();
  for (int32_t i = 0; i < s.NodeCount; ++i) {
    const TPoint& p = buf.FlatVertices[static_cast<size_t>(i)];
    TNodeData& d = nodes[static_cast<size_t>(i)];
    d.X = p.X / 10000.0;
    d.Y = p.Y / 10000.0;
    d.Key = p.b;
    d.ParentIndex = p.ParentIndex;
    s.BoundBox.Add(d.X, d.Y);
  }
  s.Node = nodes;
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

namespace {

// Whether the edge from (x1, y1) to (x2, y2) crosses the ray from (px, py) toward -x. A vertex
// exactly at the ray's height is nudged up, so it is counted once.
inline bool EdgeCrosses(double px, double py, double x1, double y1, double x2, double y2) {
  if (py == std::max(y1, y2)) {
    if (y1 > y2) y1 += 0.0001; else y2 += 0.0001;
  }
  if (py == std::min(y1, y2)) {
    if (y2 > y1) y1 += 0.0001; else y2 += 0.0001;
  }
  if (!(std::min(y1, y2) < py && py < std::max(y1, y2))) return false;
  if (px > std::max(x1, x2)) return true;
  return std::min(x1, x2) <= px && px <= std::max(x1, x2) && px > ((x2 - x1) * py + (x1 * y2 - x2 * y1)) / (y2 - y1);
}

}  // namespace

int CrossingCount(double px, double py, const TSbpData& k) {
  int count = 0;
  for (int32_t l = 0; l + 1 < k.NodeCount; ++l) {
    const TNodeData &a = k.Node[static_cast<size_t>(l)], &b = k.Node[static_cast<size_t>(l) + 1];
    if (EdgeCrosses(px, py, a.X, a.Y, b.X, b.Y)) ++count;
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

// Below this many sub-paths a shape is marked by looking at every pair: that is quicker than
// building the sweep, and it is the same rule.
constexpr size_t kFewSubPaths = 16;

size_t Vertices(const TSbpData& s) { return std::min(static_cast<size_t>(std::max(s.NodeCount, 0)), s.Node.size()); }

// A closed sub-path whose crossings the sweep may count without looking at boxes: its box holds
// all its vertices, it ends at the height it starts, and its coordinates are finite and small
// enough that the nudge of a vertex at the ray's height moves it (flattened sub-paths always are).
// For two such sub-paths whose boxes do not overlap, the ray from one's first vertex crosses the
// other an even number of times (not at all, or once each way around a closed outline left of
// it), so counting them too changes no parity.
bool Regular(const TSbpData& s) {
  const size_t n = Vertices(s);
  if (n == 0 || n != static_cast<size_t>(s.NodeCount) || s.Node[0].Y != s.Node[n - 1].Y) return false;
  const TBoundRect& b = s.BoundBox;
  constexpr double kLargest = 1e9;
  for (size_t i = 0; i < n; ++i) {
    const double x = s.Node[i].X, y = s.Node[i].Y;
    if (!(std::fabs(x) <= kLargest && std::fabs(y) <= kLargest)) return false;
    if (!(b.Left <= x && x <= b.Right && b.Bottom <= y && y <= b.Top)) return false;
  }
  return true;
}

struct Edge {
  double x1, y1, x2, y2;
};

// A sort key and the index of what it stands for.
struct Keyed {
  uint64_t key;
  uint32_t index;
};

// A finite double as an unsigned number of the same order; both zeros are one key.
uint64_t OrderKey(double v) {
  if (v == 0) v = 0;
  const uint64_t b = std::bit_cast<uint64_t>(v);
  return b >> 63 ? ~b : b | (uint64_t{1} << 63);
}

// Sorts by key in linear time: least significant digit first, 11 bits a pass, a pass skipped
// where every key has the same digit.
void SortByKey(std::vector<Keyed>& v) {
  const auto less = [](const Keyed& a, const Keyed& b) { return a.key < b.key; };
  if (v.size() < 256) return std::sort(v.begin(), v.end(), less);
  constexpr int kBits = 11;
  constexpr size_t kMask = (size_t{1} << kBits) - 1;
  std::vector<Keyed> out(v.size());
  std::vector<size_t> start(kMask + 1);
  for (int shift = 0; shift < 64; shift += kBits) {
    std::fill(start.begin(), start.end(), 0);
    for (const Keyed& k : v) ++start[(k.key >> shift) & kMask];
    if (start[(v[0].key >> shift) & kMask] == v.size()) continue;
    size_t sum = 0;
    for (size_t& c : start) sum += std::exchange(c, sum);
    for (const Keyed& k : v) out[start[(k.key >> shift) & kMask]++] = k;
    v.swap(out);
  }
}

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
bool SameBits(const Edge& a, const Edge& b) {
  return Bits(a.x1) == Bits(b.x1) && Bits(a.y1) == Bits(b.y1) && Bits(a.x2) == Bits(b.x2) && Bits(a.y2) == Bits(b.y2);
}
bool BitsBefore(const Edge& a, const Edge& b) {
  return std::tuple(Bits(a.x1), Bits(a.y1), Bits(a.x2), Bits(a.y2)) < std::tuple(Bits(b.x1), Bits(b.y1), Bits(b.x2), Bits(b.y2));
}
uint64_t Hash(const Edge& e) {
  uint64_t h = 0;
  for (double v : {e.x1, e.y1, e.x2, e.y2}) {
    h ^= Bits(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
  }
  return h ^ (h >> 29);
}

// Counts, for many points at once, the parity of the crossings of each point's ray toward -x with
// a set of edges: one sweep upward over the points' heights. An edge crosses the height py when
// one end lies below it and the other at or above it (the nudge's rule). Of those, the edges
// wholly left of the point cross its ray: they are counted in a Fenwick tree over their right
// ends. The edges whose x-range holds the point are looked at one by one with the exact test,
// found in a segment tree over the x-ranges; edges that have ended are unlinked lazily.
class CrossingSweep {
 public:
  explicit CrossingSweep(std::vector<Edge> edges) {
    // Equal edges give equal answers: a pair of them changes no parity. Equal edges are found
    // through a hash of their bits, told apart bit by bit.
    for (Edge& e : edges)
      if (std::pair(e.x2, e.y2) < std::pair(e.x1, e.y1)) e = {e.x2, e.y2, e.x1, e.y1};
    std::vector<Keyed> byHash(edges.size());
    for (uint32_t i = 0; i < edges.size(); ++i) byHash[i] = {Hash(edges[i]), i};
    SortByKey(byHash);
    // The first of each odd run is kept, then the kept ones are taken in their own order.
    std::vector<uint8_t> keep(edges.size(), 0);
    std::vector<uint32_t> run;
    for (size_t i = 0; i < byHash.size();) {
      const Edge& first = edges[byHash[i].index];
      size_t j = i + 1;
      bool same = true;
      for (; j < byHash.size() && byHash[j].key == byHash[i].key; ++j) same = same && SameBits(edges[byHash[j].index], first);
      if (same) {
        keep[byHash[i].index] = (j - i) % 2;
      } else {
        run.clear();
        for (size_t k = i; k < j; ++k) run.push_back(byHash[k].index);
        std::sort(run.begin(), run.end(), [&](uint32_t a, uint32_t b) { return BitsBefore(edges[a], edges[b]); });
        for (size_t a = 0, b; a < run.size(); a = b) {
          for (b = a + 1; b < run.size() && SameBits(edges[run[b]], edges[run[a]]); ++b) {
          }
          keep[run[a]] = (b - a) % 2;
        }
      }
      i = j;
    }
    // Kept in the order of their bottoms, so the sweep reads them in turn.
    std::vector<Keyed> byBottom;
    for (uint32_t i = 0; i < edges.size(); ++i)
      if (keep[i]) byBottom.push_back({OrderKey(std::min(edges[i].y1, edges[i].y2)), i});
    SortByKey(byBottom);
    edges_.reserve(byBottom.size());
    bottoms_.reserve(byBottom.size());
    for (const Keyed& k : byBottom) edges_.push_back(edges[k.index]), bottoms_.push_back(k.key);
  }

  struct Query {
    double px, py;
    bool odd = false;
  };

  void Run(std::vector<Query>& queries) {
    // Ranks of the x-coordinates of the edges' ends and the points, from one sort.
    const size_t m = edges_.size();
    std::vector<Keyed> xs;
    xs.reserve(2 * m + queries.size());
    for (uint32_t e = 0; e < m; ++e) xs.push_back({OrderKey(edges_[e].x1), 2 * e}), xs.push_back({OrderKey(edges_[e].x2), 2 * e + 1});
    for (uint32_t i = 0; i < queries.size(); ++i) xs.push_back({OrderKey(queries[i].px), static_cast<uint32_t>(2 * m + i)});
    SortByKey(xs);
    std::vector<uint32_t> lo(m), hi(m), at(queries.size());
    uint32_t r = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
      if (i > 0 && xs[i].key != xs[i - 1].key) ++r;
      const uint32_t slot = xs[i].index;
      if (slot >= 2 * m)
        at[slot - 2 * m] = r;
      else
        (slot % 2 ? hi : lo)[slot / 2] = r;  // x1 <= x2: the first end is the left one
    }
    n_ = xs.empty() ? 0 : r + 1;
    std::vector<Keyed>().swap(xs);
    fenwick_.assign(n_ + 1, 0);
    heads_.assign(2 * n_, kNil);
    active_.assign(m, 0);
    links_.reserve(2 * m);

    std::vector<Keyed> byTop(m), byHeight(queries.size());
    for (uint32_t e = 0; e < m; ++e) byTop[e] = {OrderKey(std::max(edges_[e].y1, edges_[e].y2)), e};
    for (uint32_t i = 0; i < queries.size(); ++i) byHeight[i] = {OrderKey(queries[i].py), i};
    SortByKey(byTop);
    SortByKey(byHeight);

    size_t added = 0, ended = 0;
    for (const auto& [height, qi] : byHeight) {
      Query& q = queries[qi];
      // The edges that cross the height py: bottom below it, top at or above it.
      for (; added < m && bottoms_[added] < height; ++added) {
        const uint32_t e = static_cast<uint32_t>(added);
        active_[e] = 1;
        Toggle(hi[e]);
        Insert(e, lo[e], hi[e]);
      }
      for (; ended < m && byTop[ended].key < height; ++ended) {
        const uint32_t e = byTop[ended].index;
        active_[e] = 0;
        Toggle(hi[e]);
      }
      q.odd = LeftOf(at[qi]) != Straddling(at[qi], q.px, q.py);
    }
  }

 private:
  static constexpr uint32_t kNil = UINT32_MAX;
  struct Link {
    uint32_t edge, next;
  };

  // Fenwick tree of parities, indexed by the rank of an edge's right end.
  void Toggle(uint32_t r) {
    for (size_t i = r + 1; i <= n_; i += i & (~i + 1)) fenwick_[i] ^= 1;
  }
  // The parity of the active edges whose right end lies left of rank r.
  bool LeftOf(uint32_t r) const {
    uint8_t p = 0;
    for (size_t i = r; i > 0; i -= i & (~i + 1)) p ^= fenwick_[i];
    return p;
  }
  // Files the edge under the nodes that cover the ranks [l, r].
  void Insert(uint32_t e, uint32_t l, uint32_t r) {
    for (size_t a = l + n_, b = r + n_ + 1; a < b; a >>= 1, b >>= 1) {
      if (a & 1) Push(a++, e);
      if (b & 1) Push(--b, e);
    }
  }
  void Push(size_t node, uint32_t e) {
    links_.push_back({e, heads_[node]});
    heads_[node] = static_cast<uint32_t>(links_.size() - 1);
  }
  // The parity of the active edges whose x-range holds rank r and that cross the ray.
  bool Straddling(uint32_t r, double px, double py) {
    bool odd = false;
    for (size_t node = r + n_; node > 0; node >>= 1) {
      uint32_t* link = &heads_[node];
      while (*link != kNil) {
        const Link& l = links_[*link];
        if (!active_[l.edge]) {
          *link = l.next;
          continue;
        }
        const Edge& e = edges_[l.edge];
        if (EdgeCrosses(px, py, e.x1, e.y1, e.x2, e.y2)) odd = !odd;
        link = &links_[*link].next;
      }
    }
    return odd;
  }

  std::vector<Edge> edges_;        // in the order of their bottoms
  std::vector<uint64_t> bottoms_;  // the key of each one's bottom
  size_t n_ = 0;
  std::vector<uint8_t> fenwick_, active_;
  std::vector<uint32_t> heads_;
  std::vector<Link> links_;
};

// The parity of the crossings with k of the ray from j's first vertex, counted as every pair
// counts them: only when k is a closed sub-path whose box overlaps j's. k may be a copy of j.
bool OddAgainst(const TSbpData& j, const TSbpData& k) {
  if (!k.Closed || !Overlap(k.BoundBox, j.BoundBox)) return false;
  return CrossingCount(j.Node[0].X, j.Node[0].Y, k) % 2 == 1;
}

// Sub-paths that are copies of one another: the same closed flag, count, box and vertices, bit for
// bit. They cross every ray alike, so a pair with one of them is counted once per distinct
// outline, weighed by how many copies it has.
struct Outline {
  size_t first;   // the sub-path that stands for the copies
  size_t copies;
};

uint64_t OutlineHash(const TSbpData& s) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ull; };
  mix(static_cast<uint64_t>(s.NodeCount)), mix(s.Node.size()), mix(s.Closed);
  for (double v : {s.BoundBox.Left, s.BoundBox.Right, s.BoundBox.Bottom, s.BoundBox.Top}) mix(Bits(v));
  for (const TNodeData& n : s.Node) mix(Bits(n.X)), mix(Bits(n.Y));
  return h;
}

bool SameOutline(const TSbpData& a, const TSbpData& b) {
  auto box = [](const TBoundRect& r) { return std::tuple(Bits(r.Left), Bits(r.Right), Bits(r.Bottom), Bits(r.Top)); };
  if (a.NodeCount != b.NodeCount || a.Node.size() != b.Node.size() || a.Closed != b.Closed ||
      box(a.BoundBox) != box(b.BoundBox))
    return false;
  for (size_t i = 0; i < a.Node.size(); ++i)
    if (Bits(a.Node[i].X) != Bits(b.Node[i].X) || Bits(a.Node[i].Y) != Bits(b.Node[i].Y)) return false;
  return true;
}

// The distinct outlines among the given sub-paths, and for each of them the outline it is a copy of.
std::vector<Outline> DistinctOutlines(const std::vector<TSbpData>& sbp, const std::vector<size_t>& which,
                                      std::vector<size_t>& outlineOf) {
  // Sub-paths grouped by the hash of their outline in one sorted list (no table of lists, which
  // costs an allocation a sub-path and a cache miss a look-up); within a group each is compared
  // with the distinct outlines seen before it. Outlines are numbered in the order of `which`.
  const size_t n = which.size();
  std::vector<std::pair<uint64_t, size_t>> byHash(n);
  for (size_t i = 0; i < n; ++i) byHash[i] = {OutlineHash(sbp[which[i]]), i};
  std::sort(byHash.begin(), byHash.end());
  std::vector<size_t> first(n);  // the earliest place in `which` with the same outline
  std::vector<size_t> distinct;
  for (size_t g = 0; g < n;) {
    size_t end = g;
    while (end < n && byHash[end].first == byHash[g].first) ++end;
    distinct.clear();
    for (size_t k = g; k < end; ++k) {
      const size_t i = byHash[k].second;
      first[i] = i;
      for (size_t d : distinct)
        if (SameOutline(sbp[which[d]], sbp[which[i]])) first[i] = d;
      if (first[i] == i) distinct.push_back(i);
    }
    g = end;
  }
  std::vector<Outline> outlines;
  outlineOf.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (first[i] == i) {
      outlineOf[i] = outlines.size();
      outlines.push_back({which[i], 0});
    } else {
      outlineOf[i] = outlineOf[first[i]];
    }
    ++outlines[outlineOf[i]].copies;
  }
  return outlines;
}

}  // namespace

void MarkOutsides(TOneShapeData& shape) {
  auto& sbp = shape.Sbp;
  if (sbp.size() <= kFewSubPaths) return MarkOutsidesEveryPair(shape);
  // Sub-paths marked like every pair marks them, but each regular one through the sweep: the
  // parity of a sum of crossings is the sum of their parities, so one count over the edges of all
  // regular sub-paths, less the sub-path's own, gives its answer. The rest (sub-paths whose box
  // does not hold their outline, or that end at another height than they start) are paired with
  // every other closed one, once per distinct outline.
  // One pass over the sub-paths, each read once while it is at hand: whether it is regular, its
  // edges, its first vertex and the parity of its crossings with its own edges.
  std::vector<size_t> regular, irregular;
  std::vector<Edge> edges;
  std::vector<CrossingSweep::Query> queries;
  std::vector<uint8_t> ownOdd;
  for (size_t j = 0; j < sbp.size(); ++j) {
    TSbpData& s = sbp[j];
    s.IsOutside = true;
    if (!s.Closed || s.NodeCount == 0 || s.Node.empty()) continue;
    if (!Regular(s)) {
      irregular.push_back(j);
      continue;
    }
    regular.push_back(j);
    const double px = s.Node[0].X, py = s.Node[0].Y;
    queries.push_back({px, py});
    bool odd = false;
    for (size_t l = 0, n = Vertices(s); l + 1 < n; ++l) {
      const TNodeData &a = s.Node[l], &b = s.Node[l + 1];
      if (a.Y == b.Y) continue;  // a level edge never crosses a height
      edges.push_back({a.X, a.Y, b.X, b.Y});
      odd = odd != EdgeCrosses(px, py, a.X, a.Y, b.X, b.Y);
    }
    ownOdd.push_back(odd);
  }
  CrossingSweep(std::move(edges)).Run(queries);

  // The irregular sub-paths against every closed one, by distinct outline: copies of one outline
  // (100,000 copied sub-paths) cost what one does. An even number of copies adds an even count.
  std::vector<size_t> closed, irregularOf, closedOf;
  for (size_t k = 0; k < sbp.size(); ++k)
    if (sbp[k].Closed) closed.push_back(k);
  const std::vector<Outline> distinctIrregular = DistinctOutlines(sbp, irregular, irregularOf);
  const std::vector<Outline> distinctClosed = DistinctOutlines(sbp, closed, closedOf);
  for (size_t i = 0; i < regular.size(); ++i) {
    const size_t j = regular[i];
    bool odd = queries[i].odd != (ownOdd[i] != 0);
    for (const Outline& k : distinctIrregular)
      if (k.copies % 2 == 1) odd = odd != OddAgainst(sbp[j], sbp[k.first]);
    sbp[j].IsOutside = !odd;
  }
  std::vector<size_t> closedOutlineOf(sbp.size());
  for (size_t i = 0; i < closed.size(); ++i) closedOutlineOf[closed[i]] = closedOf[i];
  std::vector<uint8_t> irregularOutside(distinctIrregular.size());
  for (size_t o = 0; o < distinctIrregular.size(); ++o) {
    const size_t j = distinctIrregular[o].first;
    bool odd = false;
    for (size_t c = 0; c < distinctClosed.size(); ++c) {
      // The sub-path itself does not count, its other copies do.
      const size_t others = distinctClosed[c].copies - (c == closedOutlineOf[j] ? 1 : 0);
      if (others % 2 == 1) odd = odd != OddAgainst(sbp[j], sbp[distinctClosed[c].first]);
    }
    irregularOutside[o] = !odd;
  }
  for (size_t i = 0; i < irregular.size(); ++i) sbp[irregular[i]].IsOutside = irregularOutside[irregularOf[i]] != 0;
}

void FlattenShapes(TShapeData& data, int32_t maxLevel, double tolerance) {
  FlatBuffer& buf = SharedBuffer();
  for (auto& shape : data.Shape)
    for (auto& s : shape.Sbp) {
      // The integer nodes are read from Bezier: setting their count is all that fills them.
      s.BezierINTCount = s.BezierCount;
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
