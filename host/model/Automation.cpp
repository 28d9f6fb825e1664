/*
 * Answers automation calls on the editor's model through small wrapper objects. A call enters
 * Object::Invoke, which counts it and may fail it, and then goes to the Dispatch of the wrapper's
 * class; that reads or changes the model and often returns a further wrapper. Layer, artboard,
 * point and item wrappers keep an index or a shared item, not a copy of the data, and check it
 * again on each call. All of them hold the Editor by reference, so it must outlive them. Paint
 * written to an item ends in SharePaint, which keeps compound paths uniform.
 */
#include "Automation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "base/Members.h"

namespace host {

using base::AutomationError;
using base::InvokeKind;
using base::Member;
using base::ObjectRef;
using base::Variant;
namespace id = base::dispid;

namespace {

// Names compared as automation compares them, without regard to case.
bool Is(const std::string& name, const char* member) {
  const size_t n = std::strlen(member);
  if (name.size() != n) return false;
  // The casts matter: tolower is undefined for a negative char, which a byte above 127 can be.
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(member[i])))
      return false;
  return true;
}

const Variant& Arg(const std::vector<Variant>& args, size_t i, const std::string& label) {
  if (i >= args.size()) throw AutomationError(label, "argument missing");
  return args[i];
}

// The base of every object: counts the call, applies injected faults, then dispatches.
class Object : public base::AutoObject {
 public:
  explicit Object(Editor& e) : editor_(e) {}
  // Enter runs before Dispatch, so an injected failure stops the call before Dispatch has touched
  // the model, and a call that Dispatch then rejects has still been counted.
  Variant Invoke(const Member& m, InvokeKind kind, const std::vector<Variant>& args) override {
    const std::string label = m.Label();
    if (editor_.faults.Enter(label)) throw AutomationError(label, "injected failure");
    return Dispatch(m, label, kind, args);
  }

 protected:
  virtual Variant Dispatch(const Member& m, const std::string& label, InvokeKind kind,
                           const std::vector<Variant>& args) = 0;
  [[noreturn]] static void Lacks(const std::string& label) { throw AutomationError(label, "the object has no such member"); }
  Document& Doc() {
    if (!editor_.document) throw AutomationError("document", "no document is open");
    return *editor_.document;
  }
  Editor& editor_;
};

Variant MakeItem(Editor& e, const ItemPtr& item);

// Works on its own copy of a colour. A write to a channel changes the copy and then hands the
// whole colour to store_, which puts it back into the item it was read from; with an empty store_
// the change stays in this object.
class ColorObject : public Object {
 public:
  ColorObject(Editor& e, Color c, std::function<void(const Color&)> store)
      : Object(e), color_(c), store_(std::move(store)) {}
  Variant Dispatch(const Member& m, const std::string& label, InvokeKind kind, const std::vector<Variant>& args) override {
    static const char* rgb[] = {"Red", "Green", "Blue"};
    static const char* cmyk[] = {"Cyan", "Magenta", "Yellow", "Black"};
    double* channel = nullptr;
    // Only the channels of the colour's own kind are looked up, so Red asked of a CMYK colour ends
    // in Lacks.
    if (color_.kind == Color::Kind::RGB) {
      const base::DispId ids[] = {id::Red, id::Green, id::Blue};
      for (int i = 0; i < 3; ++i)
        if ((m.byName && m.name == rgb[i]) || (!m.byName && m.id == ids[i])) channel = &(&color_.c1)[i];
    } else if (color_.kind == Color::Kind::CMYK) {
      for (int i = 0; i < 4; ++i)
        if (m.byName && m.name == cmyk[i]) channel = &(&color_.c1)[i];
    } else if (color_.kind == Color::Kind::Gray && m.byName && m.name == "Gray") {
      channel = &color_.c1;
    }
    if (!channel) Lacks(label);
    if (kind == InvokeKind::Put) {
      *channel = Arg(args, 0, label).AsDouble();
      if (store_) store_(color_);
      return {};
    }
    return *channel;
  }
  const Color& Value() const { return color_; }

 private:
  Color color_;
  std::function<void(const Color&)> store_;
};

// Names a point by path and index, not by address, because the path's points may be replaced or
// moved in memory between two calls. After SetEntirePath the same object stands for whatever point
// now has its index, and fails once the index is past the end.
class PointObject : public Object {
 public:
  PointObject(Editor& e, ItemPtr path, size_t index) : Object(e), path_(std::move(path)), index_(index) {}
  Variant Dispatch(const Member& m, const std::string& label, InvokeKind kind, const std::vector<Variant>& args) override {
    if (index_ >= path_->points.size()) throw AutomationError(label, "the point is gone");
    if (!m.byName) Lacks(label);
    if (kind != InvokeKind::Put) {
      // A read leaves the points where they are: shared with copies, or kept compact.
      const PathPoint p = std::as_const(path_->points)[index_];
      if (m.name == "Anchor") return Variant::Point(p.ax, p.ay);
      if (m.name == "LeftDirection") return Variant::Point(p.lx, p.ly);
      if (m.name == "RightDirection") return Variant::Point(p.rx, p.ry);
      if (m.name == "PointType") return p.pointType;
      if (m.name == "Selected") return p.selected;
      Lacks(label);
    }
    PathPoint& p = path_->points[index_];
    auto pair = [&](double& x, double& y) -> Variant {
      double nx, ny;  // a value that is no point changes nothing
      Arg(args, 0, label).AsPoint(nx, ny);
      x = nx, y = ny;
      path_->source.reshaped = true;
      return {};
    };
    if (m.name == "Anchor") return pair(p.ax, p.ay);
    if (m.name == "LeftDirection") return pair(p.lx, p.ly);
    if (m.name == "RightDirection") return pair(p.rx, p.ry);
    // The comma makes the assignment first and returns an empty Variant. Type and selection move
    // no coordinate, so reshaped stays as it is.
    if (m.name == "PointType") return p.pointType = Arg(args, 0, label).AsInt(), Variant();
    if (m.name == "Selected") return p.selected = Arg(args, 0, label).AsInt(), Variant();
    Lacks(label);
  }

 private:
  ItemPtr path_;
  size_t index_;
};

// A 1-based collection: count, Item(i) and the indexed default member.
class CollectionObject : public Object {
 public:
  using Items = std::function<size_t()>;
  using At = std::function<std::optional<Variant>(size_t)>;  // nothing past the end
  using Extra = std::function<bool(const Member&, const std::string&, InvokeKind, const std::vector<Variant>&, Variant&)>;
  CollectionObject(Editor& e, Items count, At at, Extra extra = {})
      : Object(e), count_(std::move(count)), at_(std::move(at)), extra_(std::move(extra)) {}
  Variant Dispatch(const Member& m, const std::string& label, InvokeKind kind, const std::vector<Variant>& args) override {
    if (m.byName && (m.name == "count" || m.name == "Count") && kind != InvokeKind::Put)
      return static_cast<int32_t>(count_());
    if ((m.byName && m.name == "Item") || (!m.byName && m.id == id::Default && !args.empty())) {
      int32_t i = Arg(args, 0, label).AsInt();
      std::optional<Variant> item;
      // The index is still signed here, so 0 and negative values are stopped before the cast to
      // size_t. Item(1) asks at_ for 0.
      if (i >= 1) item = at_(static_cast<size_t>(i - 1));
      if (!item) throw AutomationError(label, "index out of range");
      return std::move(*item);
    }
    Variant result;
    if (extra_ && extra_(m, label, kind, args, result)) return result;
    Lacks(label);
  }

 private:
  Items count_;
  At at_;
  Extra extra_;
};

// The closures share ownership of the path, so a collection or point object held by a caller keeps
// the path alive. Add appends a copy of the last point, or a default point to an empty path: on a
// path of 3 points the new one has index 3 and repeats the third until its anchor and directions
// are written.
Variant PointsCollection(Editor& e, const ItemPtr& path) {
  return Variant(ObjectRef(std::make_shared<CollectionObject>(
      e, [path] { return path->points.size(); },
      [&e, path](size_t i) -> std::optional<Variant> {
        if (i >= path->points.size()) return std::nullopt;
        return Variant(ObjectRef(std::make_shared<PointObject>(e, path, i)));
      },
      [&e, path](const Member& m, const std::string&, InvokeKind, const std::vector<Variant>&, Variant& out) {
        if (!(m.byName && m.name == "Add")) return false;
        path->points.push_back(path->points.empty() ? PathPoint{} : path->points.back());
        path->source.reshaped = true;
        out = Variant(ObjectRef(std::make_shared<PointObject>(e, path, path->points.size() - 1)));
        return true;
      })));
}

// The items of a list that are of one type (0: all), found in constant time per access. The
// positions of the matching items are kept from the last look at the list and trusted only while
// the list has the size it had and the position still holds the same item; the model only
// appends to such lists or removes from them, so any change either alters the size or moves the
// items after the change, which the check sees, and then the positions are found again.
class FilteredItems {
 public:
  FilteredItems(const ItemList* list, int onlyType) : list_(list), onlyType_(onlyType) {}
  // Scans the list again on every filtered call, so a loop that asks for the count at each step
  // costs a full pass each time.
  size_t Count() {
    if (onlyType_ == 0) return list_->size();
    Refresh();
    return positions_.size();
  }
  // The i-th matching item (0-based), or null past the end.
  ItemPtr At(size_t i) {
    if (onlyType_ == 0) return i < list_->size() ? (*list_)[i] : nullptr;
    // For a list of path, group, path with onlyType kPath, positions_ is {0, 2} and At(1) returns
    // the third item. An index past the end fails Valid too, and is answered with null only after
    // a fresh scan.
    if (!Valid(i)) Refresh();
    return i < positions_.size() ? (*list_)[positions_[i]] : nullptr;
  }

 private:
  bool Valid(size_t i) const {
    if (list_->size() != size_ || i >= positions_.size()) return false;
    const size_t p = positions_[i];
    return p < list_->size() && (*list_)[p].get() == items_[i];
  }
  void Refresh() {
    positions_.clear();
    items_.clear();
    for (size_t p = 0; p < list_->size(); ++p)
      if ((*list_)[p]->type == onlyType_) {
        positions_.push_back(p);
        items_.push_back((*list_)[p].get());
      }
    size_ = list_->size();
  }

  const ItemList* list_;
  int onlyType_;
  std::vector<size_t> positions_;
  // Compared by address only and never dereferenced, so an entry may outlive its item.
  std::vector<const Item*> items_;
  size_t size_ = 0;
};

// Children of a group or compound path, or the items of a layer.
Variant ItemsCollection(Editor& e, ItemList* list, Item* parent, int onlyType, bool canAdd) {
  auto filtered = std::make_shared<FilteredItems>(list, onlyType);
  return Variant(ObjectRef(std::make_shared<CollectionObject>(
      e, [filtered] { return filtered->Count(); },
      [&e, filtered](size_t i) -> std::optional<Variant> {
        ItemPtr item = filtered->At(i);
        if (!item) return std::nullopt;
        return MakeItem(e, item);
      },
      [&e, list, parent, onlyType, canAdd](const Member& m, const std::string& label, InvokeKind,
                                           const std::vector<Variant>& args, Variant& out) {
        const bool add = (m.byName && m.name == "Add") || (!m.byName && (m.id == id::AddPath || m.id == id::AddCompoundPath));
        const bool rect = (!m.byName && m.id == id::Rectangle) || (m.byName && m.name == "Rectangle");
        const bool ellipse = m.byName && m.name == "Ellipse";
        if (!canAdd || !(add || rect || ellipse)) return false;
        ItemPtr item;
        // onlyType decides what is made, not the id that was called: any form of Add on a
        // collection of compound paths makes an empty compound path, and elsewhere an empty open
        // path.
        if (add) {
          item = onlyType == kCompoundPath ? Item::Container(kCompoundPath, {}) : Item::Path({}, false);
        } else {
          // The arguments come in the order top, left, width, height, and y grows upward.
          // Rectangle(100, 20, 30, 10) has the corners (20, 100), (50, 100), (50, 90) and (20,
          // 90).
          double top = Arg(args, 0, label).AsDouble(), left = Arg(args, 1, label).AsDouble();
          double w = Arg(args, 2, label).AsDouble(), h = Arg(args, 3, label).AsDouble();
          const bool reversed = args.size() > 4 && args[4].AsBool();
          // A negative width or height is kept as the rectangle it spans.
          if (w < 0) left += w, w = -w;
          // The top edge moves up by the height: top 100 with height -10 becomes top 110 and
          // height 10, which covers the same 100 to 110.
          if (h < 0) top -= h, h = -h;
          std::vector<PathPoint> pts;
          if (rect) {
            pts = {PathPoint::Corner(left, top), PathPoint::Corner(left + w, top), PathPoint::Corner(left + w, top - h),
                   PathPoint::Corner(left, top - h)};
          } else {
            // k times a radius is the length of a handle. Left 0, top 10, width 20 and height 10
            // give the centre (10, 5) and radii 10 and 5; the points run top (10, 10), right (20,
            // 5), bottom (10, 0), left (0, 5), with handles about 5.52 long at top and bottom.
            const double rx = w / 2, ry = h / 2, cx = left + rx, cy = top - ry, k = 0.5522847498307936;
            pts = {{cx, cy + ry, cx - k * rx, cy + ry, cx + k * rx, cy + ry, 1, 0},
                   {cx + rx, cy, cx + rx, cy + k * ry, cx + rx, cy - k * ry, 1, 0},
                   {cx, cy - ry, cx + k * rx, cy - ry, cx - k * rx, cy - ry, 1, 0},
                   {cx - rx, cy, cx - rx, cy - k * ry, cx - rx, cy + k * ry, 1, 0}};
          }
          if (reversed) std::reverse(pts.begin(), pts.end());
          item = Item::Path(pts, true);
        }
        // A member of a compound path shares its paint; anything else starts with the defaults.
        if (parent && parent->type == kCompoundPath)
          SetPaint(*item, PaintOf(*parent));
        else if (e.document)
          SetPaint(*item, e.document->newPathPaint);
        item->parent = parent;
        list->push_back(item);
        out = MakeItem(e, item);
        return true;
      })));
}

// The layer behind a layer object, or null for any other object.
Layer* LayerOf(const Variant& v, Document& d);

// Holds the item itself, so a deleted item stays in memory while a wrapper refers to it, and every
// call by name first checks that it is still part of the open document. The serial tells a closed
// document from a new one opened in its place; serials start at 1, so the 0 taken when no document
// is open matches none.
class ItemObject : public Object {
 public:
  ItemObject(Editor& e, ItemPtr item)
      : Object(e), item_(std::move(item)), serial_(e.document ? e.document->serial : 0) {}
  const ItemPtr& Ref() const { return item_; }

  Variant Dispatch(const Member& m, const std::string& label, InvokeKind kind, const std::vector<Variant>& args) override {
    if (!m.byName) Lacks(label);
    // A deleted item, or one of a document that was closed since, has no members any more.
    if (!IsLive(*item_) || !editor_.document || editor_.document->serial != serial_)
      throw AutomationError(label, "the item no longer exists");
    Item& it = *item_;
    const std::string& n = m.name;
    const bool put = kind == InvokeKind::Put;
    if (n == "PageItemType" && !put) return it.type;
    if (n == "Name") {
      if (put) return it.name = Arg(args, 0, label).AsString(), Variant();
      return it.name;
    }
    if (n == "Position" || n == "Width" || n == "Height") return Geometry(n, put, args, label);
    if (n == "ZOrderPosition" && !put) return Doc().ZOrderPosition(item_.get());
    if (n == "Delete" && kind == InvokeKind::Method) {
      // item_ keeps the item alive through its removal; from then on IsLive is false and each
      // further call on any wrapper of it throws.
      Doc().Remove(item_.get());
      return {};
    }
    if (n == "Duplicate" && kind == InvokeKind::Method) return Duplicate(args, label);
    if (it.type == kGroup && n == "PageItems" && !put) return ItemsCollection(editor_, &it.children, &it, 0, false);
    if (it.type == kCompoundPath && n == "PathItems" && !put)
      return ItemsCollection(editor_, &it.children, &it, kPath, true);
    // Automation names are not case-sensitive; the paint members are also written "filled".
    // Paint written to a member of a compound path paints the whole compound path.
    if (Is(n, "Filled") || Is(n, "Stroked")) {
      bool& flag = Is(n, "Filled") ? it.filled : it.stroked;
      if (!put) return flag;
      flag = Arg(args, 0, label).AsBool();
      SharePaint(it);
      return {};
    }
    if (Is(n, "FillColor") || Is(n, "StrokeColor")) {
      const bool fill = Is(n, "FillColor");
      Color& c = fill ? it.fill : it.stroke;
      if (put) {
        auto obj = std::dynamic_pointer_cast<ColorObject>(Arg(args, 0, label).AsObject());
        if (!obj) throw AutomationError(label, "not a colour");
        // The colour is copied by value: a free RGB colour changed after this no longer affects
        // the item.
        c = obj->Value();
        SharePaint(it);
        return {};
      }
      ItemPtr keep = item_;
      // The object gets a copy of the colour plus a way back, so writing Red on FillColor ends up
      // in the item and its compound path. The lambda holds the item because the colour object can
      // outlive this wrapper.
      return Variant(ObjectRef(std::make_shared<ColorObject>(editor_, c, [keep, fill](const Color& v) {
        (fill ? keep->fill : keep->stroke) = v;
        SharePaint(*keep);
      })));
    }
    if (Is(n, "StrokeWidth")) {
      if (!put) return it.strokeWidth;
      it.strokeWidth = Arg(args, 0, label).AsDouble();
      SharePaint(it);
      return {};
    }
    if (it.type == kPath) {
      if (n == "Length" && !put) return PathLength(it);
      if (n == "Closed") {
        // Closing or opening adds or drops the segment from the last point back to the first, so
        // it counts as a reshape.
        if (put) return it.closed = Arg(args, 0, label).AsBool(), it.source.reshaped = true, Variant();
        return it.closed;
      }
      if (n == "Evenodd") {
        if (put) return it.evenodd = Arg(args, 0, label).AsBool(), Variant();
        return it.evenodd;
      }
      if (n == "PathPoints" && !put) return PointsCollection(editor_, item_);
      if (n == "SetEntirePath" && kind == InvokeKind::Method) {
        // The points are gathered first and moved in at the end, so an exception halfway through
        // the array leaves the path as it was. Each becomes a corner, and Closed keeps its value.
        std::vector<PathPoint> pts;
        for (const Variant& v : Arg(args, 0, label).AsArray()) {
          double x, y;
          v.AsPoint(x, y);
          pts.push_back(PathPoint::Corner(x, y));
        }
        it.points = std::move(pts);
        it.source.reshaped = true;
        return {};
      }
    }
    Lacks(label);
  }

 private:
  // Position is the top-left corner of the item's bounds; writing it moves the item and all it
  // holds. Writing Width or Height scales the item along that axis about the same corner, so the
  // position stays; an extent of 0 cannot be scaled and is left as it is.
  Variant Geometry(const std::string& n, bool put, const std::vector<Variant>& args, const std::string& label) {
    Item& it = *item_;
    Bounds b{};
    // An item without bounds, such as a path with no points, counts as a zero box at the origin:
    // its Position reads (0, 0), and its Width and Height read 0.
    if (!ItemBounds(it, b)) b = {0, 0, 0, 0};
    if (n == "Position") {
      if (!put) return Variant::Point(b.left, b.top);
      double x, y;
      Arg(args, 0, label).AsPoint(x, y);
      if (!std::isfinite(x) || !std::isfinite(y)) throw AutomationError(label, "not a position");
      // The write is a relative move: with the corner at (10, 50), Position (30, 40) moves the
      // item by (20, -10).
      TranslateItem(it, x - b.left, y - b.top);
      return {};
    }
    const bool width = n == "Width";
    const double size = width ? b.right - b.left : b.top - b.bottom;
    if (!put) return size;
    const double want = Arg(args, 0, label).AsDouble();
    if (!std::isfinite(want) || want < 0) throw AutomationError(label, "not a size");
    if (size <= 0) return {};
    // Width 40 set to 100 scales x by 2.5 about the left edge and leaves y alone.
    if (width)
      ScaleItem(it, want / size, 1, b.left, b.top);
    else
      ScaleItem(it, 1, want / size, b.left, b.top);
    return {};
  }
  // A deep copy with its own identity, on top of the layer given, or of the active layer without
  // an argument.
  Variant Duplicate(const std::vector<Variant>& args, const std::string& label) {
    Document& d = Doc();
    Layer* layer = &d.layers[static_cast<size_t>(d.activeLayer)];
    if (!args.empty()) {
      layer = LayerOf(args[0], d);
      if (!layer) throw AutomationError(label, "the argument is not a layer of the document");
    }
    ItemPtr copy = item_->Clone();
    copy->parent = nullptr;
    layer->items.push_back(copy);
    return MakeItem(editor_, copy);
  }
  ItemPtr item_;
  uint64_t serial_;
};

Variant MakeItem(Editor& e, const ItemPtr& item) { return Variant(ObjectRef(std::make_shared<ItemObject>(e, item))); }

// Remembers the layer's index and looks it up in the open document on each call, so it stands for
// whatever layer has that index then.
class LayerObject : public Object {
 public:
  LayerObject(Editor& e, size_t index) : Object(e), index_(index) {}
  size_t Index() const { return index_; }
  Variant Dispatch(const Member& m, const std::string& label, InvokeKind kind, const std::vector<Variant>&) override {
    Layer& layer = Doc().layers.at(index_);
    if (kind != InvokeKind::Put) {
      // PathItems and CompoundPathItems are views of one list: each shows one type, and an item
      // added through either joins the same stacking order. PageItems shows everything and adds
      // nothing.
      if ((!m.byName && m.id == id::PathItems) || (m.byName && m.name == "PathItems"))
        return ItemsCollection(editor_, &layer.items, nullptr, kPath, true);
      if ((!m.byName && m.id == id::CompoundPathItems) || (m.byName && m.name == "CompoundPathItems"))
        return ItemsCollection(editor_, &layer.items, nullptr, kCompoundPath, true);
      if (m.byName && m.name == "PageItems") return ItemsCollection(editor_, &layer.items, nullptr, 0, false);
      if (m.byName && m.name == "Name") return layer.name;
    }
    Lacks(label);
  }

 private:
  size_t index_;
};

Layer* LayerOf(const Variant& v, Document& d) {
  if (!v.IsObject()) return nullptr;
  auto* layer = dynamic_cast<LayerObject*>(v.AsObject().get());
  if (!layer || layer->Index() >= d.layers.size()) return nullptr;
  return &d.layers[layer->Index()];
}

class ArtboardObject : public Object {
 public:
  ArtboardObject(Editor& e, size_t index) : Object(e), index_(index) {}
  Variant Dispatch(const Member& m, const std::string& label, InvokeKind kind, const std::vector<Variant>&) override {
    if (!m.byName && m.id == id::ArtboardRect && kind != InvokeKind::Put) {
      const auto& a = Doc().artboards.at(index_);
      return Variant(std::vector<Variant>{a.left, a.top, a.right, a.bottom});
    }
    Lacks(label);
  }

 private:
  size_t index_;
};

class DocumentObject : public Object {
 public:
  using Object::Object;
  Variant Dispatch(const Member& m, const std::string& label, InvokeKind kind, const std::vector<Variant>&) override {
    Document& d = Doc();
    // The document answers by id only and takes no writes, so a call by name ends here even for a
    // member listed below.
    if (m.byName || kind == InvokeKind::Put) Lacks(label);
    switch (m.id) {
      case id::Selection: {
        // An empty selection is an empty Variant, not an array of length 0, so a caller has to
        // test for it before treating the result as an array.
        if (d.selection.empty()) return {};
        std::vector<Variant> items;
        items.reserve(d.selection.size());
        for (auto& it : d.selection) items.push_back(MakeItem(editor_, it));
        return Variant(std::move(items));
      }
      case id::FullName: return d.fullName;
      case id::Artboards: {
        Editor& e = editor_;
        // Built on the editor instead of on d: the closures look at e.document on each call, so
        // the collection gives a count of 0 once the document is closed and follows a document
        // opened later.
        return Variant(ObjectRef(std::make_shared<CollectionObject>(
            e, [&e] { return e.document ? e.document->artboards.size() : 0; },
            [&e](size_t i) -> std::optional<Variant> {
              if (!e.document || i >= e.document->artboards.size()) return std::nullopt;
              return Variant(ObjectRef(std::make_shared<ArtboardObject>(e, i)));
            },
            [&e](const Member& mm, const std::string&, InvokeKind, const std::vector<Variant>&, Variant& out) {
              if (mm.byName || mm.id != id::ActiveArtboardIndex || !e.document) return false;
              // Handed over as the model holds it, while Item on this collection counts from 1.
              out = e.document->activeArtboard;
              return true;
            })));
      }
      case id::ActiveLayer:
        return Variant(ObjectRef(std::make_shared<LayerObject>(editor_, static_cast<size_t>(d.activeLayer))));
      case id::PositionBuffer: return Variant::Point(0, 0);
      default: Lacks(label);
    }
  }
};

class ApplicationObject : public Object {
 public:
  using Object::Object;
  Variant Dispatch(const Member& m, const std::string& label, InvokeKind kind, const std::vector<Variant>&) override {
    if (!m.byName && m.id == id::ActiveDocument && kind != InvokeKind::Put) {
      if (!editor_.document) throw AutomationError(label, "no document is open");
      return Variant(ObjectRef(std::make_shared<DocumentObject>(editor_)));
    }
    // Does nothing, but Invoke has counted the call, so it can still be made to fail.
    if (!m.byName && m.id == id::Redraw) return {};
    Lacks(label);
  }
};

}  // namespace

ObjectRef MakeApplication(Editor& editor) { return std::make_shared<ApplicationObject>(editor); }

ObjectRef MakeRGBColor(Editor& editor) {
  return std::make_shared<ColorObject>(editor, Color::Rgb(0, 0, 0), nullptr);
}

ObjectRef EditorFactory::CreateRGBColor() {
  if (FailCreation) return nullptr;
  return MakeRGBColor(editor_);
}

ObjectRef EditorFactory::CreateApplication() {
  // Counted before the failure test, so refused attempts are included; CreateRGBColor counts
  // nothing.
  ++Creations;
  if (FailCreation) return nullptr;
  return MakeApplication(editor_);
}

}  // namespace host
