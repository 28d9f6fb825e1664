// The simulated editor's documents written as SVG.
//
// The artboard (Document::artboards[0]) becomes the SVG viewport: width and height in pt and a
// viewBox in points, so one user unit is one point and reading the file back gives the same
// coordinates when the artboard's bottom-left corner is at (0, 0), as LoadSvg puts it. Layers are
// Inkscape layer groups, groups are <g>, a path or a compound path is one <path>, and any other
// item is a <rect> of its bounds whose class names its kind ("text-item", "placed-item", ...);
// LoadSvg reads such a rectangle back as that kind of item. Colours are written as #rrggbb:
// CMYK and spot colours through the naive 255 (1 - c) (1 - k), grey as its share of black. An
// open path of one point has no segment and is not kept by SVG readers, LoadSvg included.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>

#include "SvgImport.h"
#include "SvgInternal.h"

namespace host::svg {

using namespace detail;

namespace {

constexpr const char* kSvgNs = "http://www.w3.org/2000/svg";
constexpr const char* kInkscapeNs = "http://www.inkscape.org/namespaces/inkscape";

struct NotFinite {};

// The shortest text that reads back as the same double.
void AppendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) throw NotFinite{};
  if (v == 0) v = 0;  // no "-0"
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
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

class Writer {
 public:
  Writer(double left, double top) : left_(left), top_(top) {}

  void Point(std::string& d, double x, double y) {
    AppendNumber(d, x - left_);
    d += ' ';
    AppendNumber(d, top_ - y);
  }

  // The subpath of one path: M, then L for straight segments and C for curved ones, Z to close.
  void Subpath(std::string& d, const Item& p) {
    const auto& pts = p.points;
    if (pts.empty()) return;
    if (!d.empty()) d += ' ';
    d += 'M';
    Point(d, pts[0].ax, pts[0].ay);
    auto segment = [&](const PathPoint& a, const PathPoint& b) {
      if (a.rx == a.ax && a.ry == a.ay && b.lx == b.ax && b.ly == b.ay) {
        d += " L";
      } else {
        d += " C";
        Point(d, a.rx, a.ry);
        d += ' ';
        Point(d, b.lx, b.ly);
        d += ' ';
      }
      Point(d, b.ax, b.ay);
    };
    for (size_t i = 1; i < pts.size(); ++i) segment(pts[i - 1], pts[i]);
    if (p.closed) {
      segment(pts.back(), pts.front());
      d += " Z";
    }
  }

  void Names(pugi::xml_node x, const Item& it) {
    const std::optional<std::string> id = IdOf(it);
    if (id && !id->empty() && ids_.insert(*id).second) x.append_attribute("id") = Clean(*id).c_str();
    if (!it.name.empty() && (!id || it.name != *id)) x.append_attribute("inkscape:label") = Clean(it.name).c_str();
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
        r.append_attribute("x") = Number(item->left - left_).c_str();
        r.append_attribute("y") = Number(top_ - item->top).c_str();
        r.append_attribute("width") = Number(std::max(0.0, item->width)).c_str();
        r.append_attribute("height") = Number(std::max(0.0, item->height)).c_str();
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

  double left_, top_;
  std::set<std::string> ids_;

 public:
  size_t depth_ = 0;  // the deepest nesting of groups written
};

bool WriteAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  static std::atomic<unsigned> counter{0};
  const std::string temp = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = path + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const int writeErrno = errno;
  const bool written = done == bytes.size() && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written) {
    ::unlink(temp.c_str());
    error = path + ": cannot be written (" + std::strerror(written ? errno : writeErrno) + ")";
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    error = path + ": cannot be written (" + std::strerror(e) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool SaveSvg(const Document& doc, const std::string& path, std::string& error) {
  try {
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
    svg.append_attribute("width") = (Number(W) + "pt").c_str();
    svg.append_attribute("height") = (Number(H) + "pt").c_str();
    svg.append_attribute("viewBox") = ("0 0 " + Number(W) + " " + Number(H)).c_str();
    Writer w(left, top);
    for (const auto& layer : doc.layers) {
      pugi::xml_node g = svg.append_child("g");
      g.append_attribute("inkscape:groupmode") = "layer";
      g.append_attribute("inkscape:label") = Clean(layer.name).c_str();
      w.Items(g, layer.items);
    }
    // Indented while that stays small: every line of a deeply nested file would carry its depth.
    std::ostringstream out;
    x.save(out, "  ", w.depth_ <= 32 ? pugi::format_default : pugi::format_raw, pugi::encoding_utf8);
    if (!WriteAtomically(path, out.str(), error)) return false;
    error.clear();
    return true;
  } catch (const NotFinite&) {
    error = path + ": not written: the document has a coordinate that is not a finite number";
  } catch (const std::bad_alloc&) {
    error = path + ": not written: out of memory";
  } catch (const std::exception& e) {
    error = path + ": not written (" + e.what() + ")";
  } catch (...) {
    error = path + ": not written";
  }
  return false;
}

}  // namespace host::svg
