#include "illustrator/GeometryModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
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
// Writes a whole node's seven words; returns the word after them.
uint64_t* PutWhole(uint64_t* w, const TBezierNodeData& n) {
  for (double v : {n.X, n.Y, n.plx, n.ply, n.prx, n.pry}) *w++ = Bits(v);
  *w++ = Codes(n);
  return w;
}

}  // namespace

TBezierNodes::TBezierNodes(const TBezierNodes& other) : meta_(other.meta_ & ~kGrown) {
  const size_t words = other.Words();
  if (words == 0) return;
  words_ = new uint64_t[words];
  std::copy(other.words_, other.words_ + words, words_);
}

TBezierNodes& TBezierNodes::operator=(const TBezierNodes& other) {
  if (this != &other) TBezierNodes(other).Swap(*this);
  return *this;
}

TBezierNodes& TBezierNodes::operator=(TBezierNodes&& other) noexcept {
  TBezierNodes(std::move(other)).Swap(*this);
  return *this;
}

size_t TBezierNodes::Words() const { return WordsFor(Stored(), meta_ & kCorners); }

void TBezierNodes::Resize(size_t nodes, bool corners, bool grown) {
  if (nodes > kCount) throw std::length_error("a path of more nodes than a sub-path keeps");
  const size_t keep = std::min(Words(), WordsFor(nodes, corners));
  const size_t words = WordsFor(nodes, corners);
  const size_t room = grown ? std::bit_ceil(words) : words;
  const size_t had = (meta_ & kGrown) ? std::bit_ceil(Words()) : Words();
  if (room != had || corners != static_cast<bool>(meta_ & kCorners)) {
    uint64_t* fresh = room ? new uint64_t[room] : nullptr;
    std::copy(words_, words_ + keep, fresh);
    delete[] words_;
    words_ = fresh;
  }
  meta_ = static_cast<uint32_t>(nodes) | (corners ? kCorners : 0) | (grown && words ? kGrown : 0) | (meta_ & kCloses);
}

void TBezierNodes::assign(const TBezierNodeData* first, const TBezierNodeData* last) {
  clear();
  const bool closes = last - first >= 2 && SameBits(*first, last[-1]);
  if (closes) --last;
  if (first == last) return;
  const uint64_t codes = Codes(*first);
  const bool corners =
      std::all_of(first, last, [codes](const TBezierNodeData& n) { return Corner(n) && Codes(n) == codes; });
  const size_t n = static_cast<size_t>(last - first);
  Resize(n, corners, false);
  uint64_t* w = words_;
  for (const TBezierNodeData* p = first; p != last; ++p) {
    if (corners)
      *w++ = Bits(p->X), *w++ = Bits(p->Y);
    else
      w = PutWhole(w, *p);
  }
  if (corners) *w = codes;
  if (closes) meta_ |= kCloses;
}

TBezierNodeData TBezierNodes::operator[](size_t i) const {
  if (LastIsFirst() && i == Stored()) i = 0;
  TBezierNodeData n;
  if (meta_ & kCorners) {
    n.X = n.plx = n.prx = Value(words_[2 * i]);
    n.Y = n.ply = n.pry = Value(words_[2 * i + 1]);
    SetCodes(n, words_[Words() - 1]);
  } else {
    const uint64_t* w = &words_[kWhole * i];
    n.X = Value(w[0]), n.Y = Value(w[1]), n.plx = Value(w[2]), n.ply = Value(w[3]), n.prx = Value(w[4]);
    n.pry = Value(w[5]);
    SetCodes(n, w[6]);
  }
  return n;
}

void TBezierNodes::push_back(const TBezierNodeData& node) {
  if (empty()) return assign(&node, &node + 1);
  if (LastIsFirst()) {
    // The copy of the first node is no longer last: it is kept like any other.
    const TBezierNodeData first = (*this)[0];
    meta_ &= ~kCloses;
    Append(first);
  }
  Append(node);
}

void TBezierNodes::Append(const TBezierNodeData& node) {
  const size_t n = Stored();
  if ((meta_ & kCorners) && Corner(node) && Codes(node) == words_[Words() - 1]) {
    const uint64_t codes = words_[Words() - 1];
    Resize(n + 1, true, true);
    words_[2 * n] = Bits(node.X), words_[2 * n + 1] = Bits(node.Y), words_[2 * n + 2] = codes;
    return;
  }
  if (meta_ & kCorners) {
    // The first node that is no plain corner with the same codes: every node is kept whole.
    TBezierNodes whole;
    whole.Resize(n + 1, false, true);
    for (size_t i = 0; i < n; ++i) PutWhole(&whole.words_[kWhole * i], (*this)[i]);
    PutWhole(&whole.words_[kWhole * n], node);
    whole.Swap(*this);
    return;
  }
  Resize(n + 1, false, true);
  PutWhole(&words_[kWhole * n], node);
}

void TBezierNodes::AssignWhole(size_t n) {
  clear();
  Resize(n, n == 0, false);
  std::fill(words_, words_ + Words(), 0);
}

void TBezierNodes::Set(size_t i, const TBezierNodeData& node) { PutWhole(&words_[kWhole * i], node); }

void TBezierNodes::Pack() {
  if ((meta_ & kCorners) || LastIsFirst() || empty()) return;
  size_t n = Stored();
  const uint64_t* end = words_ + Words();
  if (n >= 2 && std::equal(words_, words_ + kWhole, end - kWhole)) {
    meta_ |= kCloses;
    --n;
  }
  const uint64_t codes = words_[kWhole - 1];
  bool corners = true;
  for (size_t i = 0; i < n && corners; ++i) {
    const uint64_t* w = &words_[kWhole * i];
    corners = w[2] == w[0] && w[4] == w[0] && w[3] == w[1] && w[5] == w[1] && w[6] == codes;
  }
  if (!corners) {
    // Whole nodes: the room of the closing copy is given back when that costs little to copy.
    if (n < Stored() && Words() <= kSmall)
      Resize(n, false, false);
    else if (n < Stored())
      meta_ = (meta_ & ~kCount) | static_cast<uint32_t>(n);  // the block keeps the copy's room
    return;
  }
  TBezierNodes packed;
  packed.Resize(n, true, false);
  for (size_t i = 0; i < n; ++i) packed.words_[2 * i] = words_[kWhole * i], packed.words_[2 * i + 1] = words_[kWhole * i + 1];
  packed.words_[2 * n] = codes;
  packed.meta_ |= meta_ & kCloses;
  packed.Swap(*this);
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

TNodeList& TNodeList::operator=(const TNodeList& other) {
  if (this == &other) return *this;
  TNodeList copy;
  copy.count_ = other.count_, copy.closes_ = other.closes_;
  if (other.whole_) {
    copy.whole_ = new TNodeData[other.count_];
    std::copy_n(other.whole_, other.count_, copy.whole_);
  } else if (other.xy_) {
    const size_t kept = 2 * (other.count_ - (other.closes_ ? 1 : 0));
    copy.xy_ = new double[kept];
    std::copy_n(other.xy_, kept, copy.xy_);
  }
  Swap(copy);
  return *this;
}

TNodeList& TNodeList::operator=(const std::vector<TNodeData>& nodes) {
  if (nodes.size() > UINT32_MAX) throw std::length_error("too many vertices in one sub-path");
  TNodeList made;
  made.count_ = static_cast<uint32_t>(nodes.size());
  bool anchors = !nodes.empty();
  for (size_t i = 0; i < nodes.size() && anchors; ++i)
    anchors = nodes[i].Key && nodes[i].ParentIndex == static_cast<int32_t>(i);
  if (anchors) {
    const size_t n = nodes.size();
    made.closes_ = n >= 2 && Bits(nodes[n - 1].X) == Bits(nodes[0].X) && Bits(nodes[n - 1].Y) == Bits(nodes[0].Y);
    const size_t kept = made.closes_ ? n - 1 : n;
    made.xy_ = new double[2 * kept];
    for (size_t i = 0; i < kept; ++i) made.xy_[2 * i] = nodes[i].X, made.xy_[2 * i + 1] = nodes[i].Y;
  } else if (!nodes.empty()) {
    made.whole_ = new TNodeData[nodes.size()];
    std::copy(nodes.begin(), nodes.end(), made.whole_);
  }
  Swap(made);
  return *this;
}

TNodeData* TNodeList::Whole() {
  if (!whole_ && count_) {
    auto* whole = new TNodeData[count_];
    for (size_t i = 0; i < count_; ++i) whole[i] = (*this)[i];
    whole_ = whole;
    delete[] xy_;
    xy_ = nullptr;
    closes_ = false;
  }
  return whole_;
}

void TNodeList::Set(size_t i, const TNodeData& node) { Whole()[i] = node; }

void TNodeList::pop_back() {
  Whole();
  --count_;
}

}  // namespace illustrator
