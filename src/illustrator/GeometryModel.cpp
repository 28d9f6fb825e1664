#include "illustrator/GeometryModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

namespace illustrator {

int32_t ToIntegerUnits(double mm) {
  double v = mm * 10000;
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(std::round(v));
}

// The views find their sub-path through offsetof, which needs a standard-layout record.
static_assert(std::is_standard_layout_v<TSbpData>);

namespace {

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
double Value(uint64_t b) { return std::bit_cast<double>(b); }
uint64_t Codes(const TBezierNodeData& n) {
  return uint64_t{static_cast<uint32_t>(n.Type_)} | uint64_t{static_cast<uint32_t>(n.Selected)} << 32;
}
void SetCodes(TBezierNodeData& n, uint64_t codes) {
  n.Type_ = static_cast<int32_t>(static_cast<uint32_t>(codes));
  n.Selected = static_cast<int32_t>(static_cast<uint32_t>(codes >> 32));
}
// Both handles on the anchor, bit for bit, so the anchor alone gives the node back.
bool Corner(const TBezierNodeData& n) {
  return Bits(n.plx) == Bits(n.X) && Bits(n.prx) == Bits(n.X) && Bits(n.ply) == Bits(n.Y) && Bits(n.pry) == Bits(n.Y);
}
bool SameBits(const TBezierNodeData& a, const TBezierNodeData& b) {
  return Bits(a.X) == Bits(b.X) && Bits(a.Y) == Bits(b.Y) && Bits(a.plx) == Bits(b.plx) && Bits(a.ply) == Bits(b.ply) &&
         Bits(a.prx) == Bits(b.prx) && Bits(a.pry) == Bits(b.pry) && Codes(a) == Codes(b);
}
// Whole nodes of up to this many words are copied to give back the room of a closing copy; a
// longer path keeps that room rather than hold two copies of itself for a moment.
constexpr size_t kSmall = 7 * 4096;
void AppendWhole(std::vector<uint64_t>& data, const TBezierNodeData& n) {
  for (double v : {n.X, n.Y, n.plx, n.ply, n.prx, n.pry}) data.push_back(Bits(v));
  data.push_back(Codes(n));
}

}  // namespace

void TBezierNodes::assign(const TBezierNodeData* first, const TBezierNodeData* last) {
  std::vector<uint64_t> data;
  corners_ = true;
  closes_ = last - first >= 2 && SameBits(*first, last[-1]);
  if (closes_) --last;
  if (first != last) {
    const uint64_t codes = Codes(*first);
    corners_ = std::all_of(first, last, [codes](const TBezierNodeData& n) { return Corner(n) && Codes(n) == codes; });
    const size_t n = static_cast<size_t>(last - first);
    data.reserve(corners_ ? 2 * n + 1 : kWhole * n);
    for (const TBezierNodeData* p = first; p != last; ++p) {
      if (corners_)
        data.push_back(Bits(p->X)), data.push_back(Bits(p->Y));
      else
        AppendWhole(data, *p);
    }
    if (corners_) data.push_back(codes);
  }
  data_.swap(data);
}

size_t TBezierNodes::Stored() const {
  if (data_.empty()) return 0;
  return corners_ ? (data_.size() - 1) / 2 : data_.size() / kWhole;
}

TBezierNodeData TBezierNodes::operator[](size_t i) const {
  if (closes_ && i == Stored()) i = 0;
  TBezierNodeData n;
  if (corners_) {
    n.X = n.plx = n.prx = Value(data_[2 * i]);
    n.Y = n.ply = n.pry = Value(data_[2 * i + 1]);
    SetCodes(n, data_.back());
  } else {
    const uint64_t* w = &data_[kWhole * i];
    n.X = Value(w[0]), n.Y = Value(w[1]), n.plx = Value(w[2]), n.ply = Value(w[3]), n.prx = Value(w[4]);
    n.pry = Value(w[5]);
    SetCodes(n, w[6]);
  }
  return n;
}

void TBezierNodes::push_back(const TBezierNodeData& node) {
  if (data_.empty()) return assign(&node, &node + 1);
  if (closes_) {
    // The copy of the first node is no longer last: it is kept like any other.
    closes_ = false;
    Append((*this)[0]);
  }
  Append(node);
}

void TBezierNodes::Append(const TBezierNodeData& node) {
  if (corners_ && Corner(node) && Codes(node) == data_.back()) {
    const uint64_t codes = data_.back();
    data_.back() = Bits(node.X);
    data_.push_back(Bits(node.Y));
    data_.push_back(codes);
    return;
  }
  if (corners_) {
    // The first node that is no plain corner with the same codes: every node is kept whole.
    std::vector<uint64_t> whole;
    whole.reserve(kWhole * (Stored() + 1));
    for (size_t i = 0; i < Stored(); ++i) AppendWhole(whole, (*this)[i]);
    data_.swap(whole);
    corners_ = false;
  }
  AppendWhole(data_, node);
}

void TBezierNodes::AssignWhole(size_t n) {
  std::vector<uint64_t>(kWhole * n, 0).swap(data_);
  corners_ = n == 0;
  closes_ = false;
}

void TBezierNodes::Set(size_t i, const TBezierNodeData& node) {
  uint64_t* w = &data_[kWhole * i];
  for (double v : {node.X, node.Y, node.plx, node.ply, node.prx, node.pry}) *w++ = Bits(v);
  *w = Codes(node);
}

void TBezierNodes::Pack() {
  if (corners_ || closes_ || data_.empty()) return;
  size_t n = Stored();
  if (n >= 2 && std::equal(data_.begin(), data_.begin() + kWhole, data_.end() - kWhole)) {
    closes_ = true;
    --n;
    data_.resize(kWhole * n);
  }
  const uint64_t codes = data_[kWhole - 1];
  for (size_t i = 0; i < n; ++i) {
    const uint64_t* w = &data_[kWhole * i];
    if (w[2] != w[0] || w[4] != w[0] || w[3] != w[1] || w[5] != w[1] || w[6] != codes) {
      // Whole nodes: the room of the closing copy is given back when that costs little to copy.
      if (closes_ && data_.size() <= kSmall) data_.shrink_to_fit();
      return;
    }
  }
  std::vector<uint64_t> packed;
  packed.reserve(2 * n + 1);
  for (size_t i = 0; i < n; ++i) packed.push_back(data_[kWhole * i]), packed.push_back(data_[kWhole * i + 1]);
  packed.push_back(codes);
  data_.swap(packed);
  corners_ = true;
}

namespace views {

namespace {

// A count field as a length: never negative, never past what the nodes give.
size_t Bounded(int32_t count, size_t most) { return std::min(static_cast<size_t>(std::max(count, 0)), most); }

}  // namespace

// Point p of the control polygon: node (p + 1) / 3's left handle, anchor or right handle.
TBezierNodeData OrderedAt(const TSbpData& s, size_t p) {
  const TBezierNodeData& n = s.Bezier[(p + 1) / 3];
  TBezierNodeData point;
  switch ((p + 1) % 3) {
    case 0: point.X = n.plx, point.Y = n.ply; break;
    case 1: point.X = n.X, point.Y = n.Y; break;
    default: point.X = n.prx, point.Y = n.pry; break;
  }
  return point;
}
size_t OrderedSize(const TSbpData& s) {
  return Bounded(s.BezierORDEREDCount, s.Bezier.empty() ? 0 : 3 * s.Bezier.size() - 2);
}
size_t OrderedOffset() { return offsetof(TSbpData, BezierORDERED); }

// Segment i, from node i's anchor and right handle to node i + 1's left handle and anchor. A
// segment whose handles both lie on their anchors is straight: its control points move to its
// midpoint.
TSegmentData SegmentAt(const TSbpData& s, size_t i) {
  const TBezierNodeData &a = s.Bezier[i], &b = s.Bezier[i + 1];
  TSegmentData seg{a.X, a.Y, b.X, b.Y, a.prx, a.pry, b.plx, b.ply, 0};
  if (a.prx == a.X && a.pry == a.Y && b.plx == b.X && b.ply == b.Y) {
    const double mx = (a.X + b.X) / 2, my = (a.Y + b.Y) / 2;
    seg.StartingControlPointX = seg.EndingControlPointX = mx;
    seg.StartingControlPointY = seg.EndingControlPointY = my;
  }
  return seg;
}
size_t SegmentSize(const TSbpData& s) { return Bounded(s.SegmentCount, s.Bezier.empty() ? 0 : s.Bezier.size() - 1); }
size_t SegmentOffset() { return offsetof(TSbpData, Segment); }

TBezierINTNodeData IntAt(const TSbpData& s, size_t i) {
  const TBezierNodeData& b = s.Bezier[i];
  return {ToIntegerUnits(b.X),   ToIntegerUnits(b.Y),   ToIntegerUnits(b.plx), ToIntegerUnits(b.ply),
          ToIntegerUnits(b.prx), ToIntegerUnits(b.pry), b.Type_};
}
size_t IntSize(const TSbpData& s) { return Bounded(s.BezierINTCount, s.Bezier.size()); }
size_t IntOffset() { return offsetof(TSbpData, BezierINT); }

}  // namespace views

}  // namespace illustrator
