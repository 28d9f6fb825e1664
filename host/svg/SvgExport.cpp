// The simulated editor's documents written as SVG.
//
// A document loaded from a file is written as that file with the editor's changes applied, and
// nothing else touched: the kept source tree is copied, only the elements of changed items change
// in the copy, and the copy is written as the source's own bytes with those changes spliced in
// (SvgSplice), so an unchanged file comes back byte for byte. A moved item gets the map in front
// of its element's transform, so that whatever the element draws (text, images, <use>, gradients
// and clips in user space, markers, the content of a group) follows exactly; an element that a
// <use> elsewhere shows, and a nested <svg>, go into a new group that carries the map instead, so
// the clone stays where it was. A resized group, text or image takes the map too (a stroke inside
// scales with it); a resized path, and a path whose points were set, gets new data in its
// element's own user space, its stroke as wide as before. The element of a deleted item goes,
// except for what the rest of the file still refers to (an element a <use> shows, a gradient or
// clip inside it), which stays in a <defs> in its place. A copy of a loaded item is a copy of the
// element as read, with fresh ids, and the paint its original had from around it when it lands
// elsewhere; an item made in the editor is a new element in its layer's or group's element, its
// paint in its style attribute, which outweighs the file's style sheet. What changed is told from
// the item as read, kept beside the source.
//
// A document made in the editor is written whole. The artboard (Document::artboards[0]) becomes
// the SVG viewport: width and height in mm and a viewBox in points, so one user unit is one point
// and reading the file back gives the same coordinates when the artboard's bottom-left corner is
// at (0, 0), as LoadSvg puts it. Layers are Inkscape layer groups, groups are <g>, a path or a
// compound path is one <path>, and any other item is a <rect> of its bounds whose class names its
// kind ("text-item", "placed-item", ...); LoadSvg reads such a rectangle back as that kind of item.
// Colours are written as #rrggbb: CMYK and spot colours through the naive 255 (1 - c) (1 - k),
// grey as its share of black. An open path of one point has no segment and is not kept by SVG
// readers, LoadSvg included.
#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <array>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "SvgGzip.h"
#include "SvgImport.h"
#include "SvgInternal.h"
#include "SvgSource.h"
#include "SvgSplice.h"
#include "platform/headless/FileWrite.h"

namespace host::svg {

using namespace detail;

namespace {

constexpr const char* kSvgNs = "http://www.w3.org/2000/svg";
constexpr const char* kInkscapeNs = "http://www.inkscape.org/namespaces/inkscape";

struct NotFinite {};

// A number as the shortest text that reads back as the value rounded to 1e-9: the binary noise
// of arithmetic ("-99.99999999999997") does not reach the file.
void AppendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) throw NotFinite{};
  char fixed[400], shortest[32];
  auto f = std::to_chars(fixed, fixed + sizeof fixed, v, std::chars_format::fixed, 9);
  char* end = f.ptr;
  while (end > fixed && end[-1] == '0') --end;
  if (end > fixed && end[-1] == '.') --end;
  std::string_view rounded(fixed, static_cast<size_t>(end - fixed));
  if (rounded == "-0") rounded = "0";
  double back = 0;
  std::from_chars(rounded.data(), rounded.data() + rounded.size(), back);
  if (back == 0) back = 0;  // no "-0"
  auto s = std::to_chars(shortest, shortest + sizeof shortest, back);
  const std::string_view brief(shortest, static_cast<size_t>(s.ptr - shortest));
  out.append(brief.size() < rounded.size() ? brief : rounded);
}

std::string Number(double v) {
  std::string s;
  AppendNumber(s, v);
  return s;
}

std::string Hex(const Color& c) {
  double r, g, b;
  switch (c.kind) {
    case Color::Kind::RGB: r = c.c1, g = c.c2, b = c.c3; break;
    case Color::Kind::CMYK:
    case Color::Kind::Spot: {
      const double k = 1 - std::clamp(c.c4, 0.0, 100.0) / 100;
      r = 255 * (1 - std::clamp(c.c1, 0.0, 100.0) / 100) * k;
      g = 255 * (1 - std::clamp(c.c2, 0.0, 100.0) / 100) * k;
      b = 255 * (1 - std::clamp(c.c3, 0.0, 100.0) / 100) * k;
      break;
    }
    case Color::Kind::Gray: r = g = b = 255 * (1 - std::clamp(c.c1, 0.0, 100.0) / 100); break;
    default: return "none";
  }
  auto byte = [](double v) { return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))) : 0; };
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(r), byte(g), byte(b));
  return buf;
}

// Text for an attribute: control characters other than tab and line ends are not allowed in XML.
std::string Clean(const std::string& s) {
  std::string r;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') r += c;
  return r;
}

const char* PlaceholderClass(int type) {
  switch (type) {
    case kGraph: return "graph-item";
    case kMesh: return "mesh-item";
    case kPlaced: return "placed-item";
    case kPluginItem: return "plugin-item";
    case kRaster: return "raster-item";
    case kSymbol: return "symbol-item";
    case kText: return "text-item";
    case kLegacyText: return "legacy-text-item";
    case kNonNative: return "non-native-item";
    default: return "other-item";
  }
}

void AppendPoint(std::string& d, const Affine& toUser, double x, double y) {
  double ux, uy;
  toUser.Apply(x, y, ux, uy);
  AppendNumber(d, ux);
  d += ' ';
  AppendNumber(d, uy);
}

// The subpath of one path, its points mapped by toUser: M, then L for straight segments and C
// for curved ones, Z to close.
void AppendSubpath(std::string& d, const Item& p, const Affine& toUser) {
  const auto& pts = p.points;
  if (pts.empty()) return;
  if (!d.empty()) d += ' ';
  d += 'M';
  AppendPoint(d, toUser, pts[0].ax, pts[0].ay);
  auto segment = [&](const PathPoint& a, const PathPoint& b) {
    if (a.rx == a.ax && a.ry == a.ay && b.lx == b.ax && b.ly == b.ay) {
      d += " L";
    } else {
      d += " C";
      AppendPoint(d, toUser, a.rx, a.ry);
      d += ' ';
      AppendPoint(d, toUser, b.lx, b.ly);
      d += ' ';
    }
    AppendPoint(d, toUser, b.ax, b.ay);
  };
  for (size_t i = 1; i < pts.size(); ++i) segment(pts[i - 1], pts[i]);
  if (p.closed) {
    segment(pts.back(), pts.front());
    d += " Z";
  }
}

// The paths of a path or compound path (nested compound paths included), in drawing order.
std::vector<const Item*> PathsOf(const Item& item) {
  std::vector<const Item*> out, todo = {&item};
  while (!todo.empty()) {
    const Item* it = todo.back();
    todo.pop_back();
    if (!it) continue;
    if (it->type == kPath) {
      out.push_back(it);
    } else if (it->type == kCompoundPath) {
      for (auto c = it->children.rbegin(); c != it->children.rend(); ++c) todo.push_back(c->get());
    }
  }
  return out;
}

}  // namespace

uint64_t detail::ShapeHash(const Item& item) {
  uint64_t h = 1469598103934665603ull;
  // Word by word: the bits of each number, mixed so that no two fields cancel.
  auto mix = [&](uint64_t w) {
    h = (h ^ w) * 1099511628211ull;
    h ^= h >> 29;
  };
  for (const Item* p : PathsOf(item)) {
    mix(p->points.size());
    mix(p->closed);
    for (const PathPoint& q : p->points)
      for (double v : {q.ax, q.ay, q.lx, q.ly, q.rx, q.ry}) mix(std::bit_cast<uint64_t>(v));
  }
  return h;
}

namespace {

class Writer {
 public:
  Writer(double left, double top) : toUser_{1, 0, 0, -1, -left, top}, left_(left), top_(top) {}

  void Subpath(std::string& d, const Item& p) { AppendSubpath(d, p, toUser_); }

  void Names(pugi::xml_node x, const Item& it) {
    if (!it.name.empty()) x.append_attribute("inkscape:label") = Clean(it.name).c_str();
  }

  void Paint(pugi::xml_node x, const Item& it, bool evenodd) {
    x.append_attribute("fill") = it.filled ? Hex(it.fill).c_str() : "none";
    x.append_attribute("stroke") = it.stroked ? Hex(it.stroke).c_str() : "none";
    if (std::isfinite(it.strokeWidth) && it.strokeWidth >= 0)
      x.append_attribute("stroke-width") = Number(it.strokeWidth).c_str();
    if (evenodd) x.append_attribute("fill-rule") = "evenodd";
  }

  // Writes the items under parent, without recursion.
  void Items(pugi::xml_node parent, const std::vector<ItemPtr>& items) {
    struct Todo {
      const Item* item;
      pugi::xml_node into;
      size_t depth;
    };
    std::vector<Todo> todo;
    for (auto it = items.rbegin(); it != items.rend(); ++it) todo.push_back({it->get(), parent, 1});
    while (!todo.empty()) {
      auto [item, into, depth] = todo.back();
      todo.pop_back();
      if (!item) continue;
      depth_ = std::max(depth_, depth);
      if (item->type == kGroup) {
        pugi::xml_node g = into.append_child("g");
        Names(g, *item);
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
          todo.push_back({it->get(), g, depth + 1});
      } else if (item->type == kPath || item->type == kCompoundPath) {
        WritePath(into, *item);
      } else {
        pugi::xml_node r = into.append_child("rect");
        Names(r, *item);
        r.append_attribute("class") = PlaceholderClass(item->type);
        r.append_attribute("x") = Number(item->box->left - left_).c_str();
        r.append_attribute("y") = Number(top_ - item->box->top).c_str();
        r.append_attribute("width") = Number(std::max(0.0, item->box->width)).c_str();
        r.append_attribute("height") = Number(std::max(0.0, item->box->height)).c_str();
        Paint(r, *item, false);
      }
    }
  }

 private:
  void WritePath(pugi::xml_node into, const Item& item) {
    std::string d;
    const Item* paint = &item;
    if (item.type == kPath) {
      Subpath(d, item);
    } else {
      // The paths of a compound path, those of nested compound paths included, carry its paint.
      std::vector<const Item*> todo = {&item};
      const Item* firstPath = nullptr;
      while (!todo.empty()) {
        const Item* it = todo.back();
        todo.pop_back();
        if (!it) continue;
        if (it->type == kPath) {
          if (!firstPath) firstPath = it;
          Subpath(d, *it);
        } else if (it->type == kCompoundPath) {
          for (auto c = it->children.rbegin(); c != it->children.rend(); ++c) todo.push_back(c->get());
        }
      }
      if (firstPath) paint = firstPath;
    }
    if (d.empty()) return;
    pugi::xml_node p = into.append_child("path");
    Names(p, item);
    p.append_attribute("d") = d.c_str();
    Paint(p, *paint, item.evenodd || paint->evenodd);
  }

  Affine toUser_;
  double left_, top_;

 public:
  size_t depth_ = 0;  // the deepest nesting of groups written
};

// ---------------------------------------------------------------------------------------------
// Writing a loaded file back with the editor's changes

bool Invert(const Affine& m, Affine& out) {
  const double det = m.Det();
  if (!std::isfinite(det) || std::fabs(det) < 1e-300) return false;
  out = {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
  return std::isfinite(out.a) && std::isfinite(out.b) && std::isfinite(out.c) && std::isfinite(out.d) &&
         std::isfinite(out.e) && std::isfinite(out.f);
}

bool IsIdentity(const Affine& m) {
  return std::fabs(m.a - 1) <= 1e-12 && std::fabs(m.d - 1) <= 1e-12 && std::fabs(m.b) <= 1e-12 &&
         std::fabs(m.c) <= 1e-12 && std::fabs(m.e) <= 1e-9 && std::fabs(m.f) <= 1e-9;
}

bool IsTranslation(const Affine& m) {
  return std::fabs(m.a - 1) <= 1e-12 && std::fabs(m.d - 1) <= 1e-12 && std::fabs(m.b) <= 1e-12 && std::fabs(m.c) <= 1e-12;
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-7 * (1 + std::fabs(a) + std::fabs(b)); }

// A transform list for m: a translation when that is all it does, else a matrix.
std::string TransformText(const Affine& m) {
  auto snap = [](double v) {
    for (double k : {-1.0, 0.0, 1.0})
      if (std::fabs(v - k) <= 1e-12) return k;
    return v;
  };
  const double a = snap(m.a), b = snap(m.b), c = snap(m.c), d = snap(m.d);
  const double e = std::fabs(m.e) <= 1e-12 ? 0 : m.e, f = std::fabs(m.f) <= 1e-12 ? 0 : m.f;
  if (a == 1 && b == 0 && c == 0 && d == 1) return "translate(" + Number(e) + " " + Number(f) + ")";
  return "matrix(" + Number(a) + " " + Number(b) + " " + Number(c) + " " + Number(d) + " " + Number(e) + " " +
         Number(f) + ")";
}

// The reference of an element's href or xlink:href (any prefix), or "".
std::string Href(const pugi::xml_node& n) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    const std::string name = a.name();
    if (name == "href" || (name.size() > 5 && name.compare(name.size() - 5, 5, ":href") == 0)) return Trim(a.value());
  }
  return "";
}

// The element's name without its prefix.
std::string LocalName(const pugi::xml_node& n) {
  const std::string name = n.name();
  const size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Sets one property in the element's style attribute, which outweighs the file's style sheet and
// the presentation attributes; the presentation attribute of the same name goes.
void SetStyle(pugi::xml_node n, const std::string& property, const std::string& value) {
  n.remove_attribute(property.c_str());
  pugi::xml_attribute style = n.attribute("style");
  if (!style) style = n.append_attribute("style");
  const std::string old = style.value();
  std::string out;
  bool replaced = false;
  size_t i = 0;
  while (i <= old.size()) {
    size_t end = old.find(';', i);
    if (end == std::string::npos) end = old.size();
    const std::string decl = old.substr(i, end - i);
    i = end + 1;
    const size_t colon = decl.find(':');
    const std::string name = colon == std::string::npos ? Trim(decl) : Lower(Trim(std::string_view(decl).substr(0, colon)));
    if (Trim(decl).empty()) continue;
    if (!out.empty()) out += ';';
    if (name == property) {
      out += property + ":" + value;
      replaced = true;
    } else {
      out += decl;
    }
  }
  if (!replaced) {
    if (!out.empty()) out += ';';
    out += property + ":" + value;
  }
  style = out.c_str();
}

// Visits every node under (and with) root in document order, without recursion; f returns false
// to pass over a node's content.
template <typename F>
void Walk(pugi::xml_node root, F&& f) {
  pugi::xml_node n = root;
  while (n) {
    pugi::xml_node next;
    if (f(n) && n.first_child()) {
      next = n.first_child();
    } else {
      for (pugi::xml_node up = n; up && up != root; up = up.parent())
        if (up.next_sibling()) {
          next = up.next_sibling();
          break;
        }
    }
    n = next;
  }
}

// Visits the nodes of two trees of the same shape side by side.
template <typename F>
void WalkPair(pugi::xml_node a, pugi::xml_node b, F&& f) {
  const pugi::xml_node rootA = a;
  while (a && b) {
    f(a, b);
    if (a.first_child() && b.first_child()) {
      a = a.first_child(), b = b.first_child();
      continue;
    }
    pugi::xml_node na, nb;
    while (a && a != rootA) {
      if (a.next_sibling()) {
        na = a.next_sibling(), nb = b.next_sibling();
        break;
      }
      a = a.parent(), b = b.parent();
    }
    a = na, b = nb;
  }
}

// pugixml's output handed to the writer's output.
struct ToOutput : pugi::xml_writer {
  explicit ToOutput(Output& o) : out(o) {}
  void write(const void* data, size_t size) override { out.append(std::string_view(static_cast<const char*>(data), size)); }
  Output& out;
};

// Tells whether what is handed to it is the given text, and hands it on (when there is a next).
class ComparingSink : public headless::ByteSink {
 public:
  ComparingSink(std::string_view text, headless::ByteSink* next) : text_(text), next_(next) {}
  void Write(std::string_view bytes) override {
    same_ = same_ && at_ + bytes.size() <= text_.size() && text_.substr(at_, bytes.size()) == bytes;
    at_ += bytes.size();
    if (next_) next_->Write(bytes);
  }
  bool Restart() override {
    at_ = 0, same_ = true;
    return !next_ || next_->Restart();
  }
  bool Restartable() const override { return !next_ || next_->Restartable(); }
  bool Same() const { return same_ && at_ == text_.size(); }

 private:
  std::string_view text_;
  headless::ByteSink* next_;
  size_t at_ = 0;
  bool same_ = true;
};

class SourceWriter : public LateValues {
 public:
  SourceWriter(const SourceDocument& src, const Document& doc) : src_(src), doc_(doc) {}

  // The path data of a redrawn path is made from its item as it is written; a copy's own long
  // geometry is the source's attribute, not a copy of it.
  std::string_view Value(const pugi::xml_attribute& a, std::string& scratch) const override {
    const auto it = late_.find(a.internal_object());
    if (it == late_.end()) return {};
    const Late& l = it->second;
    if (!l.item) return l.from.value();
    scratch.clear();
    for (const Item* p : PathsOf(*l.item)) AppendSubpath(scratch, *p, l.toUser);
    return scratch;
  }

  void Run(headless::ByteSink& sink) {
    out_.reset(src_.xml);
    root_ = out_.document_element();
    // The written copies of the tied elements and of the layers.
    copies_.assign(src_.ties.size(), {});
    layerCopies_.assign(src_.layers.size(), {});
    // The ties and the layers are in document order, as the walk is: one cursor each.
    size_t tie = 0, layer = 0;
    WalkPair(src_.xml.document_element(), root_, [&](pugi::xml_node a, pugi::xml_node b) {
      origins_[b.internal_object()] = a;
      if (a.type() != pugi::node_element) return;
      while (tie < src_.ties.size() && src_.ties[tie].node == a) copies_[tie++] = b;
      while (layer < src_.layers.size() && src_.layers[layer].node == a) layerCopies_[layer++] = b;
    });
    if (tie < src_.ties.size() || layer < src_.layers.size()) {
      // Not in document order after all: found by node instead.
      std::unordered_map<const void*, pugi::xml_node> written;
      WalkPair(src_.xml.document_element(), root_, [&](pugi::xml_node a, pugi::xml_node b) {
        if (a.type() == pugi::node_element) written.emplace(a.internal_object(), b);
      });
      for (size_t i = 0; i < src_.ties.size(); ++i) copies_[i] = written[src_.ties[i].node.internal_object()];
      for (size_t i = 0; i < src_.layers.size(); ++i) layerCopies_[i] = written[src_.layers[i].node.internal_object()];
    }
    Walk(root_, [&](pugi::xml_node n) {
      if (n.type() != pugi::node_element) return true;
      if (const char* id = n.attribute("id").value(); *id) ids_.insert(id);
      if (LocalName(n) == "use") {
        const std::string target = Href(n);
        if (target.size() > 1 && target[0] == '#') useTargets_.insert(target.substr(1));
      }
      return true;
    });
    kept_.assign(src_.ties.size(), false);

    for (const Layer& layer : doc_.layers) {
      Context* c = NewContext();
      if (layer.source >= 0 && static_cast<size_t>(layer.source) < layerCopies_.size() && layerCopies_[layer.source]) {
        c->container = layerCopies_[layer.source];
        c->content = src_.layers[layer.source].content;
      } else {
        const std::string inkscape = InkscapePrefix();
        c->container = root_.append_child(Prefixed(root_, "g").c_str());
        c->container.append_attribute((inkscape + ":groupmode").c_str()) = "layer";
        c->container.append_attribute((inkscape + ":label").c_str()) = Clean(layer.name).c_str();
        c->content = src_.rootContent;
      }
      Items(layer.items, c);
    }

    // What no item holds any more goes: the elements of deleted items, and in copies those of
    // deleted parts.
    std::unordered_set<const void*> gone;
    for (size_t i = 0; i < copies_.size(); ++i)
      if (!kept_[i] && copies_[i]) gone.insert(copies_[i].internal_object());
    for (const auto& clone : clones_)
      for (const auto& [source, node] : clone->nodes)
        if (!clone->used.count(source)) gone.insert(node.internal_object());
    if (!gone.empty()) {
      std::vector<pugi::xml_node> doomed;
      Walk(root_, [&](pugi::xml_node n) {
        if (!gone.count(n.internal_object())) return true;
        doomed.push_back(n);
        return false;
      });
      RemoveKeepingReferences(doomed);
    }
    Serialise(sink);
  }

 private:
  // The copy of an element with the copies of the tied elements inside it, by source element.
  struct Clone {
    std::unordered_map<const void*, pugi::xml_node> nodes;
    std::unordered_set<const void*> used;
  };
  // A value the tree does not hold: the path data of item mapped by toUser, or (no item) the
  // value of a source attribute.
  struct Late {
    const Item* item = nullptr;
    Affine toUser;
    pugi::xml_attribute from;
  };
  // Where the items of one container go.
  struct Context {
    pugi::xml_node container;
    Affine content;       // the container's user space, as written, to points
    pugi::xml_node last;  // the element of the item before, in this container
    Clone* clone = nullptr;
  };

  Context* NewContext() {
    contexts_.push_back(std::make_unique<Context>());
    return contexts_.back().get();
  }

  // Writes the items of a container, without recursion.
  void Items(const std::vector<ItemPtr>& items, Context* c) {
    std::vector<std::pair<const Item*, Context*>> todo;
    for (auto it = items.rbegin(); it != items.rend(); ++it) todo.push_back({it->get(), c});
    while (!todo.empty()) {
      auto [item, ctx] = todo.back();
      todo.pop_back();
      if (!item) continue;
      Context* inner = Item1(*item, *ctx);
      if (inner)
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it) todo.push_back({it->get(), inner});
    }
  }

  const SourceDocument::Tie* TieOf(const Item& item) const {
    if (item.source.document != src_.serial || item.source.element >= src_.ties.size()) return nullptr;
    return &src_.ties[item.source.element];
  }

  // Writes one item; returns where its children go when it is a group.
  Context* Item1(const Item& item, Context& ctx) {
    const SourceDocument::Tie* tie = TieOf(item);
    if (!tie) return New(item, ctx);
    const size_t index = item.source.element;
    pugi::xml_node node;
    Clone* clone = ctx.clone;
    // An element already written goes along when its item was moved into another layer or group,
    // or before an item it was behind.
    auto follow = [&](pugi::xml_node n) {
      if (n.parent() != ctx.container || (ctx.last && ctx.last.parent() == ctx.container && !Follows(n, ctx.last)))
        Place(n, ctx, true);
    };
    if (clone && clone->nodes.count(tie->node.internal_object()) && !clone->used.count(tie->node.internal_object())) {
      // a part of a copy, already inside it
      node = clone->nodes[tie->node.internal_object()];
      clone->used.insert(tie->node.internal_object());
      follow(node);
    } else if (!item.source.copy && !kept_[index] && copies_[index]) {
      node = copies_[index];
      kept_[index] = true;
      follow(node);
    } else {
      // a copy of a loaded item: a copy of its element as it was read
      node = Place(tie->node, ctx, false);
      clones_.push_back(std::make_unique<Clone>());
      clone = clones_.back().get();
      Uniquify(tie->node, node, *clone);
      KeepLook(tie->node, node, item);
      ShareGeometry(tie->node, node);
      clone->used.insert(tie->node.internal_object());
      // A copy with no other tied element inside has no parts to place or take out: nothing to
      // keep for it (a Replace makes one per shape).
      if (item.type != kGroup && clone->nodes.size() <= 1) {
        clones_.pop_back();
        clone = nullptr;
      }
    }
    const Affine total = Change(node, *tie, item, ctx.content);
    // an element moved into a group of its own stands in the container through that group
    ctx.last = node.parent() == ctx.container ? node : node.parent();
    if (item.type != kGroup) return nullptr;
    Context* inner = NewContext();
    inner->container = node;
    inner->content = total * tie->content;
    inner->clone = clone;
    return inner;
  }

  // The long geometry of a fresh copy (path data, a polygon's points) is the source's: the copy
  // holds none of it, and it is taken from the source as it is written.
  void ShareGeometry(pugi::xml_node source, pugi::xml_node copy) {
    WalkPair(source, copy, [&](pugi::xml_node a, pugi::xml_node b) {
      if (a.type() != pugi::node_element) return;
      for (const char* name : {"d", "points"}) {
        const pugi::xml_attribute from = a.attribute(name);
        pugi::xml_attribute to = b.attribute(name);
        if (!from || !to || std::strlen(from.value()) < kShareAbove || std::strcmp(from.value(), to.value()) != 0) continue;
        late_[to.internal_object()] = Late{nullptr, {}, from};
        to = "";
      }
    });
  }
  static constexpr size_t kShareAbove = 256;

  // The value of a property the element declares itself (attribute or style), or "".
  static std::string Declared(const pugi::xml_node& n, const std::string& property) {
    std::string value;
    if (const char* a = n.attribute(property.c_str()).value(); *a) value = Trim(a);
    const std::string style = n.attribute("style").value();
    for (size_t i = 0; i <= style.size();) {
      size_t end = style.find(';', i);
      if (end == std::string::npos) end = style.size();
      const std::string decl = style.substr(i, end - i);
      i = end + 1;
      const size_t colon = decl.find(':');
      if (colon != std::string::npos && Lower(Trim(std::string_view(decl).substr(0, colon))) == property)
        value = Trim(std::string_view(decl).substr(colon + 1));
    }
    return value == "inherit" ? "" : value;
  }

  // A copy stands in another place and under another id than its original, so paint that
  // reached the original from around it (a layer's or group's style, a rule for its id) would
  // not reach the copy: the copy gets that paint written on it, as the original showed it.
  void KeepLook(const pugi::xml_node& original, pugi::xml_node copy, const Item& item) {
    const auto origin = origins_.find(copy.parent().internal_object());
    const bool moved = origin == origins_.end() || origin->second != original.parent();
    if (!moved && !RuleFor(original.attribute("id").value())) return;
    const bool path = item.type == kPath || item.type == kCompoundPath;
    const auto paths = PathsOf(item);
    const Item& paint = item.type == kCompoundPath && !paths.empty() ? *paths[0] : item;
    for (const std::string property : {"fill", "stroke", "stroke-width", "fill-rule"}) {
      if (!Declared(original, property).empty()) continue;  // it goes along with the copy
      std::string value;
      for (pugi::xml_node up = original.parent(); moved && up && value.empty() && up.type() == pugi::node_element;
           up = up.parent())
        value = Declared(up, property);
      // Else from the style sheet, or nothing: what the model read is what the original showed.
      if (value.empty() && path) {
        if (property == "fill") value = paint.filled ? Hex(paint.fill) : "none";
        if (property == "stroke") value = paint.stroked ? Hex(paint.stroke) : "none";
        if (property == "stroke-width" && std::isfinite(paint.strokeWidth) && paint.strokeWidth >= 0) {
          const SourceDocument::Tie* tie = TieOf(item);
          const double k = tie ? std::sqrt(std::fabs((tie->parent * tie->own).Det())) : 0;
          if (k > 0 && std::isfinite(k)) value = Number(paint.strokeWidth / k);
        }
        if (property == "fill-rule") value = item.evenodd || paint.evenodd ? "evenodd" : "nonzero";
      }
      if (!value.empty()) SetStyle(copy, property, value);
    }
  }

  // True when a style sheet of the file has a rule for the id.
  bool RuleFor(const std::string& id) {
    if (id.empty()) return false;
    if (!sheetsRead_) {
      sheetsRead_ = true;
      Walk(src_.xml.document_element(), [&](pugi::xml_node n) {
        if (n.type() == pugi::node_element && LocalName(n) == "style")
          for (pugi::xml_node t = n.first_child(); t; t = t.next_sibling()) sheets_ += t.value();
        return true;
      });
    }
    const std::string key = "#" + id;
    for (size_t at = sheets_.find(key); at != std::string::npos; at = sheets_.find(key, at + 1)) {
      const size_t end = at + key.size();
      const char c = end < sheets_.size() ? sheets_[end] : ' ';
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return true;
    }
    return false;
  }

  // Puts a node after the element of the item before it in the container, else first; moves it
  // there when move is set, else puts a copy there. On a line of its own, indented as its
  // neighbours, when they are on lines of their own. Returns the node placed.
  pugi::xml_node Place(pugi::xml_node node, Context& ctx, bool move) {
    if (move) {
      if (pugi::xml_node before = node.previous_sibling(); IsLineBreak(before)) before.parent().remove_child(before);
    }
    pugi::xml_node placed = PutNext(ctx, [&](pugi::xml_node after) {
      if (after) return move ? ctx.container.insert_move_after(node, after) : ctx.container.insert_copy_after(node, after);
      return move ? ctx.container.prepend_move(node) : ctx.container.prepend_copy(node);
    });
    if (!placed) throw std::runtime_error("cannot place an element");
    return placed;
  }

  // Makes the node where the next item of the container goes: make(after) puts it after that
  // node, or first when it is null.
  template <typename Make>
  pugi::xml_node PutNext(Context& ctx, Make&& make) {
    if (ctx.last && ctx.last.parent() == ctx.container) {
      pugi::xml_node after = ctx.last;
      if (pugi::xml_node ws = ctx.last.previous_sibling(); IsLineBreak(ws)) {
        const std::string indent = Indentation(ws);
        after = ctx.container.insert_child_after(pugi::node_pcdata, ctx.last);
        after.set_value(indent.c_str());
      }
      return make(after);
    }
    pugi::xml_node first = ctx.container.first_child();
    if (!IsLineBreak(first)) return make(pugi::xml_node());
    const std::string indent = Indentation(first);
    pugi::xml_node node = make(first);
    if (node) ctx.container.insert_child_after(pugi::node_pcdata, node).set_value(indent.c_str());
    return node;
  }

  // Calls f(id) for each element that an attribute of n refers to: href="#id", url(#id).
  template <typename F>
  static void ForEachReference(const pugi::xml_node& n, F&& f) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view v = a.value(), name = a.name();
      const bool href = name == "href" || (name.size() > 5 && name.substr(name.size() - 5) == ":href");
      if (href) {
        const std::string t = Trim(v);
        if (t.size() > 1 && t[0] == '#') f(t.substr(1));
      }
      for (size_t at = v.find("url("); at != std::string_view::npos; at = v.find("url(", at + 4)) {
        size_t i = at + 4;
        while (i < v.size() && (IsWsp(v[i]) || v[i] == '\'' || v[i] == '"')) ++i;
        if (i >= v.size() || v[i] != '#') continue;
        const size_t b = ++i;
        while (i < v.size() && v[i] != ')' && v[i] != '\'' && v[i] != '"' && !IsWsp(v[i])) ++i;
        if (i > b) f(std::string(v.substr(b, i - b)));
      }
    }
  }

  // Takes the doomed elements out. A definition inside one that the rest of the file still
  // refers to (an element a <use> shows, a gradient, clip or marker) stays, in a <defs> where
  // the element was, so what refers to it draws as before.
  void RemoveKeepingReferences(const std::vector<pugi::xml_node>& doomed) {
    std::unordered_map<std::string, pugi::xml_node> inside;  // the ids in doomed elements
    std::unordered_set<const void*> doomedNodes;
    for (const auto& d : doomed)
      Walk(d, [&](pugi::xml_node n) {
        if (n.type() != pugi::node_element) return true;
        doomedNodes.insert(n.internal_object());
        if (const char* id = n.attribute("id").value(); *id) inside.emplace(id, n);
        return true;
      });
    std::unordered_set<const void*> kept;
    if (!inside.empty()) {
      std::vector<std::pair<pugi::xml_node, pugi::xml_node>> refs;  // referrer, referred
      Walk(root_, [&](pugi::xml_node n) {
        if (n.type() == pugi::node_element)
          ForEachReference(n, [&](const std::string& id) {
            if (auto t = inside.find(id); t != inside.end()) refs.push_back({n, t->second});
          });
        return true;
      });
      auto inKept = [&](pugi::xml_node n) {
        for (; n; n = n.parent())
          if (kept.count(n.internal_object())) return true;
        return false;
      };
      // What stays may itself refer to more inside the doomed elements.
      for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [from, to] : refs)
          if (!kept.count(to.internal_object()) && (!doomedNodes.count(from.internal_object()) || inKept(from))) {
            kept.insert(to.internal_object());
            grew = true;
          }
      }
    }
    // The late values of what goes, go with it.
    if (!late_.empty())
      for (const auto& d : doomed)
        Walk(d, [&](pugi::xml_node n) {
          for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) late_.erase(a.internal_object());
          return true;
        });
    for (const auto& d : doomed) {
      std::vector<pugi::xml_node> keep;
      if (!kept.empty())
        Walk(d, [&](pugi::xml_node n) {
          if (!kept.count(n.internal_object())) return true;
          keep.push_back(n);
          return false;
        });
      if (!keep.empty()) {
        pugi::xml_node defs = d.parent().insert_child_before(Prefixed(root_, "defs").c_str(), d);
        for (auto& k : keep) defs.append_move(k);
        if (keep[0] == d) continue;  // the element itself is what stays
      }
      Remove(d);
    }
  }

  // Text of white space alone that holds a line break.
  static bool IsLineBreak(const pugi::xml_node& n) {
    if (n.type() != pugi::node_pcdata) return false;
    const char* v = n.value();
    bool lineBreak = false;
    for (; *v; ++v) {
      if (*v == '\n') lineBreak = true;
      else if (*v != ' ' && *v != '\t' && *v != '\r') return false;
    }
    return lineBreak;
  }
  // The last line break of such a text and the indentation after it.
  static std::string Indentation(const pugi::xml_node& n) {
    const std::string v = n.value();
    return v.substr(v.rfind('\n'));
  }

  // Takes an element out, with the line break and indentation before it.
  static void Remove(pugi::xml_node n) {
    pugi::xml_node parent = n.parent();
    if (pugi::xml_node before = n.previous_sibling(); IsLineBreak(before)) parent.remove_child(before);
    parent.remove_child(n);
  }

  // The source's bytes with the edits spliced in. The tree is written anew only when the kept
  // text cannot be matched to it (an encoding it cannot be converted from).
  void Serialise(headless::ByteSink& sink) {
    std::string converted;
    const bool utf8 = src_.encoding == pugi::encoding_utf8;
    if (utf8 || ToUtf8(src_.bytes, src_.encoding, converted)) {
      const std::string_view text = utf8 ? std::string_view(src_.bytes) : std::string_view(converted);
      if (SpliceInto(text, sink, utf8)) return;
    }
    WriteTree(sink);
  }

  // Writes the source's text with the edits spliced in, in the source's encoding; false, with
  // nothing written, when the text does not match the tree. A result that is the text as read
  // is the file's own bytes.
  bool SpliceInto(std::string_view text, headless::ByteSink& sink, bool utf8) {
    if (!sink.Restartable()) {
      // What is handed on cannot be taken back (a FIFO, a device): whether the splice matches,
      // and whether it gives the text as read, is found first without writing.
      ComparingSink probe(text, nullptr);
      Output o(probe);
      if (!Splice(text, src_.xml, out_, origins_, this, o)) return false;
      o.Flush();
      if (probe.Same()) {
        sink.Write(src_.bytes);
        return true;
      }
    }
    EncodingSink encoded(sink, src_.encoding);
    ComparingSink same(text, &encoded);
    Output o(same);
    if (!Splice(text, src_.xml, out_, origins_, this, o)) {
      o.Drop();
      if (!same.Restart()) throw std::runtime_error("the file cannot be started over");
      return false;
    }
    o.Flush();
    // Converted back, the text read need not give the file's bytes (a stray surrogate): the
    // file is what is written when nothing changed.
    if (!utf8 && same.Same()) {
      if (!sink.Restart()) throw std::runtime_error("the file cannot be started over");
      sink.Write(src_.bytes);
      return true;
    }
    encoded.Finish();
    return true;
  }

  // The tree written anew, in the source's encoding.
  void WriteTree(headless::ByteSink& sink) {
    // The values the tree does not hold go into it now.
    if (!late_.empty()) {
      std::string scratch;
      Walk(root_, [&](pugi::xml_node n) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
          if (const std::string_view v = Value(a, scratch); v.data()) a = std::string(v).c_str();
        return true;
      });
      late_.clear();
    }
    // The reader keeps no text outside the root; a line end after each node there reads well.
    for (pugi::xml_node n = out_.first_child(); n;) {
      const pugi::xml_node next = n.next_sibling();
      if (n.type() != pugi::node_pcdata) out_.insert_child_after(pugi::node_pcdata, n).set_value("\n");
      n = next;
    }
    unsigned flags = pugi::format_raw | pugi::format_no_declaration;
    if (src_.bom) flags |= pugi::format_write_bom;
    // The reader leaves a reference to an entity of the document's own DTD as text ("&ns_svg;",
    // as many editors write the namespace), and the writer escapes its ampersand; the references
    // are put back, or the written file would name other namespaces and say other things. (Text
    // that spelt such a reference out with "&amp;" comes back as the reference: the reader cannot
    // tell.)
    std::vector<std::unique_ptr<ReplacingSink>> references;
    headless::ByteSink* into = &sink;
    for (auto name = EntityNames().rbegin(), end = EntityNames().rend(); name != end; ++name) {
      references.push_back(std::make_unique<ReplacingSink>(*into, "&amp;" + *name + ";", "&" + *name + ";"));
      into = references.back().get();
    }
    Output o(*into);
    ToOutput w(o);
    out_.save(w, "", flags, src_.encoding);
    o.Flush();
    for (auto r = references.rbegin(); r != references.rend(); ++r) (*r)->Finish();
  }

  // The general entities the document's DTD declares, when the written bytes can show their
  // references as the text read them.
  const std::vector<std::string>& EntityNames() {
    if (entitiesFound_) return entities_;
    entitiesFound_ = true;
    if (src_.encoding != pugi::encoding_utf8 && src_.encoding != pugi::encoding_latin1) return entities_;
    for (pugi::xml_node n = src_.xml.first_child(); n; n = n.next_sibling()) {
      if (n.type() != pugi::node_doctype) continue;
      const std::string dtd = n.value();
      for (size_t at = dtd.find("<!ENTITY"); at != std::string::npos; at = dtd.find("<!ENTITY", at + 8)) {
        size_t i = at + 8;
        while (i < dtd.size() && IsWsp(dtd[i])) ++i;
        if (i >= dtd.size() || dtd[i] == '%') continue;  // a parameter entity is the DTD's own
        const size_t b = i;
        while (i < dtd.size() && !IsWsp(dtd[i]) && dtd[i] != '"' && dtd[i] != '\'') ++i;
        if (i > b) entities_.push_back(dtd.substr(b, i - b));
      }
    }
    return entities_;
  }

  // True when node comes after last among their siblings. In a file whose order the editor kept,
  // only the text between two elements is passed over.
  static bool Follows(const pugi::xml_node& node, const pugi::xml_node& last) {
    for (pugi::xml_node n = last.next_sibling(); n; n = n.next_sibling())
      if (n == node) return true;
    return false;
  }

  // Gives the ids inside a fresh copy new names, and points the references inside the copy to
  // the renamed elements; references to anything outside the copy stay as they were.
  void Uniquify(pugi::xml_node source, pugi::xml_node copy, Clone& clone) {
    if (tied_.empty())
      for (const auto& t : src_.ties) tied_.insert(t.node.internal_object());
    std::map<std::string, std::string> renamed;
    WalkPair(source, copy, [&](pugi::xml_node a, pugi::xml_node b) {
      origins_[b.internal_object()] = a;
      if (a.type() != pugi::node_element) return;
      if (tied_.count(a.internal_object())) clone.nodes[a.internal_object()] = b;
      pugi::xml_attribute id = b.attribute("id");
      if (!id || !*id.value()) return;
      const std::string old = id.value();
      // The lowest free suffix from 2 up; ids are only ever added, so the search for the next
      // copy of the same id goes on from where this one ended.
      std::string fresh;
      int& k = nextSuffix_.try_emplace(old, 2).first->second;
      for (;; ++k) {
        fresh = old + "-" + std::to_string(k);
        if (!ids_.count(fresh)) break;
      }
      ++k;
      ids_.insert(fresh);
      id = fresh.c_str();
      renamed.emplace(old, fresh);
    });
    if (renamed.empty()) return;
    Walk(copy, [&](pugi::xml_node n) {
      if (n.type() != pugi::node_element) return true;
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        std::string v = a.value();
        bool changed = false;
        const std::string name = a.name();
        const bool href = name == "href" || (name.size() > 5 && name.compare(name.size() - 5, 5, ":href") == 0);
        if (href && v.size() > 1 && v[0] == '#') {
          if (auto r = renamed.find(v.substr(1)); r != renamed.end()) v = "#" + r->second, changed = true;
        }
        for (size_t at = v.find("url(#"); at != std::string::npos; at = v.find("url(#", at + 5)) {
          const size_t close = v.find(')', at);
          if (close == std::string::npos) break;
          if (auto r = renamed.find(v.substr(at + 5, close - at - 5)); r != renamed.end()) {
            v.replace(at + 5, close - at - 5, r->second);
            changed = true;
          }
        }
        if (changed) a = v.c_str();
      }
      return true;
    });
  }

  // Applies to an item's element what changed since the item was read; returns the map from the
  // item as read to the item now (in points).
  Affine Change(pugi::xml_node node, const SourceDocument::Tie& tie, const Item& item, const Affine& container) {
    Affine total = item.source.moved;
    bool redraw = false;  // the path data is written anew
    if (item.type == kPath || item.type == kCompoundPath) {
      redraw = Reshaped(tie, item);
    } else if (item.type != kGroup) {
      total = BoxMap(tie, item, total);
    }
    // An element a <use> shows elsewhere keeps its own transform and data, so the clone stays.
    const bool shown = Shown(node);
    // A path that was resized, not only moved, gets its new geometry: a scaling transform would
    // scale its stroke too, which the model does not.
    if ((item.type == kPath || item.type == kCompoundPath) && !shown && !IsTranslation(total)) redraw = true;
    Affine inverse;
    if (!Invert(container, inverse)) return total;  // a flat container shows nothing to change
    // Where it was drawn, unmoved: nothing to put in front, whatever rounding the inverse has.
    const bool unmoved = container == tie.parent && (redraw || total == Matrix{});
    const Affine x = unmoved ? Matrix{} : redraw ? inverse * tie.parent : inverse * total * tie.parent;
    if (!IsIdentity(x)) Prepend(node, x, LocalName(node) == "svg" || shown, item);
    if (redraw) Redraw(node, item, tie.parent * tie.own);
    if (item.type != kGroup) Repaint(node, tie, item, container * x * tie.own);
    if (item.name != tie.name) {
      const std::string label = Label();
      pugi::xml_attribute a = node.attribute(label.c_str());
      if (!a) a = node.append_attribute(label.c_str());
      a = Clean(item.name).c_str();
    }
    return total;
  }

  // True when the paths of a path or compound path are no longer those read, moved and scaled
  // as a whole: a path's points were set, a path was added or taken away, or one was moved alone.
  static bool Reshaped(const SourceDocument::Tie& tie, const Item& item) {
    const auto paths = PathsOf(item);
    if (paths.size() != tie.paths) return true;
    for (const Item* p : paths)
      if (p->source.reshaped || !(p->source.moved == item.source.moved)) return true;
    // Points changed in place, without a member that says so, show on an item never moved.
    if (item.source.moved == Matrix{} && ShapeHash(item) != tie.shape) return true;
    return item.source.reshaped;
  }

  // The map of an other item's box: the recorded one when it explains the box, else the one
  // from the box as read to the box now.
  static Affine BoxMap(const SourceDocument::Tie& before, const Item& item, const Affine& m) {
    double l = HUGE_VAL, r = -HUGE_VAL, b = HUGE_VAL, t = -HUGE_VAL;
    for (auto [x, y] : {std::pair{before.left, before.top}, {before.left + before.width, before.top - before.height}}) {
      double X, Y;
      m.Apply(x, y, X, Y);
      l = std::min(l, X), r = std::max(r, X), b = std::min(b, Y), t = std::max(t, Y);
    }
    if (Near(l, item.box->left) && Near(t, item.box->top) && Near(r - l, item.box->width) && Near(t - b, item.box->height)) return m;
    const double sx = before.width > 0 ? item.box->width / before.width : 1;
    const double sy = before.height > 0 ? item.box->height / before.height : 1;
    return {sx, 0, 0, sy, item.box->left - before.left * sx, item.box->top - before.top * sy};
  }

  // Puts x in front of the element's transform. An invalid transform counts as none, so x takes
  // its place; an <svg> inside the drawing goes into a group that carries x.
  void Prepend(pugi::xml_node node, const Affine& x, bool wrap, const Item& item) {
    const std::string text = TransformText(x);
    if (wrap) {
      // The group answers to what the item answered to: the id, unless a <use> needs it on the
      // element, and the item's name.
      pugi::xml_node g = node.parent().insert_child_before(Prefixed(node, "g").c_str(), node);
      if (pugi::xml_attribute id = node.attribute("id"); id && !Shown(node)) {
        g.append_attribute("id") = id.value();
        node.remove_attribute(id);
      }
      // Read back, the group is the item the tools find by that name; a later move moves it.
      if (!item.name.empty() && item.name != g.attribute("id").value())
        g.append_attribute(Label().c_str()) = Clean(item.name).c_str();
      g.append_attribute("transform") = text.c_str();
      g.append_move(node);
      return;
    }
    pugi::xml_attribute a = node.attribute("transform");
    Affine old;
    if (!a) {
      node.append_attribute("transform") = text.c_str();
    } else if (!ParseTransform(a.value(), old) || Trim(a.value()).empty()) {
      a = text.c_str();
    } else {
      a = (text + " " + a.value()).c_str();
    }
  }

  // True when a <use> of the file shows the element itself.
  bool Shown(const pugi::xml_node& node) const {
    const char* id = node.attribute("id").value();
    return *id && useTargets_.count(id);
  }

  static std::string Prefixed(const pugi::xml_node& like, const std::string& local) {
    const std::string name = like.name();
    const size_t colon = name.find(':');
    return colon == std::string::npos ? local : name.substr(0, colon + 1) + local;
  }

  // Writes the path's points as its data in the element's own user space (a basic shape
  // becomes a path). The data is made as it is written; a coordinate that is not finite is
  // found now, before anything is.
  void Redraw(pugi::xml_node node, const Item& item, const Affine& ctm) {
    Affine toUser;
    if (!Invert(ctm, toUser)) return;
    for (const Item* p : PathsOf(item))
      for (const PathPoint& q : p->points)
        for (auto [x, y] : {std::pair{q.ax, q.ay}, {q.lx, q.ly}, {q.rx, q.ry}}) {
          double ux, uy;
          toUser.Apply(x, y, ux, uy);
          if (!std::isfinite(ux) || !std::isfinite(uy)) throw NotFinite{};
        }
    if (LocalName(node) != "path") {
      node.set_name(Prefixed(node, "path").c_str());
      for (const char* a : {"x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2", "points"})
        if (pugi::xml_attribute gone = node.attribute(a)) {
          late_.erase(gone.internal_object());
          node.remove_attribute(gone);
        }
    }
    pugi::xml_attribute a = node.attribute("d");
    if (!a) a = node.append_attribute("d");
    a = "";
    late_[a.internal_object()] = Late{&item, toUser, {}};
  }

  // The paint the editor set, where it differs from what was read.
  void Repaint(pugi::xml_node node, const SourceDocument::Tie& tie, const Item& item, const Affine& ctm) {
    const PathPaint& before = tie.paint;
    if (item.filled != before.filled || (item.filled && !(item.fill == before.fill)))
      SetStyle(node, "fill", item.filled ? Hex(item.fill) : "none");
    if (item.stroked != before.stroked || (item.stroked && !(item.stroke == before.stroke)))
      SetStyle(node, "stroke", item.stroked ? Hex(item.stroke) : "none");
    if (!Near(item.strokeWidth, before.strokeWidth) && std::isfinite(item.strokeWidth) && item.strokeWidth >= 0) {
      const double k = std::sqrt(std::fabs(ctm.Det()));
      if (k > 0 && std::isfinite(k)) SetStyle(node, "stroke-width", Number(item.strokeWidth / k));
    }
    if (item.evenodd != tie.evenodd) SetStyle(node, "fill-rule", item.evenodd ? "evenodd" : "nonzero");
  }

  // ----- items made in the editor

  Context* New(const Item& item, Context& ctx) {
    Affine toUser;
    if (!Invert(ctx.content, toUser)) throw std::runtime_error("a layer or group of the file has a flat transform");
    pugi::xml_node node;
    if (item.type == kGroup) {
      node = Insert(ctx, "g");
    } else if (item.type == kPath || item.type == kCompoundPath) {
      const auto paths = PathsOf(item);
      std::string d;
      for (const Item* p : paths) AppendSubpath(d, *p, toUser);
      if (d.empty()) return nullptr;
      node = Insert(ctx, "path");
      node.append_attribute("d") = d.c_str();
      const Item& paint = item.type == kPath || paths.empty() ? item : *paths[0];
      Paint(node, paint, item.evenodd || paint.evenodd, ctx.content);
    } else {
      node = Insert(ctx, "rect");
      node.append_attribute("class") = PlaceholderClass(item.type);
      const Affine m = toUser * Affine{1, 0, 0, -1, 0, 0};  // the box is drawn y down
      if (m.b == 0 && m.c == 0) {
        double x0, y0, x1, y1;
        toUser.Apply(item.box->left, item.box->top, x0, y0);
        toUser.Apply(item.box->left + std::max(0.0, item.box->width), item.box->top - std::max(0.0, item.box->height), x1, y1);
        node.append_attribute("x") = Number(std::min(x0, x1)).c_str();
        node.append_attribute("y") = Number(std::min(y0, y1)).c_str();
        node.append_attribute("width") = Number(std::fabs(x1 - x0)).c_str();
        node.append_attribute("height") = Number(std::fabs(y1 - y0)).c_str();
      } else {
        node.append_attribute("x") = Number(item.box->left).c_str();
        node.append_attribute("y") = Number(-item.box->top).c_str();
        node.append_attribute("width") = Number(std::max(0.0, item.box->width)).c_str();
        node.append_attribute("height") = Number(std::max(0.0, item.box->height)).c_str();
        node.append_attribute("transform") = TransformText(m).c_str();
      }
      Paint(node, item, false, ctx.content);
    }
    if (!item.name.empty()) node.append_attribute(Label().c_str()) = Clean(item.name).c_str();
    ctx.last = node;
    if (item.type != kGroup) return nullptr;
    Context* inner = NewContext();
    inner->container = node;
    inner->content = ctx.content;
    inner->clone = ctx.clone;
    return inner;
  }

  pugi::xml_node Insert(Context& ctx, const char* local) {
    const std::string name = Prefixed(root_, local);
    return PutNext(ctx, [&](pugi::xml_node after) {
      return after ? ctx.container.insert_child_after(name.c_str(), after) : ctx.container.prepend_child(name.c_str());
    });
  }

  // Paint in the style attribute, so that no rule of the file's style sheet outweighs it.
  void Paint(pugi::xml_node node, const Item& it, bool evenodd, const Affine& ctm) {
    std::string style = "fill:" + (it.filled ? Hex(it.fill) : std::string("none"));
    style += ";stroke:" + (it.stroked ? Hex(it.stroke) : std::string("none"));
    const double k = std::sqrt(std::fabs(ctm.Det()));
    if (std::isfinite(it.strokeWidth) && it.strokeWidth >= 0 && k > 0 && std::isfinite(k))
      style += ";stroke-width:" + Number(it.strokeWidth / k);
    if (evenodd) style += ";fill-rule:evenodd";
    node.append_attribute("style") = style.c_str();
  }

  // The qualified name of inkscape:label, the namespace declared on the root when it is not.
  std::string Label() { return InkscapePrefix() + ":label"; }
  std::string InkscapePrefix() {
    if (!inkscape_.empty()) return inkscape_;
    for (pugi::xml_attribute a = root_.first_attribute(); a; a = a.next_attribute()) {
      const std::string name = a.name();
      if (name.rfind("xmlns:", 0) == 0 && std::string(a.value()) == kInkscapeNs) return inkscape_ = name.substr(6);
    }
    std::string prefix = "inkscape";
    while (root_.attribute(("xmlns:" + prefix).c_str())) prefix += "1";
    root_.append_attribute(("xmlns:" + prefix).c_str()) = kInkscapeNs;
    return inkscape_ = prefix;
  }

  const SourceDocument& src_;
  const Document& doc_;
  pugi::xml_document out_;
  pugi::xml_node root_;
  std::vector<pugi::xml_node> copies_, layerCopies_;
  std::vector<bool> kept_;
  std::unordered_set<std::string> ids_;
  std::unordered_map<std::string, int> nextSuffix_;  // where the search for a copy's id goes on
  std::unordered_set<std::string> useTargets_;  // the ids <use> elements show
  bool sheetsRead_ = false;
  std::string sheets_;  // the text of the file's style sheets
  std::unordered_set<const void*> tied_;
  std::vector<std::unique_ptr<Context>> contexts_;
  std::vector<std::unique_ptr<Clone>> clones_;
  Origins origins_;  // the source node each node of the written tree is, or is a copy of
  std::string inkscape_;
  std::unordered_map<const void*, Late> late_;  // by attribute of the written tree
  bool entitiesFound_ = false;
  std::vector<std::string> entities_;
};

// A string that takes what is written: the whole document in memory, for those who ask for it so.
class StringSink : public headless::ByteSink {
 public:
  explicit StringSink(std::string& bytes) : bytes_(bytes) {}
  void Write(std::string_view b) override { bytes_.append(b); }
  bool Restart() override {
    bytes_.clear();
    return true;
  }
  bool Restartable() const override { return true; }

 private:
  std::string& bytes_;
};

// Writes the document into the sink, uncompressed.
void WriteDocument(const Document& doc, headless::ByteSink& sink) {
  if (doc.source && doc.source->Spliceable()) {
    SourceWriter(*doc.source, doc).Run(sink);
    return;
  }
    // The artboard, else the bounds of everything, else A4.
    double left = 0, top = 841.89, right = 595.28, bottom = 0;
    auto usable = [](double l, double t, double r, double b) {
      return std::isfinite(l) && std::isfinite(t) && std::isfinite(r) && std::isfinite(b) && r > l && t > b;
    };
    if (!doc.artboards.empty() && usable(doc.artboards[0].left, doc.artboards[0].top, doc.artboards[0].right,
                                         doc.artboards[0].bottom)) {
      const auto& a = doc.artboards[0];
      left = a.left, top = a.top, right = a.right, bottom = a.bottom;
    } else {
      double l = HUGE_VAL, t = -HUGE_VAL, r = -HUGE_VAL, b = HUGE_VAL;
      for (const auto& layer : doc.layers)
        for (const auto& it : layer.items) {
          Bounds bb;
          if (!it || !ItemBounds(*it, bb)) continue;
          l = std::min(l, bb.left), t = std::max(t, bb.top), r = std::max(r, bb.right), b = std::min(b, bb.bottom);
        }
      if (usable(l, t, r, b)) left = l, top = t, right = r, bottom = b;
    }
    const double W = right - left, H = top - bottom;

    pugi::xml_document x;
    pugi::xml_node decl = x.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node svg = x.append_child("svg");
    svg.append_attribute("xmlns") = kSvgNs;
    svg.append_attribute("xmlns:inkscape") = kInkscapeNs;
    svg.append_attribute("version") = "1.1";
    // The page size in millimetres, as sign makers' programs expect it; a user unit stays a point.
    // Exact, not rounded: a reader gets the artboard back to the last bit.
    auto mm = [](double pt) {
      char buf[32];
      const auto r = std::to_chars(buf, buf + sizeof buf, pt * 25.4 / 72);
      return std::string(buf, r.ptr) + "mm";
    };
    svg.append_attribute("width") = mm(W).c_str();
    svg.append_attribute("height") = mm(H).c_str();
    svg.append_attribute("viewBox") = ("0 0 " + Number(W) + " " + Number(H)).c_str();
    Writer w(left, top);
    for (const auto& layer : doc.layers) {
      pugi::xml_node g = svg.append_child("g");
      g.append_attribute("inkscape:groupmode") = "layer";
      g.append_attribute("inkscape:label") = Clean(layer.name).c_str();
      w.Items(g, layer.items);
    }
    // Indented while that stays small: every line of a deeply nested file would carry its depth.
    Output o(sink);
    ToOutput to(o);
    x.save(to, "  ", w.depth_ <= 32 ? pugi::format_default : pugi::format_raw, pugi::encoding_utf8);
    o.Flush();
}

}  // namespace

bool WriteSvgTo(const Document& doc, headless::ByteSink& sink, std::string& error, bool compressed) {
  error.clear();
  try {
    if (compressed) {
      GzipSink packed(sink);
      WriteDocument(doc, packed);
      packed.Finish();
    } else {
      WriteDocument(doc, sink);
    }
    return true;
  } catch (const headless::WriteFailed&) {
    throw;  // the caller's to report, with the file's name
  } catch (const CompressFailed& e) {
    error = std::string("not written: ") + e.what();
  } catch (const NotFinite&) {
    error = "not written: the document has a coordinate that is not a finite number";
  } catch (const std::bad_alloc&) {
    error = "not written: out of memory";
  } catch (const std::exception& e) {
    error = std::string("not written (") + e.what() + ")";
  } catch (...) {
    error = "not written";
  }
  return false;
}

bool WriteSvg(const Document& doc, std::string& bytes, std::string& error, bool compressed) {
  bytes.clear();
  StringSink sink(bytes);
  if (WriteSvgTo(doc, sink, error, compressed)) return true;
  bytes.clear();
  bytes.shrink_to_fit();
  return false;
}

bool IsCompressedName(const std::string& path) {
  return path.size() >= 5 && Lower(std::string_view(path).substr(path.size() - 5)) == ".svgz";
}

bool SaveSvg(const Document& doc, const std::string& path, std::string& error) {
  // Written as it is made: the old file stays as it was unless the whole document was written.
  std::string why;
  const bool compressed = IsCompressedName(path);
  if (!headless::WriteFileFrom(path, [&](headless::ByteSink& sink) { return WriteSvgTo(doc, sink, why, compressed); })) {
    error = path + ": " + (why.empty() ? std::string("cannot be written (") + std::strerror(errno) + ")" : why);
    return false;
  }
  error.clear();
  return true;
}

}  // namespace host::svg
