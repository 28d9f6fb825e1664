// The records that hold the geometry of the selection, and the one collection result ShapeData.
// Lengths and coordinates are millimetres with y up; integer coordinates are 1/10000 mm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/RowText.h"
#include "illustrator/Automation.h"
#include "ui/vcl/Graphics.h"

namespace illustrator {

using vcl::TColor;

struct TBoundRect {
  double Left = 0, Right = 0, Bottom = 0, Top = 0;
  // The start value of every union.
  static TBoundRect Empty() {
    constexpr double big = std::numeric_limits<double>::max();
    return {big, -big, big, -big};
  }
  bool IsEmpty() const { return Left > Right || Bottom > Top; }
  void Add(const TBoundRect& r);
  void Add(double x, double y);
};

struct TBezierNodeData {
  double X = 0, Y = 0;      // the anchor
  double plx = 0, ply = 0;  // left direction point, toward the previous node
  double prx = 0, pry = 0;  // right direction point, toward the next node
  int32_t Type_ = 0;
  int32_t Selected = 0;
};

struct TBezierINTNodeData {
  int32_t X = 0, Y = 0, plx = 0, ply = 0, prx = 0, pry = 0;
  int32_t Type_ = 0;
};

struct TSegmentData {
  double StartNodePositionX = 0, StartNodePositionY = 0;
  double EndNodePositionX = 0, EndNodePositionY = 0;
  double StartingControlPointX = 0, StartingControlPointY = 0;
  double EndingControlPointX = 0, EndingControlPointY = 0;
  int16_t Type_ = 0;
};

struct TNodeData {
  double X = 0, Y = 0;
  bool Key = false;         // the vertex is a Bezier anchor
  int32_t ParentIndex = 0;  // index of that anchor in Bezier, -1 for a subdivision vertex
};

struct TPoint {
  int32_t X = 0, Y = 0;
  bool b = false;
  int32_t ParentIndex = 0;
};

struct TSbpData;

// Positions 0 .. n - 1 of a sequence whose items are made when they are read.
template <class Seq, class Item>
class TIndexIterator {
 public:
  using value_type = Item;
  using difference_type = std::ptrdiff_t;
  using reference = Item;
  TIndexIterator() = default;
  TIndexIterator(const Seq* seq, size_t i) : seq_(seq), i_(i) {}
  Item operator*() const { return (*seq_)[i_]; }
  TIndexIterator& operator++() { return ++i_, *this; }
  TIndexIterator operator++(int) {
    TIndexIterator t = *this;
    ++i_;
    return t;
  }
  bool operator==(const TIndexIterator& o) const { return i_ == o.i_; }

 private:
  const Seq* seq_ = nullptr;
  size_t i_ = 0;
};

// The flattened polyline of a sub-path, read as values. A polyline whose every vertex is a Bezier
// anchor in order (Key set, ParentIndex its own index), as a polygon's is, keeps two numbers a
// vertex (16 bytes instead of 24), and a last vertex that repeats the first bit for bit, as a
// closed polygon's does, is read from the first. Any other polyline keeps whole vertices. A
// vertex reads back as the same bits either way; Set, pop_back and clear change it.
class TNodeList {
 public:
  using value_type = TNodeData;
  using iterator = TIndexIterator<TNodeList, TNodeData>;
  using const_iterator = iterator;

  TNodeList() = default;
  TNodeList(const TNodeList& other) { *this = other; }
  TNodeList(TNodeList&& other) noexcept { Swap(other); }
  TNodeList& operator=(const TNodeList& other);
  ~TNodeList() {
    delete[] whole_;
    delete[] xy_;
  }
  TNodeList& operator=(TNodeList&& other) noexcept {
    TNodeList taken;
    taken.Swap(other);
    Swap(taken);
    return *this;
  }
  // The vertices, in the form they allow, in storage of their size.
  TNodeList& operator=(const std::vector<TNodeData>& nodes);
  void assign(size_t n, const TNodeData& node) { *this = std::vector<TNodeData>(n, node); }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  TNodeData operator[](size_t i) const {
    if (whole_) return whole_[i];
    if (closes_ && i + 1 == count_) return {xy_[0], xy_[1], true, static_cast<int32_t>(i)};
    return {xy_[2 * i], xy_[2 * i + 1], true, static_cast<int32_t>(i)};
  }
  TNodeData front() const { return (*this)[0]; }
  TNodeData back() const { return (*this)[count_ - 1]; }
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, count_}; }

  void Set(size_t i, const TNodeData& node);
  void pop_back();
  void clear() { TNodeList().Swap(*this); }
  // Whether the vertices are kept two numbers a vertex.
  bool Compact() const { return xy_ != nullptr; }

 private:
  TNodeData* Whole();  // the vertices as whole ones, turned so when they were not
  void Swap(TNodeList& o) noexcept {
    std::swap(whole_, o.whole_), std::swap(xy_, o.xy_), std::swap(count_, o.count_), std::swap(closes_, o.closes_);
  }
  // Plain pointers, so that a sub-path's record keeps a standard layout (its views find it from
  // their own offsets).
  TNodeData* whole_ = nullptr;
  double* xy_ = nullptr;
  uint32_t count_ = 0;
  bool closes_ = false;  // compact, and the last vertex is the first read again
};

// The Bezier nodes of a sub-path, read as values. When every node is a plain corner (both
// handles on its anchor, bit for bit) and all share one Type_ and one Selected, as the nodes of
// rectangles and polygons do, two numbers a node are kept and the codes once (16 bytes a node
// instead of 56); any other sequence keeps whole nodes. A last node that is a copy of the first,
// as a closed path's is, is not kept again. A node reads back as the same bits either way.
class TBezierNodes {
 public:
  using value_type = TBezierNodeData;
  using iterator = TIndexIterator<TBezierNodes, TBezierNodeData>;
  using const_iterator = iterator;

  TBezierNodes() = default;
  TBezierNodes(std::initializer_list<TBezierNodeData> nodes) { assign(nodes.begin(), nodes.end()); }
  TBezierNodes(const TBezierNodes& other);
  TBezierNodes(TBezierNodes&& other) noexcept : words_(other.words_), meta_(other.meta_) {
    other.words_ = nullptr, other.meta_ = 0;
  }
  TBezierNodes& operator=(const TBezierNodes& other);
  TBezierNodes& operator=(TBezierNodes&& other) noexcept;
  TBezierNodes& operator=(std::initializer_list<TBezierNodeData> nodes) {
    assign(nodes.begin(), nodes.end());
    return *this;
  }
  ~TBezierNodes() { delete[] words_; }
  // Replaces the nodes with those of [first, last), in the form they allow, in storage of their size.
  void assign(const TBezierNodeData* first, const TBezierNodeData* last);

  size_t size() const { return Stored() + LastIsFirst(); }
  bool empty() const { return Stored() == 0; }
  TBezierNodeData operator[](size_t i) const;
  TBezierNodeData front() const { return (*this)[0]; }
  TBezierNodeData back() const { return (*this)[size() - 1]; }
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

  void push_back(const TBezierNodeData& node);
  // For nodes read one at a time: n whole nodes, all zero, each then set in place, and the
  // sequence packed once they are all known. A long path of curves takes no more than its whole
  // nodes on the way; one of corners takes its whole nodes until it is packed.
  void AssignWhole(size_t n);
  void Set(size_t i, const TBezierNodeData& node);  // only between AssignWhole and Pack
  void Pack();
  void clear() { TBezierNodes().Swap(*this); }
  // Whether the nodes are kept two numbers a node; whether the last one is the first read again.
  bool Compact() const { return (meta_ & kCorners) && !empty(); }
  bool LastIsFirst() const { return meta_ & kCloses; }

 private:
  static constexpr size_t kWhole = 7;  // words a whole node takes: six coordinates and the codes
  // The node count kept and the form, in one word beside the pointer, so that the record of a
  // sub-path holds 12 bytes for its nodes.
  static constexpr uint32_t kCorners = 1u << 31;  // two words a node, then the codes
  static constexpr uint32_t kCloses = 1u << 30;   // one node more than kept: a copy of the first
  static constexpr uint32_t kGrown = 1u << 29;    // grown by push_back: room for the next power of two
  static constexpr uint32_t kCount = kGrown - 1;
  size_t Stored() const { return meta_ & kCount; }
  size_t Words() const;
  static size_t WordsFor(size_t nodes, bool corners) { return nodes == 0 ? 0 : corners ? 2 * nodes + 1 : kWhole * nodes; }
  // Room for `nodes` nodes in the given form (up to the next power of two of their words when
  // grown), the words kept so far copied as far as they go.
  void Resize(size_t nodes, bool corners, bool grown);
  void Append(const TBezierNodeData& node);
  void Swap(TBezierNodes& other) noexcept {
    std::swap(words_, other.words_);
    std::swap(meta_, other.meta_);
  }
  uint64_t* words_ = nullptr;  // the bits of x and y of each node kept then the codes; or kWhole words a node
  uint32_t meta_ = kCorners;
};

// A read-only sequence that a sub-path computes from its Bezier nodes when it is read: the control
// polygon, the cubic segments and the nodes in integer units hold nothing of their own. Each is
// a member of TSbpData that finds its sub-path from its own place in it, so copies and moves of
// a sub-path need no care. Its length is the sub-path's count field for it, never more than the
// nodes give.
template <class Item, Item (*At)(const TSbpData&, size_t), size_t (*Size)(const TSbpData&), size_t (*Offset)()>
class TNodeView {
 public:
  using value_type = Item;
  using iterator = TIndexIterator<TNodeView, Item>;
  using const_iterator = iterator;
  size_t size() const { return Size(Owner()); }
  bool empty() const { return size() == 0; }
  Item operator[](size_t i) const { return At(Owner(), i); }
  Item front() const { return At(Owner(), 0); }
  Item back() const { return At(Owner(), size() - 1); }
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

 private:
  const TSbpData& Owner() const {
    return *reinterpret_cast<const TSbpData*>(reinterpret_cast<const char*>(this) - Offset());
  }
};

namespace views {
TBezierNodeData OrderedAt(const TSbpData& s, size_t i);
size_t OrderedSize(const TSbpData& s);
size_t OrderedOffset();
TSegmentData SegmentAt(const TSbpData& s, size_t i);
size_t SegmentSize(const TSbpData& s);
size_t SegmentOffset();
TBezierINTNodeData IntAt(const TSbpData& s, size_t i);
size_t IntSize(const TSbpData& s);
size_t IntOffset();
}  // namespace views

// One sub-path. The fields are ordered by size, so the record has no padding between them.
struct TSbpData {
  double Length = 0;
  double Area = 0;
  TBoundRect BoundBox;
  Variant OriginalPath;
  TNodeList Node;
  [[no_unique_address]] TBezierNodes Bezier;  // the fields after it may sit in its last 4 bytes
  int32_t BezierCount = 0;
  int32_t BezierINTCount = 0;
  int32_t BezierORDEREDCount = 0;
  int32_t SegmentCount = 0;
  int32_t NodeCount = 0;
  uint16_t Attr = 0;
  int16_t Direction = 0;
  bool Closed = false;
  bool Evenodd = false;
  bool IsCurve = false;
  bool IsOutside = false;
  // The nodes in integer units: each Double field of a node in 1/10000 mm, rounded to the nearest
  // unit and held within 32 bits; Type_ copied. BezierINTCount long (the flattening sets it).
  [[no_unique_address]] TNodeView<TBezierINTNodeData, views::IntAt, views::IntSize, views::IntOffset> BezierINT;
  // The control polygon as one point list, anchor, handle, handle, anchor...; only X and Y are
  // set. BezierORDEREDCount long (3 x BezierCount - 2 once the collection has built it).
  [[no_unique_address]] TNodeView<TBezierNodeData, views::OrderedAt, views::OrderedSize, views::OrderedOffset>
      BezierORDERED;
  // Segment i runs through control polygon points 3i to 3i + 3; a straight one has both control
  // points at its midpoint. SegmentCount long.
  [[no_unique_address]] TNodeView<TSegmentData, views::SegmentAt, views::SegmentSize, views::SegmentOffset> Segment;
};

// One shape. The fields are ordered by size, so the record has no padding between them.
struct TOneShapeData {
  std::vector<TSbpData> Sbp;
  Variant OriginalShape;
  TBoundRect BoundBox;
  double Length = 0;
  base::RowText Name;
  int32_t SbpCount = 0;
  TColor Color = 0;
  bool Enabled = false;
  // Whether BoundBox was read; a failed read leaves it all zero, which the editing tools must
  // not take for the item's place.
  bool BoundBoxRead = false;
};

struct TShapeData {
  int32_t count = 0;
  std::vector<TOneShapeData> Shape;
  std::string FileName;
  int32_t NotCurves = 0;
  double PageSizeX = 0, PageSizeY = 0;
  double PageOriginX = 0, PageOriginY = 0;
  TBoundRect BoundBox;
  // Whether the box of every shape was read: a collection that failed on one has no place for it.
  bool EveryBoundBoxRead() const {
    for (const auto& s : Shape)
      if (!s.BoundBoxRead) return false;
    return true;
  }
};

// The one collection result of the library.
extern TShapeData ShapeData;

// Millimetres to integer units (1/10000 mm), rounded to the nearest unit: a point read as
// 9.999999999999998 mm (10 mm after the trip through points) is 100000 units. Values that are not
// finite or do not fit 32 bits are held at the nearest representable value.
int32_t ToIntegerUnits(double mm);

// Millimetres per point.
constexpr double kMmPerPoint = 25.4 / 72;

}  // namespace illustrator
