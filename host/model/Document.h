// The simulated editor's document model: what the library reads and writes through automation,
// in points with y up, as the real editor keeps it.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/Members.h"

namespace host {

struct Color {
  enum class Kind { None, RGB, CMYK, Gray, Spot };
  Kind kind = Kind::None;
  double c1 = 0, c2 = 0, c3 = 0, c4 = 0;  // red green blue, or cyan magenta yellow black, or grey
  static Color Rgb(double r, double g, double b) { return {Kind::RGB, r, g, b, 0}; }
  static Color Cmyk(double c, double m, double y, double k) { return {Kind::CMYK, c, m, y, k}; }
  static Color Gray(double g) { return {Kind::Gray, g, 0, 0, 0}; }
  bool operator==(const Color&) const = default;
};

// The paint of a path or compound path.
struct PathPaint {
  bool filled = true;
  Color fill = Color::Rgb(255, 255, 255);
  bool stroked = true;
  Color stroke = Color::Rgb(0, 0, 0);
  double strokeWidth = 1;
};

struct PathPoint {
  double ax = 0, ay = 0;  // anchor
  double lx = 0, ly = 0;  // left direction
  double rx = 0, ry = 0;  // right direction
  int pointType = 2;      // corner
  int selected = 0;
  static PathPoint Corner(double x, double y) { return {x, y, x, y, x, y, 2, 0}; }
};

// Page item type codes as the editor numbers them: the client's own list.
using ItemType = base::PageItemType;
using base::kCompoundPath, base::kGraph, base::kGroup, base::kMesh, base::kPath, base::kPlaced, base::kPluginItem,
    base::kRaster, base::kSymbol, base::kText, base::kLegacyText, base::kNonNative;

struct Item;
using ItemPtr = std::shared_ptr<Item>;

// Where an item was last seen in a list of one kind: the list's serial and the item's slot there.
struct ListHint {
  uint32_t list = 0;  // the low bits of the serial: a hint is checked before it is used
  uint32_t slot = 0;
};

// A list of items in document order (a layer's items, a container's children, a selection). It
// reads like a vector; besides, an item is taken out by identity and its place found in
// logarithmic time: each item keeps a hint of its slot, checked before it is trusted (an item
// that is not where its hint says is looked for), and a removal leaves a hole that a Fenwick
// tree of the live slots counts past. The holes go when they outnumber the items, or before the
// list is walked or handed out as a vector.
class ItemList {
 public:
  enum Kind { kContainer = 0, kSelection = 1 };  // an item may be in one list of each kind
  using iterator = std::vector<ItemPtr>::iterator;
  using const_iterator = std::vector<ItemPtr>::const_iterator;

  ItemList() = default;
  explicit ItemList(Kind kind);
  ItemList(std::vector<ItemPtr> items);  // NOLINT: reads like a vector
  ItemList(std::initializer_list<ItemPtr> items);
  ItemList(const ItemList& o);
  ItemList(ItemList&& o) noexcept = default;
  ~ItemList();
  // Assignments keep the list's kind and serial.
  ItemList& operator=(const ItemList& o);
  ItemList& operator=(ItemList&& o);
  ItemList& operator=(std::vector<ItemPtr> items);
  ItemList& operator=(std::initializer_list<ItemPtr> items);

  size_t size() const { return body_ ? body_->raw.size() - body_->holes : 0; }
  bool empty() const { return size() == 0; }
  const ItemPtr& operator[](size_t i) const { return body_->raw[Slot(i)]; }
  ItemPtr& operator[](size_t i);
  const ItemPtr& at(size_t i) const;
  const ItemPtr& front() const { return (*this)[0]; }
  const ItemPtr& back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return Items().begin(); }
  const_iterator end() const { return Items().end(); }
  iterator begin() { return Walk().begin(); }
  iterator end() { return Walk().end(); }
  auto rbegin() const { return Items().rbegin(); }
  auto rend() const { return Items().rend(); }
  auto rbegin() { return Walk().rbegin(); }
  auto rend() { return Walk().rend(); }
  void push_back(ItemPtr item);
  iterator insert(const_iterator at, ItemPtr item);
  iterator erase(const_iterator at);
  void clear();
  // The items without holes, as a vector.
  const std::vector<ItemPtr>& Items() const;
  operator const std::vector<ItemPtr>&() const { return Items(); }  // NOLINT
  // The same, to change: the hints are looked at again before the next lookup.
  std::vector<ItemPtr>& Edit();

  // Takes the item out, leaving it to the caller; null when it is not in the list.
  ItemPtr Take(const Item* item);
  // The 1-based place of the item, 0 when it is not in the list.
  size_t PositionOf(const Item* item) const;
  // Whether the item's hint names this list (a quick first guess among several lists).
  bool Hinted(const Item* item) const;

 private:
  // Made with the first item, so that the many lists that stay empty (a path's children) cost
  // one pointer; it moves with the list, and with it the serial the items' hints name.
  struct Body {
    explicit Body(Kind k);
    std::vector<ItemPtr> raw;  // null where an item was taken out
    std::vector<uint32_t> counts;  // Fenwick tree of live slots, while there are holes
    uint32_t serial;
    uint32_t holes = 0;
    Kind kind;
    bool hinted = false;  // every item's hint names its slot here
  };
  Body& Made() const;
  // The items to walk and change in place: an empty list gets no body for it.
  std::vector<ItemPtr>& Walk();
  size_t Slot(size_t i) const;  // the slot of the i-th live item
  size_t Find(const Item* item) const;  // its slot, or npos
  void Reindex() const;                 // every item's hint, from scratch
  void Compact() const;
  void BuildCounts() const;
  void Count(size_t slot, int delta) const;
  size_t LiveBefore(size_t slot) const;

  mutable std::unique_ptr<Body> body_;
};

// An affine map of the plane: x' = a x + c y + e, y' = b x + d y + f (SVG's matrix(a b c d e f)).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // The map that applies o first, then this one.
  Matrix operator*(const Matrix& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
  }
  bool operator==(const Matrix&) const = default;
  void Apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + e;
    oy = b * x + d * y + f;
  }
  double Det() const { return a * d - b * c; }
  static Matrix Translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static Matrix Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix Rotate(double degrees) {
    const double r = degrees * 3.14159265358979323846 / 180;
    return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
  }
  static Matrix SkewX(double degrees) { return {1, 0, std::tan(degrees * 3.14159265358979323846 / 180), 1, 0, 0}; }
  static Matrix SkewY(double degrees) { return {1, std::tan(degrees * 3.14159265358979323846 / 180), 0, 1, 0, 0}; }
};

// A value that most items leave at its default, kept on the heap only when it is not: such an item
// holds one null pointer instead of the value. Reads and compares as the value it holds.
template <class T>
class Sparse {
 public:
  Sparse() = default;
  Sparse(const T& v) { *this = v; }  // NOLINT: reads like the value
  Sparse(const Sparse& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Sparse(Sparse&&) noexcept = default;
  Sparse& operator=(const Sparse& o) { return this == &o ? *this : *this = o.Get(); }
  Sparse& operator=(Sparse&&) noexcept = default;
  Sparse& operator=(const T& v) {
    if (v == T{})
      p_.reset();
    else if (p_)
      *p_ = v;
    else
      p_ = std::make_unique<T>(v);
    return *this;
  }
  const T& Get() const {
    static const T none{};
    return p_ ? *p_ : none;
  }
  operator const T&() const { return Get(); }  // NOLINT: reads like the value
  const T* operator->() const { return &Get(); }
  // The value to change in place.
  T& Edit() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }
  friend bool operator==(const Sparse& x, const Sparse& y) { return x.Get() == y.Get(); }
  friend bool operator==(const Sparse& x, const T& y) { return x.Get() == y; }

 private:
  std::unique_ptr<T> p_;
};

// Every move and scale applied to an item: most are never moved.
using SparseMatrix = Sparse<Matrix>;

// The place and size of an item that is neither a path nor a container, y up.
struct OtherBox {
  double left = 0, top = 0, width = 0, height = 0;
  bool operator==(const OtherBox&) const = default;
};

// A loaded item's one link to the file it was read from: the element, and what the editor did to
// the item since that the file does not say. The SVG writer changes only what this tells changed;
// copies of the item carry it too and are written as copies of the element.
struct SourceRef {
  uint32_t document = 0;     // the loaded file's serial; 0 for an item made in the editor
  uint32_t element : 30 = 0;  // the file's own index of the element (a file the reader takes has far fewer)
  bool copy : 1 = false;      // a copy of the item the element was read as
  bool reshaped : 1 = false;  // its points were set, not only moved and scaled
  // Every move and scale applied to it (and to any group or compound path around it), in points.
  SparseMatrix moved;
};

// The box of one path's points and curves, kept with points nobody has changed since.
struct PointsBox {
  double left, top, right, bottom;
};

// The points of a path. Copies of a path share them until one of them is changed, and a move is
// kept as one offset added to each coordinate as it is read (the very sum a move in place would
// have stored), so a copy that was only moved costs no copy of its points. A second move, a
// scale or any write through the writable accessors first stores the pending offset in the
// points. Reads through a const path see the points by value; the writable accessors give the
// path its own points.
class PathPoints {
 public:
  // Walks the points as they read, by value.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = PathPoint;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = PathPoint;
    const_iterator() = default;
    const_iterator(const PathPoints* of, size_t at) : of_(of), at_(at) {}
    PathPoint operator*() const { return (*of_)[at_]; }
    const_iterator& operator++() { return ++at_, *this; }
    const_iterator operator++(int) { const_iterator t = *this; ++at_; return t; }
    bool operator==(const const_iterator& o) const { return at_ == o.at_; }

   private:
    const PathPoints* of_ = nullptr;
    size_t at_ = 0;
  };

  PathPoints() = default;
  PathPoints(const PathPoints& o) : body_(Body::Hold(o.body_)), move_(o.move_ ? std::make_unique<Offset>(*o.move_) : nullptr) {}
  PathPoints(PathPoints&& o) noexcept : body_(std::exchange(o.body_, nullptr)), move_(std::move(o.move_)) {}
  PathPoints& operator=(const PathPoints& o) {
    if (this != &o) {
      Body* held = Body::Hold(o.body_);
      Body::Release(body_);
      body_ = held;
      move_ = o.move_ ? std::make_unique<Offset>(*o.move_) : nullptr;
    }
    return *this;
  }
  PathPoints& operator=(PathPoints&& o) noexcept {
    if (this != &o) {
      Body::Release(body_);
      body_ = std::exchange(o.body_, nullptr);
      move_ = std::move(o.move_);
    }
    return *this;
  }
  ~PathPoints() { Body::Release(body_); }
  PathPoints(std::vector<PathPoint> pts);  // NOLINT: reads like a vector
  PathPoints(std::initializer_list<PathPoint> pts) : PathPoints(std::vector<PathPoint>(pts)) {}
  PathPoints& operator=(std::vector<PathPoint> pts);
  PathPoints& operator=(std::initializer_list<PathPoint> pts) { return *this = std::vector<PathPoint>(pts); }

  size_t size() const { return body_ ? (body_->cornerCount ? body_->cornerCount : body_->points.size()) : 0; }
  bool empty() const { return size() == 0; }
  PathPoint operator[](size_t i) const {
    PathPoint p = body_->cornerCount ? PathPoint::Corner(body_->Corners()[i].x, body_->Corners()[i].y) : body_->points[i];
    if (move_) {
      const double dx = move_->dx, dy = move_->dy;
      p.ax += dx, p.lx += dx, p.rx += dx;
      p.ay += dy, p.ly += dy, p.ry += dy;
    }
    return p;
  }
  PathPoint front() const { return (*this)[0]; }
  PathPoint back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // The points to change: this path's own, with any pending move stored in them.
  std::vector<PathPoint>& Edit();
  PathPoint& operator[](size_t i) { return Edit()[i]; }
  std::vector<PathPoint>::iterator begin() { return Edit().begin(); }
  std::vector<PathPoint>::iterator end() { return Edit().end(); }
  void push_back(const PathPoint& p) { Edit().push_back(p); }

  // Moves every point; kept pending while it is the only move since the points were stored.
  void Translate(double dx, double dy);
  // Whether the two share one store of points (copies nobody has changed yet).
  bool Shares(const PathPoints& o) const { return body_ && body_ == o.body_; }

  // The box kept for these points read as a path closed or not; null when none is kept or the
  // points are read with a pending move. Paths of fewer than kKeptBoxPoints points keep none.
  static constexpr size_t kKeptBoxPoints = 32;
  const PointsBox* KeptBox(bool closed) const;
  void KeepBox(bool closed, const PointsBox& box) const;

 private:
  // A plain corner: both directions on the anchor, a corner point, not selected. Most paths (the
  // outlines of rectangles, polygons, lines, text converted to straight strokes) are made of them
  // only, and keep two numbers a point instead of six and two codes.
  struct Anchor {
    double x, y;
  };
  // The store of points that copies share: one block, counted by its holders, with the plain
  // corners (when every point is one) right after it.
  struct Body {
    // The box of the stored points, for `closed`, once asked for (kept for long paths only).
    struct Kept {
      PointsBox box;
      bool closed;
    };
    std::atomic<uint32_t> holders{1};
    uint32_t cornerCount = 0;          // the points as plain corners, when not 0
    std::vector<PathPoint> points;     // else the points
    mutable std::unique_ptr<Kept> kept;

    Anchor* Corners() { return std::launder(reinterpret_cast<Anchor*>(reinterpret_cast<char*>(this) + sizeof(Body))); }
    const Anchor* Corners() const {
      return std::launder(reinterpret_cast<const Anchor*>(reinterpret_cast<const char*>(this) + sizeof(Body)));
    }
    // A body of `corners` plain corners (0: of whole points), held once.
    static Body* Make(uint32_t corners);
    static Body* Hold(Body* b) {
      if (b) b->holders.fetch_add(1, std::memory_order_relaxed);
      return b;
    }
    static void Release(Body* b);
  };
  static_assert(sizeof(Body) % alignof(Anchor) == 0, "the corners follow the body");
  // Gives the path its own points with the pending offset stored in them; `full` also turns plain
  // corners into whole points, for the writable accessors.
  void Settle(bool full);

  // The pending move, added to each coordinate as it is read; none for a path that was not moved.
  struct Offset {
    double dx, dy;
  };
  Body* body_ = nullptr;
  std::unique_ptr<Offset> move_;
};

struct Item {
  int16_t type = kPath;  // an ItemType
  // paths
  bool closed = false;
  bool evenodd = false;
  // paint
  bool filled = true;
  bool stroked = true;
  // Set when the item was deleted from its document (or its container was freed while the item
  // was still referenced): every member of it then fails, as a deleted item's do in the editor.
  bool removed = false;
  std::string name;
  PathPoints points;
  Color fill = Color::Rgb(255, 255, 255);
  Color stroke = Color::Rgb(0, 0, 0);
  double strokeWidth = 1;
  // groups and compound paths
  ItemList children;
  Item* parent = nullptr;
  // items that are neither paths nor containers keep their bounds (on the heap: most items are paths)
  Sparse<OtherBox> box;
  // where the item was loaded from, and what was done to it since
  SourceRef source;
  // Its slot in the lists that hold it, one of each kind; a hint, checked before it is used.
  mutable ListHint hint[2];

  Item() = default;
  Item(const Item&) = default;
  Item& operator=(const Item&) = default;
  // Frees the tree without recursion, so deep nesting cannot exhaust the stack.
  ~Item();

  static ItemPtr Path(std::vector<PathPoint> pts, bool closed);
  static ItemPtr Container(int type, std::vector<ItemPtr> children);
  static ItemPtr Other(int type, double left, double top, double width, double height);
  // A deep copy; the items of a loaded file in it are copies of their elements.
  ItemPtr Clone() const;
};

struct Bounds {
  double left, top, right, bottom;  // y up: top > bottom
};

// The geometric bounds of an item (the exact extremes of its curves).
bool ItemBounds(const Item& item, Bounds& out);
// Moves an item and everything in it. Writing an item's Position does this. Every change of an
// item's place or size goes through these two, which keep Item::source.moved.
void TranslateItem(Item& item, double dx, double dy);
// Scales an item about (ox, oy). Writing Width or Height scales the item along that axis about
// the top-left corner of its bounds, so its Position stays where it was; an item whose extent
// on that axis is 0 (a straight vertical or horizontal line) is left as it is.
void ScaleItem(Item& item, double sx, double sy, double ox, double oy);
// A compound path has one paint: the paint of `from` is given to the outermost compound path
// that holds it and to every path inside that one. An item outside compound paths keeps its own.
void SharePaint(Item& from);
// Gives the item the paint.
void SetPaint(Item& item, const PathPaint& paint);
PathPaint PaintOf(const Item& item);
// Whether the item is still in a document: neither it nor a container above it was deleted.
bool IsLive(const Item& item);
// Marks the item and everything inside it as deleted.
void MarkRemoved(Item& item);
// The exact arc length of a path (adaptive quadrature on every cubic segment).
double PathLength(const Item& path);

struct Layer {
  std::string name;
  ItemList items;  // in document order, bottom first
  int source = -1;             // the layer's index in the loaded file; -1 for a layer made since
};

// The file a document was loaded from, as the SVG reader keeps it (defined there).
struct SourceDocument;

struct Document {
  Document();
  // Tells documents apart: an object of a closed document never passes for one of the next.
  uint64_t serial;
  std::string fullName;
  struct Artboard {
    double left, top, right, bottom;
  };
  std::vector<Artboard> artboards = {{0, 841.89, 595.28, 0}};  // A4 in points
  int activeArtboard = 0;
  std::vector<Layer> layers = {Layer{"Layer 1", {}}};
  int activeLayer = 0;
  ItemList selection{ItemList::kSelection};  // top-level selected items, in selection order
  // The file as loaded, never changed: writing the document writes it back with the changes
  // made since. Null for a document made in the editor.
  std::shared_ptr<const SourceDocument> source;
  // What a path, compound path, rectangle or ellipse made through automation is painted with
  // until paint is written to it: the editor's defaults for a new document, a white fill and a
  // black stroke of 1 pt. A member added to a compound path takes the compound path's paint
  // instead, as a compound path has one paint for all its members.
  PathPaint newPathPaint;

  // Removes an item wherever it is, and from the selection; the item is marked deleted.
  void Remove(const Item* item);
  // The 1-based place of the item in its container (its group or compound path, or its layer),
  // bottom first; 0 when it is in none.
  int ZOrderPosition(const Item* item) const;
};

// A canonical text of a document: layers, items with their type, name and geometry (coordinates
// in points rounded to 1e-4), and the selection, so two documents compare as strings.
std::string DumpDocument(const Document& doc);

// Call counting and fault injection, shared by every object of one editor.
struct Faults {
  std::map<std::string, int> calls;  // per member label
  int total = 0;
  int failAtCall = 0;                 // fail the n-th call (1-based); 0: never
  std::set<std::string> failMembers;  // fail every call of these members
  // Called as each call arrives, before it is counted: the document then holds the changes of
  // the calls before it.
  std::function<void()> beforeCall;
  bool keepLog = false;               // record every call's label in `log`, in order
  std::vector<std::string> log;
  // Counts the call; true when it must fail.
  bool Enter(const std::string& member);
};

struct Editor {
  std::unique_ptr<Document> document;  // the active document, or none
  Faults faults;
};

}  // namespace host
