/*
 * Holds the drawing's items, their geometry and paint, and the documents that own them. Items form
 * trees through their children lists, with plain pointers back to the parent, and walks over a
 * tree use a stack of their own in place of recursion. ItemList makes removal cheap by leaving
 * holes and closing them later, with hints in the items to find their slots; it does this upkeep
 * inside const methods too, so a read may rearrange its storage. PathPoints lets copies share one
 * body and puts a translation off until the points are edited or moved again.
 */
#include "Document.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace host {

namespace {
uint32_t NextListSerial() {
  static uint32_t next = 0;
  return ++next;
}
constexpr size_t kNowhere = SIZE_MAX;
}  // namespace

ItemList::Body::Body(Kind k) : serial(NextListSerial()), kind(k) {}

ItemList::ItemList(Kind kind) : body_(std::make_unique<Body>(kind)) {}
ItemList::ItemList(std::vector<ItemPtr> items) { *this = std::move(items); }
ItemList::ItemList(std::initializer_list<ItemPtr> items) : ItemList(std::vector<ItemPtr>(items)) {}
// The copy shares the items but gets a body and serial of its own. The kind is set first because
// the assignment leaves it as it is.
ItemList::ItemList(const ItemList& o) {
  if (!o.body_) return;
  Made().kind = o.body_->kind;
  *this = o.Items();
}
ItemList::~ItemList() = default;

ItemList& ItemList::operator=(const ItemList& o) {
  if (this != &o) *this = o.Items();
  return *this;
}
// Only the vector changes hands: both lists keep their own body, serial and kind, so the hints of
// the moved items still name the old list until Reindex runs on the new one.
ItemList& ItemList::operator=(ItemList&& o) {
  if (this != &o) {
    *this = std::move(o.Edit());
    o.clear();
  }
  return *this;
}
ItemList& ItemList::operator=(std::vector<ItemPtr> items) {
  if (!body_ && items.empty()) return *this;
  Body& b = Made();
  b.raw = std::move(items);
  b.holes = 0;
  b.counts.clear();
  b.hinted = false;
  return *this;
}
ItemList& ItemList::operator=(std::initializer_list<ItemPtr> items) { return *this = std::vector<ItemPtr>(items); }

ItemList::Body& ItemList::Made() const {
  if (!body_) body_ = std::make_unique<Body>(kContainer);
  return *body_;
}

ItemPtr& ItemList::operator[](size_t i) {
  Made().hinted = false;  // the caller may put another item there
  return body_->raw[Slot(i)];
}

const ItemPtr& ItemList::at(size_t i) const {
  if (i >= size()) throw std::out_of_range("item list index");
  return (*this)[i];
}

void ItemList::push_back(ItemPtr item) {
  Body& b = Made();
  // An item has one hint per list kind, so lists of different kinds do not overwrite each other's.
  if (item) item->hint[b.kind] = {b.serial, static_cast<uint32_t>(b.raw.size())};
  b.raw.push_back(std::move(item));
  if (!b.counts.empty()) {
    // The new slot's node covers the slots below it down to its lowest set bit.
    const size_t k = b.raw.size();
    // k & (~k + 1) is the lowest set bit. For k = 6 it is 2, so the node covers slots 5 and 6,
    // counted from 1: the new item plus LiveBefore(5) - LiveBefore(4).
    b.counts.push_back(static_cast<uint32_t>(1 + LiveBefore(k - 1) - LiveBefore(k - (k & (~k + 1)))));
  }
}

ItemList::iterator ItemList::insert(const_iterator at, ItemPtr item) {
  const auto offset = body_ ? at - body_->raw.cbegin() : 0;  // an empty list's iterators are of none
  Body& b = Made();
  Compact();
  b.hinted = false;
  return b.raw.insert(b.raw.begin() + offset, std::move(item));
}

ItemList::iterator ItemList::erase(const_iterator at) {
  const auto offset = body_ ? at - body_->raw.cbegin() : 0;  // an empty list's iterators are of none
  Body& b = Made();
  Compact();
  b.hinted = false;
  return b.raw.erase(b.raw.begin() + offset);
}

void ItemList::clear() {
  if (!body_) return;
  body_->raw.clear();
  body_->holes = 0;
  body_->counts.clear();
  body_->hinted = true;
}

const std::vector<ItemPtr>& ItemList::Items() const {
  static const std::vector<ItemPtr> none;
  if (!body_) return none;
  Compact();
  return body_->raw;
}

std::vector<ItemPtr>& ItemList::Walk() {
  static std::vector<ItemPtr> none;  // stays empty: its iterators reach nothing to change
  return body_ ? Edit() : none;
}

// The caller may reorder or replace anything through the result, so the holes are closed first and
// the hints given up; the next Find pays for a full Reindex.
std::vector<ItemPtr>& ItemList::Edit() {
  Compact();
  Made().hinted = false;
  return body_->raw;
}

// Removes without shifting: taking B from A, B, C, D leaves A, hole, C, D, so the hints of C and D
// stay right and only the counts change. Returns null when the item is not in the list.
ItemPtr ItemList::Take(const Item* item) {
  const size_t slot = Find(item);
  if (slot == kNowhere) return nullptr;
  Body& b = *body_;
  if (slot + 1 == b.raw.size() && b.holes == 0) {
    ItemPtr taken = std::move(b.raw.back());
    b.raw.pop_back();  // the last one leaves no hole
    return taken;
  }
  if (b.counts.empty()) BuildCounts();
  ItemPtr taken = std::move(b.raw[slot]);
  b.raw[slot] = nullptr;
  ++b.holes;
  Count(slot, -1);
  // Closing holes costs a pass, so it waits until they outnumber the live items: of 100 items
  // taken from the front, the 51st removal (51 holes, 49 left) triggers it.
  if (b.holes > 32 && b.holes > size()) Compact();
  return taken;
}

// Counts from 1 and gives 0 for an item that is not here. With A, hole, C the slot of C is 2 and
// LiveBefore(3) is 2, its position.
size_t ItemList::PositionOf(const Item* item) const {
  const size_t slot = Find(item);
  if (slot == kNowhere) return 0;
  return body_->holes == 0 ? slot + 1 : LiveBefore(slot + 1);
}

// Says only that the item's last hint of this kind names this list, not that the item is still in
// it; Document uses it to pick the layer to try first.
bool ItemList::Hinted(const Item* item) const { return body_ && item->hint[body_->kind].list == body_->serial; }

size_t ItemList::Slot(size_t i) const {
  if (!body_ || body_->holes == 0) return i;
  // The Fenwick descent to the slot with i live slots before it.
  const auto& c = body_->counts;
  const size_t n = body_->raw.size();
  // With A, hole, C, D the counts from 1 are 1, 1, 1, 3. For i = 1, rest is 2: step 4 fails on 3,
  // step 2 passes and leaves rest 1, step 1 fails, and slot 2 is C. The strict comparison carries
  // the search past holes.
  size_t pos = 0, rest = i + 1;
  for (size_t step = std::bit_floor(n); step > 0; step >>= 1)
    if (pos + step <= n && c[pos + step] < rest) pos += step, rest -= c[pos];
  return pos;
}

size_t ItemList::Find(const Item* item) const {
  if (!item || !body_) return kNowhere;
  Body& b = *body_;
  if (!b.hinted) Reindex();
  const ListHint& h = item->hint[b.kind];
  if (h.list == b.serial && h.slot < b.raw.size() && b.raw[h.slot].get() == item) return h.slot;
  // The hint names another list: the item may be in both (a copy of a list holds the same items),
  // so it is looked for, and its hint names this list again if it is here.
  for (size_t i = 0; i < b.raw.size(); ++i)
    if (b.raw[i].get() == item) {
      item->hint[b.kind] = {b.serial, static_cast<uint32_t>(i)};
      return i;
    }
  return kNowhere;
}

void ItemList::Reindex() const {
  Body& b = *body_;
  for (size_t i = 0; i < b.raw.size(); ++i)
    if (b.raw[i]) b.raw[i]->hint[b.kind] = {b.serial, static_cast<uint32_t>(i)};
  b.hinted = true;
}

// Closes the holes in place and keeps the order of the items. Slots move, so each kept item gets a
// new hint and the counts are dropped.
void ItemList::Compact() const {
  if (!body_ || body_->holes == 0) return;
  Body& b = *body_;
  size_t kept = 0;
  for (size_t i = 0; i < b.raw.size(); ++i)
    if (b.raw[i]) {
      if (kept != i) b.raw[kept] = std::move(b.raw[i]);
      b.raw[kept]->hint[b.kind] = {b.serial, static_cast<uint32_t>(kept)};
      ++kept;
    }
  b.raw.resize(kept);
  b.holes = 0;
  b.counts.clear();
}

void ItemList::BuildCounts() const {
  Body& b = *body_;
  b.counts.assign(b.raw.size() + 1, 0);
  for (size_t k = 1; k <= b.raw.size(); ++k) {
    b.counts[k] += b.raw[k - 1] ? 1 : 0;
    const size_t up = k + (k & (~k + 1));
    if (up <= b.raw.size()) b.counts[up] += b.counts[k];
  }
}

// Goes up through the nodes that cover the slot. A delta of -1 becomes the largest uint32_t, and
// unsigned wraparound makes adding it a subtraction of 1.
void ItemList::Count(size_t slot, int delta) const {
  Body& b = *body_;
  for (size_t k = slot + 1; k <= b.raw.size(); k += k & (~k + 1)) b.counts[k] += static_cast<uint32_t>(delta);
}

size_t ItemList::LiveBefore(size_t k) const {
  size_t sum = 0;
  for (; k > 0; k -= k & (~k + 1)) sum += body_->counts[k];
  return sum;
}

// Takes the tree apart through a list, since letting each child destroy its own children would
// recurse as deep as the nesting.
Item::~Item() {
  if (children.empty()) return;
  std::vector<ItemPtr> pending = std::move(children.Edit());
  children.clear();
  while (!pending.empty()) {
    ItemPtr p = std::move(pending.back());
    pending.pop_back();
    if (p.use_count() == 1) {
      // p is the last holder, so the child dies at the end of this turn; its children are moved
      // out first and its own destructor finds none left.
      for (auto& c : p->children) pending.push_back(std::move(c));
      p->children.clear();
    } else {
      // Someone still holds the child: it outlives its container, so it is cut loose and counts
      // as deleted.
      p->parent = nullptr;
      MarkRemoved(*p);
    }
  }
}

PathPoints::PathPoints(std::vector<PathPoint> pts) { *this = std::move(pts); }

namespace {

// Stricter than ==: 0.0 and -0.0 differ, and a NaN matches itself when its bits do, so a point
// stored as a corner comes back exactly.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool PlainCorner(const PathPoint& p) {
  return p.pointType == PathPoint{}.pointType && p.selected == 0 && SameBits(p.lx, p.ax) && SameBits(p.rx, p.ax) &&
         SameBits(p.ly, p.ay) && SameBits(p.ry, p.ay);
}

}  // namespace

// One block holds the body and, right behind it, its corners, so their number is fixed for good.
// It comes from ::operator new and has to go back through Release, not through delete.
PathPoints::Body* PathPoints::Body::Make(uint32_t corners) {
  void* block = ::operator new(sizeof(Body) + size_t{corners} * sizeof(Anchor));
  Body* b = new (block) Body;
  b->cornerCount = corners;
  auto* c = reinterpret_cast<char*>(block) + sizeof(Body);
  for (uint32_t i = 0; i < corners; ++i) new (c + i * sizeof(Anchor)) Anchor{0, 0};
  return b;
}

void PathPoints::Body::Release(Body* b) {
  // Only the holder that brings the count from 1 to 0 goes on to free the body. Acquire-release
  // ordering makes the other holders' earlier writes visible to it.
  if (!b || b->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  b->~Body();  // the corners are plain numbers: nothing to end
  ::operator delete(b);
}


PathPoints& PathPoints::operator=(std::vector<PathPoint> pts) {
  Body* made;
  // The compact form needs every point to be a plain corner; one smooth or selected point stores
  // them all whole.
  if (!pts.empty() && pts.size() <= UINT32_MAX && std::all_of(pts.begin(), pts.end(), PlainCorner)) {
    made = Body::Make(static_cast<uint32_t>(pts.size()));
    Anchor* c = made->Corners();
    for (size_t i = 0; i < pts.size(); ++i) c[i] = {pts[i].ax, pts[i].ay};
  } else {
    made = Body::Make(0);
    made->points = std::move(pts);
  }
  Body::Release(body_);
  body_ = made;
  move_.reset();
  return *this;
}

// Gives this path a body it alone holds and works the pending move into it. With full set, compact
// corners are also expanded; without it they keep their form.
void PathPoints::Settle(bool full) {
  const bool expand = full && body_ && body_->cornerCount;
  if (!body_) {
    body_ = Body::Make(0);
  } else if (expand || body_->holders.load(std::memory_order_acquire) > 1) {
    // A body of this path's own: the shared one stays as it is; plain corners become whole
    // points in a body without room for corners.
    Body* own = Body::Make(expand ? 0 : body_->cornerCount);
    if (expand) {
      own->points.reserve(body_->cornerCount);
      const Anchor* c = body_->Corners();
      for (uint32_t i = 0; i < body_->cornerCount; ++i) own->points.push_back(PathPoint::Corner(c[i].x, c[i].y));
    } else {
      own->points = body_->points;
      std::copy_n(body_->Corners(), body_->cornerCount, own->Corners());
    }
    Body::Release(body_);
    body_ = own;
  }
  body_->kept.reset();
  // The same sums as on whole points: a plain corner's directions are its anchor.
  if (move_) {
    const double dx = move_->dx, dy = move_->dy;
    for (auto& p : body_->points) {
      p.ax += dx, p.lx += dx, p.rx += dx;
      p.ay += dy, p.ly += dy, p.ry += dy;
    }
    Anchor* c = body_->Corners();
    for (uint32_t i = 0; i < body_->cornerCount; ++i) c[i].x += dx, c[i].y += dy;
    move_.reset();
  }
}

std::vector<PathPoint>& PathPoints::Edit() {
  Settle(true);
  return body_->points;
}

// Stores the offset without touching the body, which can stay shared. A second move first settles
// the first instead of adding the offsets, because (x + a) + b can round differently from x + (a +
// b).
void PathPoints::Translate(double dx, double dy) {
  if (empty()) return;
  if (move_) Settle(false);
  move_ = std::make_unique<Offset>(Offset{dx, dy});
}

// The box belongs to the points as stored in the body and to one value of closed, since the
// closing segment can reach further; a pending move makes it unusable.
const PointsBox* PathPoints::KeptBox(bool closed) const {
  if (!body_ || move_ || !body_->kept || body_->kept->closed != closed) return nullptr;
  return &body_->kept->box;
}

void PathPoints::KeepBox(bool closed, const PointsBox& box) const {
  if (!body_ || move_) return;
  // A short path's box is found again in less time than keeping it costs memory.
  if (size() < kKeptBoxPoints) return;
  body_->kept = std::make_unique<Body::Kept>(Body::Kept{box, closed});
}

ItemPtr Item::Path(std::vector<PathPoint> pts, bool closed) {
  auto p = std::make_shared<Item>();
  p->type = kPath;
  p->points = std::move(pts);
  p->closed = closed;
  return p;
}

ItemPtr Item::Container(int type, std::vector<ItemPtr> children) {
  auto c = std::make_shared<Item>();
  c->type = type;
  c->children = std::move(children);
  for (auto& ch : c->children) ch->parent = c.get();
  return c;
}

ItemPtr Item::Other(int type, double left, double top, double width, double height) {
  auto o = std::make_shared<Item>();
  o->type = type;
  o->box = OtherBox{left, top, width, height};
  return o;
}

ItemPtr Item::Clone() const {
  // Copies the tree without recursion, so deep nesting cannot exhaust the stack.
  auto root = std::make_shared<Item>(*this);
  root->parent = nullptr;
  std::vector<Item*> todo = {root.get()};
  while (!todo.empty()) {
    Item* it = todo.back();
    todo.pop_back();
    it->source.copy = true;
    for (auto& ch : it->children) {
      // The copied list still points at the original children; each is replaced by its copy, whose
      // parent becomes the new container. Its own children get the same when it is popped.
      ch = std::make_shared<Item>(*ch);
      ch->parent = it;
      todo.push_back(ch.get());
    }
  }
  return root;
}

namespace {

// Visits every path and other item of a tree, without recursion.
void ForEachLeaf(const Item& root, const std::function<void(const Item&)>& f) {
  std::vector<const Item*> todo = {&root};
  while (!todo.empty()) {
    const Item* it = todo.back();
    todo.pop_back();
    if (it->type == kGroup || it->type == kCompoundPath) {
      for (auto& ch : it->children) todo.push_back(ch.get());
    } else {
      f(*it);
    }
  }
}

void ForEachLeafMut(Item& root, const std::function<void(Item&)>& f) {
  std::vector<Item*> todo = {&root};
  while (!todo.empty()) {
    Item* it = todo.back();
    todo.pop_back();
    if (it->type == kGroup || it->type == kCompoundPath) {
      for (auto& ch : it->children) todo.push_back(ch.get());
    } else {
      f(*it);
    }
  }
}

struct Cubic {
  double x0, y0, x1, y1, x2, y2, x3, y3;
};

// Segment i runs from point i with its right direction to the next with its left. A closed path of
// 4 points has 4 segments, the last from point 3 to point 0; an open one has 3.
template <typename F>
void ForEachSegment(const Item& p, F&& f) {
  const size_t n = p.points.size();
  if (n == 0) return;
  const size_t segments = p.closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const PathPoint& a = p.points[i];
    const PathPoint& b = p.points[(i + 1) % n];
    f(Cubic{a.ax, a.ay, a.rx, a.ry, b.lx, b.ly, b.ax, b.ay});
  }
}

double Eval(double p0, double p1, double p2, double p3, double t) {
  double m = 1 - t;
  return m * m * m * p0 + 3 * m * m * t * p1 + 3 * m * t * t * p2 + t * t * t * p3;
}

// At most four parameters of a cubic, kept without allocating: bounds walk every segment.
struct Params {
  double t[4];
  int n = 0;
};

// Parameters in (0, 1) where the cubic's derivative in one coordinate is zero.
void Extremes(double p0, double p1, double p2, double p3, Params& ts) {
  // a t² + b t + c is a third of the derivative. The values 0, 1, 1, 0 give a = 0, b = -2, c = 1,
  // so t = 0.5, where the curve reaches 0.75. The ends 0 and 1 are left out because ItemBounds
  // adds the anchors itself.
  const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
  auto add = [&](double t) {
    if (t > 0 && t < 1) ts.t[ts.n++] = t;
  };
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) add(-c / b);
    return;
  }
  const double d = b * b - 4 * a * c;
  if (d < 0) return;
  const double s = std::sqrt(d);
  add((-b + s) / (2 * a));
  add((-b - s) / (2 * a));
}

double Speed(const Cubic& c, double t) {
  const double m = 1 - t;
  const double dx = 3 * (m * m * (c.x1 - c.x0) + 2 * m * t * (c.x2 - c.x1) + t * t * (c.x3 - c.x2));
  const double dy = 3 * (m * m * (c.y1 - c.y0) + 2 * m * t * (c.y2 - c.y1) + t * t * (c.y3 - c.y2));
  // hypot guards against overflow but costs several times a square root; it is needed only
  // where the squares overflow or underflow.
  const double s = dx * dx + dy * dy;
  if (std::isfinite(s) && s > 1e-290) return std::sqrt(s);
  return std::hypot(dx, dy);
}

// Five-point Gauss-Legendre on [a, b].
double Gauss(const Cubic& c, double a, double b) {
  static const double x[5] = {0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640};
  static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                              0.2369268850561891};
  const double h = (b - a) / 2, m = (a + b) / 2;
  double s = 0;
  for (int i = 0; i < 5; ++i) s += w[i] * Speed(c, m + h * x[i]);
  return s * h;
}

// whole is Gauss over [a, b], passed down so that it is not computed twice. The halves are
// accepted once their sum agrees with it to 1e-12, relative for lengths over 1: for 500 the margin
// is 5e-10. Otherwise each half is refined, down to depth 18.
double AdaptiveLength(const Cubic& c, double a, double b, double whole, int depth) {
  const double m = (a + b) / 2;
  const double left = Gauss(c, a, m), right = Gauss(c, m, b);
  // A length that overflows (coordinates near the largest double) cannot be refined: it is
  // returned as it is, so the work stays a few evaluations instead of 2^18.
  if (!std::isfinite(whole) || !std::isfinite(left + right)) return left + right;
  if (depth >= 18 || std::fabs(left + right - whole) <= 1e-12 * std::max(1.0, whole))
    return left + right;
  return AdaptiveLength(c, a, m, left, depth + 1) + AdaptiveLength(c, m, b, right, depth + 1);
}

}  // namespace

bool ItemBounds(const Item& item, Bounds& out) {
  // Starts inside out, so that the first point sets all four sides; if nothing is added, l stays
  // above r and the result is false.
  double l = HUGE_VAL, r = -HUGE_VAL, b = HUGE_VAL, t = -HUGE_VAL;
  auto add = [&](double x, double y) {
    l = std::min(l, x), r = std::max(r, x), b = std::min(b, y), t = std::max(t, y);
  };
  ForEachLeaf(item, [&](const Item& it) {
    if (it.type != kPath) {
      add(it.box->left, it.box->top);
      add(it.box->left + it.box->width, it.box->top - it.box->height);
      return;
    }
    // The path's own box, merged: the extremes taken in two steps are the same numbers, and
    // a box kept with unchanged points spares the pass (a copy asks its master's size often).
    const PointsBox* kept = it.points.KeptBox(it.closed);
    PointsBox box;
    if (kept) {
      box = *kept;
    } else {
      double pl = HUGE_VAL, pr = -HUGE_VAL, pb = HUGE_VAL, pt = -HUGE_VAL;
      auto own = [&](double x, double y) {
        pl = std::min(pl, x), pr = std::max(pr, x), pb = std::min(pb, y), pt = std::max(pt, y);
      };
      // Handles are not added: the curve need not reach them, and the extremes below find how far
      // it goes.
      for (const auto& p : it.points) own(p.ax, p.ay);
      ForEachSegment(it, [&](const Cubic& c) {
        Params ts;
        Extremes(c.x0, c.x1, c.x2, c.x3, ts);
        Extremes(c.y0, c.y1, c.y2, c.y3, ts);
        for (int i = 0; i < ts.n; ++i)
          own(Eval(c.x0, c.x1, c.x2, c.x3, ts.t[i]), Eval(c.y0, c.y1, c.y2, c.y3, ts.t[i]));
      });
      box = {pl, pt, pr, pb};
      it.points.KeepBox(it.closed, box);
    }
    l = std::min(l, box.left), r = std::max(r, box.right), b = std::min(b, box.bottom), t = std::max(t, box.top);
  });
  if (l > r) return false;
  out = {l, t, r, b};
  return true;
}

namespace {

// Records a map applied to an item and everything in it.
void RecordMove(Item& root, const Matrix& m) {
  std::vector<Item*> todo = {&root};
  while (!todo.empty()) {
    Item* it = todo.back();
    todo.pop_back();
    it->source.moved = m * it->source.moved;
    for (auto& ch : it->children) todo.push_back(ch.get());
  }
}

}  // namespace

void TranslateItem(Item& item, double dx, double dy) {
  RecordMove(item, {1, 0, 0, 1, dx, dy});
  ForEachLeafMut(item, [&](Item& it) {
    OtherBox& box = it.box.Edit();
    box.left += dx;
    box.top += dy;
    it.points.Translate(dx, dy);
  });
}

void ScaleItem(Item& item, double sx, double sy, double ox, double oy) {
  // The map x' = ox + (x - ox) * sx written as a matrix. With ox = 10 and sx = 2 the offset is
  // -10, and x = 15 goes to 20 both ways. The stroke width is not scaled.
  RecordMove(item, {sx, 0, 0, sy, ox - ox * sx, oy - oy * sy});
  ForEachLeafMut(item, [&](Item& it) {
    OtherBox& box = it.box.Edit();
    box.left = ox + (box.left - ox) * sx;
    box.top = oy + (box.top - oy) * sy;
    box.width *= std::fabs(sx);
    box.height *= std::fabs(sy);
    for (auto& p : it.points.Edit()) {
      for (double* x : {&p.ax, &p.lx, &p.rx}) *x = ox + (*x - ox) * sx;
      for (double* y : {&p.ay, &p.ly, &p.ry}) *y = oy + (*y - oy) * sy;
    }
  });
}

// SetPaint and PaintOf carry the same five fields, and PaintOf relies on their order in PathPaint;
// a new paint field has to go into both.
void SetPaint(Item& item, const PathPaint& paint) {
  item.filled = paint.filled;
  item.fill = paint.fill;
  item.stroked = paint.stroked;
  item.stroke = paint.stroke;
  item.strokeWidth = paint.strokeWidth;
}

PathPaint PaintOf(const Item& item) { return {item.filled, item.fill, item.stroked, item.stroke, item.strokeWidth}; }

// The caller has already changed from; its paint is spread to the outermost compound path around
// it and to everything inside that. Painting B in a compound path of A and B repaints A and the
// compound path too.
void SharePaint(Item& from) {
  Item* owner = &from;
  while (owner->parent && owner->parent->type == kCompoundPath) owner = owner->parent;
  if (owner == &from && from.type != kCompoundPath) return;
  const PathPaint paint = PaintOf(from);
  std::vector<Item*> todo = {owner};
  while (!todo.empty()) {
    Item* it = todo.back();
    todo.pop_back();
    SetPaint(*it, paint);
    for (auto& ch : it->children) todo.push_back(ch.get());
  }
}

double PathLength(const Item& path) {
  double total = 0;
  ForEachSegment(path, [&](const Cubic& c) { total += AdaptiveLength(c, 0, 1, Gauss(c, 0, 1), 0); });
  return total;
}

void MarkRemoved(Item& item) {
  std::vector<Item*> todo = {&item};
  while (!todo.empty()) {
    Item* it = todo.back();
    todo.pop_back();
    it->removed = true;
    for (auto& ch : it->children) todo.push_back(ch.get());
  }
}

// A deletion marks everything inside the deleted item, so that the question costs the same at
// any depth of nesting; the container is asked too for an item added to it after its deletion.
bool IsLive(const Item& item) { return !item.removed && !(item.parent && item.parent->removed); }

namespace {
uint64_t NextDocumentSerial() {
  static uint64_t next = 0;
  return ++next;
}

// Takes the item out of a list, marking it deleted; true when it was there.
bool TakeOut(ItemList& list, const Item* item) {
  ItemPtr taken = list.Take(item);
  if (!taken) return false;
  MarkRemoved(*taken);
  return true;
}
}  // namespace

Document::Document() : serial(NextDocumentSerial()) {}

void Document::Remove(const Item* item) {
  selection.Take(item);
  if (item->parent) {
    TakeOut(item->parent->children, item);
    return;
  }
  // The layer the item's hint names first, then the others.
  for (auto& layer : layers)
    if (layer.items.Hinted(item) && TakeOut(layer.items, item)) return;
  for (auto& layer : layers)
    if (TakeOut(layer.items, item)) return;
}

// The position counts from 1 within the item's own container or layer, not across the document; 0
// means it was found nowhere. A hint may be out of date, so the other layers are still searched.
int Document::ZOrderPosition(const Item* item) const {
  if (item->parent) return static_cast<int>(item->parent->children.PositionOf(item));
  for (const auto& layer : layers)
    if (layer.items.Hinted(item))
      if (size_t z = layer.items.PositionOf(item)) return static_cast<int>(z);
  for (const auto& layer : layers)
    if (size_t z = layer.items.PositionOf(item)) return static_cast<int>(z);
  return 0;
}

namespace {
std::string Num(double v) {
  char buf[64];
  // A value of -0.00001 rounds to -0, which the next line turns into 0, so it prints as 0.0000.
  double r = std::round(v * 1e4) / 1e4;
  if (r == 0) r = 0;  // no "-0"
  std::snprintf(buf, sizeof buf, "%.4f", r);
  return buf;
}

void DumpItem(const Item& item, int depth, std::string& out) {
  struct Entry {
    const Item* item;
    int depth;
  };
  std::vector<Entry> todo = {{&item, depth}};
  while (!todo.empty()) {
    const Entry e = todo.back();
    todo.pop_back();
    const Item& it = *e.item;
    out += std::string(static_cast<size_t>(2 * e.depth), ' ') + "item type=" + std::to_string(it.type) + " name=" +
           it.name;
    Bounds b{};
    if (ItemBounds(it, b)) out += " box=" + Num(b.left) + "," + Num(b.top) + "," + Num(b.right) + "," + Num(b.bottom);
    if (it.type == kPath) {
      out += it.closed ? " closed" : " open";
      for (const auto& p : it.points)
        out += " [" + Num(p.ax) + "," + Num(p.ay) + " " + Num(p.lx) + "," + Num(p.ly) + " " + Num(p.rx) + "," +
               Num(p.ry) + "]";
    } else if (it.type != kGroup && it.type != kCompoundPath) {
      out += " at=" + Num(it.box->left) + "," + Num(it.box->top) + " size=" + Num(it.box->width) + "," + Num(it.box->height);
    }
    out += "\n";
    // Pushed in reverse, so the stack gives them back first to last and each child's subtree is
    // printed before its next sibling.
    for (size_t i = it.children.size(); i-- > 0;) todo.push_back({it.children[i].get(), e.depth + 1});
  }
}
}  // namespace

std::string DumpDocument(const Document& doc) {
  std::string out;
  for (const auto& layer : doc.layers) {
    out += "layer " + layer.name + "\n";
    for (const auto& it : layer.items) DumpItem(*it, 1, out);
  }
  out += "selection";
  for (const auto& it : doc.selection) out += " " + (it->name.empty() ? std::string("?") : it->name);
  out += "\n";
  return out;
}

// beforeCall runs before the counts and tests, so it can still set up a failure for this very
// call. Calls count from 1 and a failing one is counted too: failAtCall 3 fails the third call,
// failMembers every call of that member.
bool Faults::Enter(const std::string& member) {
  if (beforeCall) beforeCall();
  ++calls[member];
  ++total;
  if (keepLog) log.push_back(member);
  return (failAtCall > 0 && total == failAtCall) || failMembers.count(member) > 0;
}

}  // namespace host
