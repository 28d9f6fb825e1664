#include "Document.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace host {

namespace {
uint64_t NextListSerial() {
  static uint64_t next = 0;
  return ++next;
}
constexpr size_t kNowhere = SIZE_MAX;
}  // namespace

ItemList::ItemList(Kind kind) : kind_(kind), serial_(NextListSerial()) {}
ItemList::ItemList(std::vector<ItemPtr> items) : ItemList(kContainer) { raw_ = std::move(items); }
ItemList::ItemList(std::initializer_list<ItemPtr> items) : ItemList(std::vector<ItemPtr>(items)) {}
ItemList::ItemList(const ItemList& o) : kind_(o.kind_), serial_(NextListSerial()), raw_(o.Items()) {}
ItemList::ItemList(ItemList&& o) noexcept
    : kind_(o.kind_), serial_(o.serial_), raw_(std::move(o.raw_)), holes_(o.holes_), counts_(std::move(o.counts_)),
      hinted_(o.hinted_) {
  // The hints of the items name the serial, which moves with them.
  o.serial_ = NextListSerial();
  o.clear();
}
ItemList& ItemList::operator=(const ItemList& o) {
  if (this != &o) *this = o.Items();
  return *this;
}
ItemList& ItemList::operator=(ItemList&& o) {
  if (this != &o) {
    *this = std::move(o.Edit());
    o.clear();
  }
  return *this;
}
ItemList& ItemList::operator=(std::vector<ItemPtr> items) {
  raw_ = std::move(items);
  holes_ = 0;
  counts_.clear();
  hinted_ = false;
  return *this;
}
ItemList& ItemList::operator=(std::initializer_list<ItemPtr> items) { return *this = std::vector<ItemPtr>(items); }

ItemPtr& ItemList::operator[](size_t i) {
  hinted_ = false;  // the caller may put another item there
  return raw_[Slot(i)];
}

const ItemPtr& ItemList::at(size_t i) const {
  if (i >= size()) throw std::out_of_range("item list index");
  return (*this)[i];
}

void ItemList::push_back(ItemPtr item) {
  if (item) item->hint[kind_] = {serial_, raw_.size()};
  raw_.push_back(std::move(item));
  if (!counts_.empty()) {
    // The new slot's node covers the slots below it down to its lowest set bit.
    const size_t k = raw_.size();
    counts_.push_back(static_cast<uint32_t>(1 + LiveBefore(k - 1) - LiveBefore(k - (k & (~k + 1)))));
  }
}

ItemList::iterator ItemList::insert(const_iterator at, ItemPtr item) {
  const auto offset = at - raw_.cbegin();
  Compact();
  hinted_ = false;
  return raw_.insert(raw_.begin() + offset, std::move(item));
}

ItemList::iterator ItemList::erase(const_iterator at) {
  const auto offset = at - raw_.cbegin();
  Compact();
  hinted_ = false;
  return raw_.erase(raw_.begin() + offset);
}

void ItemList::clear() {
  raw_.clear();
  holes_ = 0;
  counts_.clear();
  hinted_ = true;
}

const std::vector<ItemPtr>& ItemList::Items() const {
  Compact();
  return raw_;
}

std::vector<ItemPtr>& ItemList::Edit() {
  Compact();
  hinted_ = false;
  return raw_;
}

ItemPtr ItemList::Take(const Item* item) {
  const size_t slot = Find(item);
  if (slot == kNowhere) return nullptr;
  if (slot + 1 == raw_.size() && holes_ == 0) {
    ItemPtr taken = std::move(raw_.back());
    raw_.pop_back();  // the last one leaves no hole
    return taken;
  }
  if (counts_.empty()) BuildCounts();
  ItemPtr taken = std::move(raw_[slot]);
  raw_[slot] = nullptr;
  ++holes_;
  Count(slot, -1);
  if (holes_ > 32 && holes_ > size()) Compact();
  return taken;
}

size_t ItemList::PositionOf(const Item* item) const {
  const size_t slot = Find(item);
  if (slot == kNowhere) return 0;
  return holes_ == 0 ? slot + 1 : LiveBefore(slot + 1);
}

bool ItemList::Hinted(const Item* item) const {
  const ListHint& h = item->hint[kind_];
  return h.list == serial_;
}

size_t ItemList::Slot(size_t i) const {
  if (holes_ == 0) return i;
  // The Fenwick descent to the slot with i live slots before it.
  size_t pos = 0, rest = i + 1;
  size_t step = std::bit_floor(raw_.size());
  for (; step > 0; step >>= 1)
    if (pos + step <= raw_.size() && counts_[pos + step] < rest) pos += step, rest -= counts_[pos];
  return pos;
}

size_t ItemList::Find(const Item* item) const {
  if (!item) return kNowhere;
  if (!hinted_) Reindex();
  const ListHint& h = item->hint[kind_];
  if (h.list == serial_ && h.slot < raw_.size() && raw_[h.slot].get() == item) return h.slot;
  // The hint names another list: the item may be in both (a copy of a list holds the same items),
  // so it is looked for, and its hint names this list again if it is here.
  for (size_t i = 0; i < raw_.size(); ++i)
    if (raw_[i].get() == item) {
      item->hint[kind_] = {serial_, i};
      return i;
    }
  return kNowhere;
}

void ItemList::Reindex() const {
  for (size_t i = 0; i < raw_.size(); ++i)
    if (raw_[i]) raw_[i]->hint[kind_] = {serial_, i};
  hinted_ = true;
}

void ItemList::Compact() const {
  if (holes_ == 0) return;
  size_t kept = 0;
  for (size_t i = 0; i < raw_.size(); ++i)
    if (raw_[i]) {
      if (kept != i) raw_[kept] = std::move(raw_[i]);
      raw_[kept]->hint[kind_] = {serial_, kept};
      ++kept;
    }
  raw_.resize(kept);
  holes_ = 0;
  counts_.clear();
}

void ItemList::BuildCounts() const {
  counts_.assign(raw_.size() + 1, 0);
  for (size_t k = 1; k <= raw_.size(); ++k) {
    counts_[k] += raw_[k - 1] ? 1 : 0;
    const size_t up = k + (k & (~k + 1));
    if (up <= raw_.size()) counts_[up] += counts_[k];
  }
}

void ItemList::Count(size_t slot, int delta) const {
  for (size_t k = slot + 1; k <= raw_.size(); k += k & (~k + 1)) counts_[k] += static_cast<uint32_t>(delta);
}

size_t ItemList::LiveBefore(size_t k) const {
  size_t sum = 0;
  for (; k > 0; k -= k & (~k + 1)) sum += counts_[k];
  return sum;
}

Item::~Item() {
  std::vector<ItemPtr> pending = std::move(children.Edit());
  children.clear();
  while (!pending.empty()) {
    ItemPtr p = std::move(pending.back());
    pending.pop_back();
    if (p.use_count() == 1) {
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
  o->left = left;
  o->top = top;
  o->width = width;
  o->height = height;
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

// Parameters in (0, 1) where the cubic's derivative in one coordinate is zero.
void Extremes(double p0, double p1, double p2, double p3, std::vector<double>& ts) {
  const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
  auto add = [&](double t) {
    if (t > 0 && t < 1) ts.push_back(t);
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
  double l = HUGE_VAL, r = -HUGE_VAL, b = HUGE_VAL, t = -HUGE_VAL;
  auto add = [&](double x, double y) {
    l = std::min(l, x), r = std::max(r, x), b = std::min(b, y), t = std::max(t, y);
  };
  ForEachLeaf(item, [&](const Item& it) {
    if (it.type != kPath) {
      add(it.left, it.top);
      add(it.left + it.width, it.top - it.height);
      return;
    }
    for (const auto& p : it.points) add(p.ax, p.ay);
    ForEachSegment(it, [&](const Cubic& c) {
      std::vector<double> ts;
      Extremes(c.x0, c.x1, c.x2, c.x3, ts);
      Extremes(c.y0, c.y1, c.y2, c.y3, ts);
      for (double tt : ts) add(Eval(c.x0, c.x1, c.x2, c.x3, tt), Eval(c.y0, c.y1, c.y2, c.y3, tt));
    });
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
    it.left += dx;
    it.top += dy;
    for (auto& p : it.points) {
      p.ax += dx, p.lx += dx, p.rx += dx;
      p.ay += dy, p.ly += dy, p.ry += dy;
    }
  });
}

void ScaleItem(Item& item, double sx, double sy, double ox, double oy) {
  RecordMove(item, {sx, 0, 0, sy, ox - ox * sx, oy - oy * sy});
  ForEachLeafMut(item, [&](Item& it) {
    it.left = ox + (it.left - ox) * sx;
    it.top = oy + (it.top - oy) * sy;
    it.width *= std::fabs(sx);
    it.height *= std::fabs(sy);
    for (auto& p : it.points) {
      for (double* x : {&p.ax, &p.lx, &p.rx}) *x = ox + (*x - ox) * sx;
      for (double* y : {&p.ay, &p.ly, &p.ry}) *y = oy + (*y - oy) * sy;
    }
  });
}

void SetPaint(Item& item, const PathPaint& paint) {
  item.filled = paint.filled;
  item.fill = paint.fill;
  item.stroked = paint.stroked;
  item.stroke = paint.stroke;
  item.strokeWidth = paint.strokeWidth;
}

PathPaint PaintOf(const Item& item) { return {item.filled, item.fill, item.stroked, item.stroke, item.strokeWidth}; }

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
      out += " at=" + Num(it.left) + "," + Num(it.top) + " size=" + Num(it.width) + "," + Num(it.height);
    }
    out += "\n";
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

bool Faults::Enter(const std::string& member) {
  if (beforeCall) beforeCall();
  ++calls[member];
  ++total;
  if (keepLog) log.push_back(member);
  return (failAtCall > 0 && total == failAtCall) || failMembers.count(member) > 0;
}

}  // namespace host
