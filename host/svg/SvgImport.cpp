// SVG files as the simulated editor's documents.
//
// Choices a reader of the result should know:
// - Coordinates: the document's viewport becomes the artboard, left 0, bottom 0, right W,
//   top H in points (1 CSS px = 0.75 pt); y is flipped so that the top edge of the SVG lies on
//   the artboard's top. Every transform is applied to the coordinates.
// - Paint: fill, stroke, fill-rule, stroke-width, color, font-size and text-anchor cascade from
//   presentation attributes, simple <style> rules (type, .class and #id selectors) and the style
//   attribute, in rising order of weight. A fill or stroke of url(#...) naming a gradient or a
//   pattern becomes Gray 50: the model has no gradients, and a grey colour answers a question for
//   its red channel with an error, as a gradient colour does in the editor. Opacity, display and
//   visibility are not read. Groups keep the model's default paint: like the editor's groups
//   they have none of their own, and their style reaches the paths inside.
// - Text is an other item (type 10) laid out as a browser lays it out (SvgText.h): the fonts the
//   file names (font-family, font-weight, font-style, font-size and the font shorthand, through
//   the same cascade), each line placed by its x, y, dx and dy and moved by its
//   text-anchor. Its box is the union of its characters' cells, the font's ascent above the
//   baseline and its descent below; a text without characters, or of size 0, draws nothing.
// - Images (type 6) take the box of x, y, width and height; a <use> (type 9) the bounds of what
//   it shows, as a browser lays it out. A <use> that shows nothing (a missing or
//   circular reference) and a group of nothing are empty groups: items without a box.
// - Bad path data: the path keeps what comes before the error, cut after the last complete
//   command, as browsers draw it.
#include "SvgImport.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DocumentFile.h"
#include "SvgInternal.h"
#include "SvgGzip.h"
#include "SvgSource.h"
#include "SvgText.h"

namespace host::svg {

using namespace detail;

namespace detail {

std::optional<std::string> IdOf(const Document& doc, const Item& item) {
  const SourceDocument* src = doc.source.get();
  if (!src || item.source.copy || item.source.document != src->serial) return std::nullopt;
  if (!src->Spliceable()) {
    if (item.source.element >= src->ids.size() || src->ids[item.source.element].empty()) return std::nullopt;
    return std::string(src->ids[item.source.element]);
  }
  if (item.source.element >= src->ties.size()) return std::nullopt;
  const char* id = src->ties[item.source.element].node.attribute("id").value();
  if (!*id) return std::nullopt;
  return std::string(id);
}

}  // namespace detail

namespace {

constexpr const char* kSvgNs = "http://www.w3.org/2000/svg";
constexpr const char* kInkscapeNs = "http://www.inkscape.org/namespaces/inkscape";
constexpr const char* kXlinkNs = "http://www.w3.org/1999/xlink";

// The classes SaveSvg gives the rectangles standing for other items, by item type.
const std::map<std::string, int>& PlaceholderTypes() {
  static const std::map<std::string, int> types = {
      {"graph-item", kGraph},         {"mesh-item", kMesh},      {"placed-item", kPlaced},
      {"plugin-item", kPluginItem},   {"raster-item", kRaster},  {"symbol-item", kSymbol},
      {"text-item", kText},           {"legacy-text-item", kLegacyText},
      {"non-native-item", kNonNative}};
  return types;
}

// ---------------------------------------------------------------------------------------------
// Style

struct Paint {
  enum Kind { kNone, kColor, kCurrentColor, kServer } kind = kNone;
  Rgb rgb;
};

struct Style {
  Paint fill{Paint::kColor, {0, 0, 0}};
  Paint stroke{};
  bool evenodd = false;
  double strokeWidth = 1;  // user units
  Rgb color{0, 0, 0};
  double fontSize = 16;  // user units
  int anchor = 0;        // text-anchor: 0 start, 1 middle, 2 end
  std::string fontFamily;  // the CSS list as written; empty for the browser's default
  int fontWeight = 400;
  bool italic = false;
  bool preserveSpace = false;  // xml:space="preserve"
  double letterSpacing = 0, wordSpacing = 0;  // user units
};

using Declarations = std::vector<std::pair<std::string, std::string>>;

// "name: value; name: value" into pairs, names in lower case, "!important" dropped.
Declarations ParseDeclarations(std::string_view s) {
  Declarations out;
  size_t i = 0;
  while (i < s.size()) {
    size_t end = i;
    int depth = 0;
    char quote = 0;
    for (; end < s.size(); ++end) {
      const char c = s[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        depth = std::max(0, depth - 1);
      } else if (c == ';' && depth == 0) {
        break;
      }
    }
    const std::string_view decl = s.substr(i, end - i);
    i = end + 1;
    const size_t colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name = Lower(Trim(decl.substr(0, colon)));
    std::string value = Trim(decl.substr(colon + 1));
    const size_t bang = value.rfind('!');
    if (bang != std::string::npos && Lower(Trim(std::string_view(value).substr(bang + 1))) == "important")
      value = Trim(std::string_view(value).substr(0, bang));
    if (!name.empty()) out.push_back({std::move(name), std::move(value)});
  }
  return out;
}

// The font shorthand ("italic bold 12px/1.2 'DejaVu Sans', serif") as the longhands it sets, in
// its place among the other declarations.
Declarations ExpandFontShorthand(Declarations in) {
  Declarations out;
  for (auto& [name, value] : in) {
    if (name != "font") {
      out.push_back({std::move(name), std::move(value)});
      continue;
    }
    std::string style = "normal", weight = "normal";
    size_t i = 0;
    bool done = false;
    while (!done && i < value.size()) {
      while (i < value.size() && IsWsp(value[i])) ++i;
      size_t e = i;
      while (e < value.size() && !IsWsp(value[e])) ++e;
      std::string token = value.substr(i, e - i);
      const std::string l = Lower(token);
      if (l == "italic" || l == "oblique") {
        style = l;
      } else if (l == "bold" || l == "bolder" || l == "lighter" || (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0])) &&
                                                                   l.find_first_not_of("0123456789") == std::string::npos)) {
        weight = l;
      } else if (l == "normal" || l == "small-caps") {
      } else {
        // The size, with an optional line height after a slash; the family list is the rest.
        const std::string size = token.substr(0, token.find('/'));
        out.push_back({"font-style", style});
        out.push_back({"font-weight", weight});
        out.push_back({"font-size", size});
        out.push_back({"font-family", Trim(std::string_view(value).substr(e))});
        done = true;
      }
      i = e;
    }
  }
  return out;
}

// A rule of a <style> sheet with one simple selector: a type, classes and an id, each optional.
struct Rule {
  std::string type, id;
  std::vector<std::string> classes;
  int weight = 0;  // ids outweigh classes, classes outweigh types
  int order = 0;
  Declarations declarations;
};

// Reads a selector such as "rect", ".st0", "#logo", "path.a.b" or "*". False for anything with
// combinators, attributes or pseudo-classes: such rules are not applied.
bool ParseSelector(std::string_view s, Rule& r) {
  const std::string sel = Trim(s);
  if (sel.empty()) return false;
  size_t i = 0;
  auto ident = [&]() {
    size_t b = i;
    while (i < sel.size() && (std::isalnum(static_cast<unsigned char>(sel[i])) || sel[i] == '-' || sel[i] == '_' ||
                              static_cast<unsigned char>(sel[i]) >= 0x80))
      ++i;
    return sel.substr(b, i - b);
  };
  if (sel[0] == '*') {
    ++i;
  } else if (sel[0] != '.' && sel[0] != '#') {
    r.type = ident();
    if (r.type.empty()) return false;
    r.weight += 1;
  }
  while (i < sel.size()) {
    const char c = sel[i++];
    std::string name = ident();
    if (name.empty()) return false;
    if (c == '.') {
      r.classes.push_back(std::move(name));
      r.weight += 100;
    } else if (c == '#') {
      r.id = std::move(name);
      r.weight += 10000;
    } else {
      return false;
    }
  }
  return true;
}

// The rules of a style sheet; @-rules and their blocks are passed over.
void ParseStyleSheet(std::string_view css, std::vector<Rule>& rules) {
  std::string text;
  for (size_t i = 0; i < css.size(); ++i) {  // comments out
    if (css.compare(i, 2, "/*") == 0) {
      const size_t e = css.find("*/", i + 2);
      if (e == std::string_view::npos) break;
      i = e + 1;
      continue;
    }
    text += css[i];
  }
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('{', i);
    if (open == std::string::npos) break;
    const std::string prelude = Trim(std::string_view(text).substr(i, open - i));
    // The matching close brace, with nested blocks (of @media and the like) inside.
    size_t close = open + 1;
    for (int depth = 1; close < text.size(); ++close) {
      if (text[close] == '{') ++depth;
      if (text[close] == '}' && --depth == 0) break;
    }
    i = close + 1;
    if (prelude.empty() || prelude[0] == '@') continue;
    const Declarations decls =
        ExpandFontShorthand(ParseDeclarations(std::string_view(text).substr(open + 1, close - open - 1)));
    std::string_view rest = prelude;
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      Rule r;
      if (ParseSelector(rest.substr(0, comma), r)) {
        r.order = static_cast<int>(rules.size());
        r.declarations = decls;
        rules.push_back(std::move(r));
      }
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
  }
}

// ---------------------------------------------------------------------------------------------

Color ToColor(const Paint& p, const Style& st) {
  switch (p.kind) {
    case Paint::kColor: return Color::Rgb(p.rgb.r, p.rgb.g, p.rgb.b);
    case Paint::kCurrentColor: return Color::Rgb(st.color.r, st.color.g, st.color.b);
    case Paint::kServer: return Color::Gray(50);
    default: return Color{};
  }
}

void ApplyPaint(Item& it, const Style& st, const Affine& m) {
  it.filled = st.fill.kind != Paint::kNone;
  it.fill = ToColor(st.fill, st);
  it.stroked = st.stroke.kind != Paint::kNone;
  it.stroke = ToColor(st.stroke, st);
  it.evenodd = st.evenodd;
  const double k = std::sqrt(std::fabs(m.Det()));
  it.strokeWidth = std::isfinite(k) ? st.strokeWidth * k : st.strokeWidth;
}

struct Viewport {
  double w = 300, h = 150;  // user units
  double Diagonal() const { return std::sqrt((w * w + h * h) / 2); }
};

// Counts UTF-8 characters.
size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Thrown when what <use> elements show exceeds kUsePointBudget.
struct UseBudgetExceeded {};

class Reader {
 public:
  Reader(const pugi::xml_node& root, SourceDocument* source) : root_(root), source_(source) { ReadNamespaces(); }

  std::unique_ptr<Document> Run() {
    IndexIds();
    ReadStyleSheets();
    auto doc = std::make_unique<Document>();

    // The viewport in points and the map from user units to points, y up. Without a viewBox a
    // user unit is a CSS px; without a size the viewBox's units are, else 300 x 150 px.
    double vbx = 0, vby = 0, vbw = 0, vbh = 0;
    const bool hasViewBox = ParseViewBox(root_.attribute("viewBox").value(), vbx, vby, vbw, vbh);
    double W = 0, H = 0;
    const bool hasW = RootSize("width", W), hasH = RootSize("height", H);
    if (hasViewBox) {
      if (!hasW) W = hasH ? H * vbw / vbh : vbw * 0.75;
      if (!hasH) H = hasW ? W * vbh / vbw : vbh * 0.75;
    } else {
      if (!hasW) W = 300 * 0.75;
      if (!hasH) H = 150 * 0.75;
    }
    Affine toPoints = {0.75, 0, 0, -0.75, 0, H};
    Viewport vp{W / 0.75, H / 0.75};
    if (hasViewBox) {
      toPoints = Affine{1, 0, 0, -1, 0, H} *
                 ViewBoxMap(vbx, vby, vbw, vbh, W, H, root_.attribute("preserveAspectRatio").value());
      vp = {vbw, vbh};
    }
    doc->artboards = {{0, H, W, 0}};

    Style rootStyle = Cascade(root_, Style{}, vp);
    Affine rootCtm = toPoints * Transform(root_);
    if (source_) source_->rootContent = rootCtm;

    // Top-level layers of Inkscape become layers; everything else at the top goes to "Layer 1".
    Layer loose{"Layer 1", {}};
    std::vector<Layer> layers;
    std::vector<SourceDocument::LayerTie> layerTies;
    for (pugi::xml_node n = root_.first_child(); n; n = n.next_sibling()) {
      if (n.type() != pugi::node_element) continue;
      if (Name(n) == "g" && std::string(InkscapeAttr(n, "groupmode").value()) == "layer") {
        Style st = Cascade(n, rootStyle, vp);
        layers.push_back(Layer{Label(n), {}});
        layerTies.push_back({n, rootCtm * Transform(n)});
        Build(n.first_child(), false, st, layerTies.back().content, vp, layers.back().items.Edit(), nullptr, false);
      } else {
        Build(n, true, rootStyle, rootCtm, vp, loose.items.Edit(), nullptr, false);
      }
    }
    doc->layers.clear();
    if (!loose.items.empty() || layers.empty()) {
      layerTies.insert(layerTies.begin(), {root_, rootCtm});
      doc->layers.push_back(std::move(loose));
    }
    for (auto& l : layers) doc->layers.push_back(std::move(l));
    if (source_) {
      for (size_t i = 0; i < doc->layers.size(); ++i) doc->layers[i].source = static_cast<int>(i);
      source_->layers = std::move(layerTies);
    }
    // A layer without a label or an id is named by its place, as the editor numbers new layers.
    for (size_t i = 0; i < doc->layers.size(); ++i)
      if (doc->layers[i].name.empty()) doc->layers[i].name = "Layer " + std::to_string(i + 1);
    return doc;
  }

 private:
  // ----- names and attributes

  void ReadNamespaces() {
    for (pugi::xml_attribute a = root_.first_attribute(); a; a = a.next_attribute()) {
      const std::string name = a.name();
      if (name.rfind("xmlns:", 0) != 0) continue;
      const std::string prefix = name.substr(6), uri = a.value();
      if (uri == kSvgNs) svgPrefixes_.push_back(prefix);
      if (uri == kInkscapeNs) inkscapePrefixes_.push_back(prefix);
      if (uri == kXlinkNs) xlinkPrefixes_.push_back(prefix);
    }
    if (inkscapePrefixes_.empty()) inkscapePrefixes_.push_back("inkscape");
    if (xlinkPrefixes_.empty()) xlinkPrefixes_.push_back("xlink");
  }

 public:
  // The element's name without a prefix bound to SVG; empty for an element of another namespace.
  std::string Name(const pugi::xml_node& n) const {
    const std::string name = n.name();
    const size_t colon = name.find(':');
    if (colon == std::string::npos) return name;
    const std::string prefix = name.substr(0, colon);
    for (const auto& p : svgPrefixes_)
      if (p == prefix) return name.substr(colon + 1);
    return {};
  }

 private:
  // The attribute of one of the prefixes with that local name. The qualified names are made
  // once, not per element.
  pugi::xml_attribute PrefixedAttr(const pugi::xml_node& n, const std::vector<std::string>& prefixes,
                                   const char* local) const {
    auto& names = qualified_[local];
    if (names.empty())
      for (const auto& p : prefixes) names.push_back(p + ":" + local);
    for (const auto& q : names) {
      pugi::xml_attribute a = n.attribute(q.c_str());
      if (a) return a;
    }
    return {};
  }
  pugi::xml_attribute InkscapeAttr(const pugi::xml_node& n, const char* local) const {
    return PrefixedAttr(n, inkscapePrefixes_, local);
  }
  std::string Href(const pugi::xml_node& n) const {
    pugi::xml_attribute a = n.attribute("href");
    if (!a) a = PrefixedAttr(n, xlinkPrefixes_, "href");
    return Trim(a.value());
  }
  // inkscape:label, else id, else nothing.
  std::string Label(const pugi::xml_node& n) const {
    pugi::xml_attribute label = InkscapeAttr(n, "label");
    if (label && *label.value()) return label.value();
    return n.attribute("id").value();
  }

  // The root's width or height in points; false when missing, relative or not positive.
  bool RootSize(const char* attr, double& out) const {
    pugi::xml_attribute a = root_.attribute(attr);
    double v;
    if (!a || !ParseLengthInPoints(a.value(), v) || !(v > 0)) return false;
    out = v;
    return true;
  }

  Affine Transform(const pugi::xml_node& n) const {
    Affine t;
    pugi::xml_attribute a = n.attribute("transform");
    if (a && !ParseTransform(a.value(), t)) t = Affine{};
    return t;
  }

  double Length(const pugi::xml_node& n, const char* attr, double percentOf, double fontSize, double fallback = 0) const {
    pugi::xml_attribute a = n.attribute(attr);
    double v;
    if (!a || !ParseLength(a.value(), LengthBase{percentOf, fontSize}, v)) return fallback;
    return v;
  }

  // ----- ids and style sheets

  void IndexIds() {
    for (pugi::xml_node n = root_; n;) {
      if (n.type() == pugi::node_element) {
        const char* id = n.attribute("id").value();
        if (*id) byId_.emplace(id, n);
      }
      n = Next(n, root_);
    }
  }

  // The next node in document order inside the subtree of top, or null.
  static pugi::xml_node Next(pugi::xml_node n, const pugi::xml_node& top) {
    if (n.first_child()) return n.first_child();
    while (n && n != top) {
      if (n.next_sibling()) return n.next_sibling();
      n = n.parent();
    }
    return {};
  }

  void ReadStyleSheets() {
    for (pugi::xml_node n = root_; n; n = Next(n, root_)) {
      if (n.type() != pugi::node_element || Name(n) != "style") continue;
      std::string css;
      for (pugi::xml_node t = n.first_child(); t; t = t.next_sibling())
        if (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata) css += t.value();
      ParseStyleSheet(css, rules_);
    }
    for (size_t i = 0; i < rules_.size(); ++i) {
      const Rule& r = rules_[i];
      const std::string key = !r.classes.empty() ? "." + r.classes[0] : !r.id.empty() ? "#" + r.id : r.type;
      ruleIndex_[key].push_back(i);
    }
  }

  // ----- cascade

  // The properties the cascade reads, by their index in the declared list.
  static constexpr const char* kProps[] = {"fill",        "stroke",         "fill-rule",   "stroke-width",
                                           "color",       "font-size",      "text-anchor", "font-family",
                                           "font-weight", "font-style",     "letter-spacing", "word-spacing"};
  static constexpr int kPropCount = sizeof kProps / sizeof kProps[0];
  static int PropIndex(std::string_view name) {
    for (int i = 0; i < kPropCount; ++i)
      if (name == kProps[i]) return i;
    return -1;
  }
  struct Declaration {
    int prop;
    std::string value;
  };

  // The declared values of an element, weightiest first: the style attribute, the sheet's rules
  // by the weight of their selectors and their order, the presentation attributes.
  std::vector<Declaration> Declared(const pugi::xml_node& n) const {
    std::vector<Declaration> out;
    pugi::xml_attribute style, klass, id;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view name = a.name();
      if (name == "style") style = a;
      else if (name == "class") klass = a;
      else if (name == "id") id = a;
    }
    if (style) {
      Declarations d = ExpandFontShorthand(ParseDeclarations(style.value()));
      for (auto it = d.rbegin(); it != d.rend(); ++it)
        if (const int p = PropIndex(it->first); p >= 0) out.push_back({p, std::move(it->second)});
    }
    if (!rules_.empty()) {
      // The element's classes once, each class once: a class attribute of many (or many equal)
      // tokens costs its length, not its length times the rules it names.
      const std::unordered_set<std::string_view> classes = ClassSet(klass.value());
      std::vector<size_t> matched;
      auto collect = [&](const std::string& key) {
        auto it = ruleIndex_.find(key);
        if (it == ruleIndex_.end()) return;
        for (size_t i : it->second)
          if (Matches(rules_[i], n, classes)) matched.push_back(i);
      };
      collect("");
      collect(Name(n));
      if (const char* v = id.value(); *v) collect(std::string("#") + v);
      for (std::string_view c : classes) collect("." + std::string(c));
      std::sort(matched.begin(), matched.end());
      matched.erase(std::unique(matched.begin(), matched.end()), matched.end());
      std::stable_sort(matched.begin(), matched.end(), [&](size_t a, size_t b) {
        if (rules_[a].weight != rules_[b].weight) return rules_[a].weight > rules_[b].weight;
        return rules_[a].order > rules_[b].order;
      });
      for (size_t i : matched)
        for (auto it = rules_[i].declarations.rbegin(); it != rules_[i].declarations.rend(); ++it)
          if (const int p = PropIndex(it->first); p >= 0) out.push_back({p, it->second});
    }
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
      if (const int p = PropIndex(a.name()); p >= 0) out.push_back({p, Trim(a.value())});
    return out;
  }

  // The white-space separated tokens of a class attribute.
  static std::unordered_set<std::string_view> ClassSet(std::string_view value) {
    std::unordered_set<std::string_view> out;
    size_t i = 0;
    while (i < value.size()) {
      while (i < value.size() && IsWsp(value[i])) ++i;
      const size_t b = i;
      while (i < value.size() && !IsWsp(value[i])) ++i;
      if (i > b) out.insert(value.substr(b, i - b));
    }
    return out;
  }

  bool Matches(const Rule& r, const pugi::xml_node& n, const std::unordered_set<std::string_view>& classes) const {
    if (!r.type.empty() && r.type != Name(n)) return false;
    if (!r.id.empty() && r.id != n.attribute("id").value()) return false;
    for (const auto& c : r.classes)
      if (!classes.count(c)) return false;
    return true;
  }

  bool ParsePaint(const std::string& v, const Style& st, Paint& out) const {
    const std::string lower = Lower(v);
    if (lower == "none" || lower == "transparent") return out = {Paint::kNone, {}}, true;
    if (lower == "currentcolor") return out = {Paint::kCurrentColor, {}}, true;
    if (lower.rfind("url(", 0) == 0) {
      const size_t close = v.find(')');
      if (close == std::string::npos) return false;
      std::string ref = Trim(std::string_view(v).substr(4, close - 4));
      if (ref.size() >= 2 && (ref[0] == '"' || ref[0] == '\'') && ref.back() == ref[0]) ref = ref.substr(1, ref.size() - 2);
      const std::string fallback = Trim(std::string_view(v).substr(close + 1));
      if (!ref.empty() && ref[0] == '#') {
        auto it = byId_.find(std::string_view(ref).substr(1));
        const std::string target = it == byId_.end() ? std::string() : Name(it->second);
        if (target == "linearGradient" || target == "radialGradient" || target == "pattern" ||
            target == "meshgradient" || target == "hatch")
          return out = {Paint::kServer, {}}, true;
      }
      // A reference to no paint server takes its fallback, else paints nothing.
      if (fallback.empty()) return out = {Paint::kNone, {}}, true;
      return ParsePaint(fallback, st, out);
    }
    Rgb c;
    if (!ParseColor(v, c)) return false;
    out = {Paint::kColor, c};
    return true;
  }

  Style Cascade(const pugi::xml_node& n, const Style& parent, const Viewport& vp) const {
    Style st = parent;
    const std::vector<Declaration> decl = Declared(n);
    // The first valid declaration of a property wins; "inherit" and invalid ones are passed over.
    auto each = [&](const char* prop, auto&& apply) {
      const int p = PropIndex(prop);
      for (const Declaration& d : decl) {
        if (d.prop != p) continue;
        if (Lower(d.value) == "inherit") return;
        if (apply(d.value)) return;
      }
    };
    each("color", [&](const std::string& v) {
      if (Lower(v) == "currentcolor") return true;
      return ParseColor(v, st.color);
    });
    each("font-size", [&](const std::string& v) {
      double fs;
      if (!ParseLength(v, LengthBase{parent.fontSize, parent.fontSize}, fs) || !(fs >= 0)) return false;
      st.fontSize = fs;
      return true;
    });
    each("fill", [&](const std::string& v) { return ParsePaint(v, st, st.fill); });
    each("stroke", [&](const std::string& v) { return ParsePaint(v, st, st.stroke); });
    each("fill-rule", [&](const std::string& v) {
      const std::string l = Lower(v);
      if (l != "evenodd" && l != "nonzero") return false;
      st.evenodd = l == "evenodd";
      return true;
    });
    each("stroke-width", [&](const std::string& v) {
      double w;
      if (!ParseLength(v, LengthBase{vp.Diagonal(), st.fontSize}, w) || !(w >= 0)) return false;
      st.strokeWidth = w;
      return true;
    });
    each("text-anchor", [&](const std::string& v) {
      const std::string l = Lower(v);
      if (l == "start") st.anchor = 0;
      else if (l == "middle") st.anchor = 1;
      else if (l == "end") st.anchor = 2;
      else return false;
      return true;
    });
    each("font-family", [&](const std::string& v) {
      if (Trim(v).empty()) return false;
      st.fontFamily = Trim(v);
      return true;
    });
    each("font-weight", [&](const std::string& v) {
      const std::string l = Lower(v);
      const int p = parent.fontWeight;
      if (l == "normal") st.fontWeight = 400;
      else if (l == "bold") st.fontWeight = 700;
      else if (l == "bolder") st.fontWeight = p < 350 ? 400 : p < 550 ? 700 : 900;
      else if (l == "lighter") st.fontWeight = p < 550 ? 100 : p < 750 ? 400 : 700;
      else {
        double w;
        if (!ParseNumber(l, w) || !(w >= 1 && w <= 1000)) return false;
        st.fontWeight = static_cast<int>(w);
      }
      return true;
    });
    each("font-style", [&](const std::string& v) {
      const std::string l = Lower(v);
      if (l != "normal" && l != "italic" && l != "oblique") return false;
      st.italic = l != "normal";
      return true;
    });
    // Spacing in ems follows this element's font size.
    auto spacing = [&](double& out) {
      return [&](const std::string& v) {
        if (Lower(v) == "normal") return out = 0, true;
        double w;
        if (!ParseLength(v, LengthBase{0, st.fontSize}, w) || !std::isfinite(w)) return false;
        out = w;
        return true;
      };
    };
    each("letter-spacing", spacing(st.letterSpacing));
    each("word-spacing", spacing(st.wordSpacing));
    if (pugi::xml_attribute space = n.attribute("xml:space")) st.preserveSpace = std::string(space.value()) == "preserve";
    return st;
  }

  // ----- items

  // Walks siblings from first (or only first, when single) and appends their items to out,
  // without recursion, so that deep nesting cannot exhaust the stack.
  void Build(pugi::xml_node first, bool single, const Style& style, const Affine& ctm, const Viewport& vp,
             std::vector<ItemPtr>& out, Item* parent, bool instancing) {
    struct Frame {
      pugi::xml_node next;
      bool single;
      std::vector<ItemPtr>* out;
      Item* parent;
      Style style;
      Affine ctm;
      Viewport vp;
      bool firstOnly;  // a <switch> shows its first child that draws
    };
    std::vector<Frame> stack;
    stack.push_back({first, single, &out, parent, style, ctm, vp, false});
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (!f.next) {
        stack.pop_back();
        continue;
      }
      const pugi::xml_node n = f.next;
      f.next = f.single ? pugi::xml_node() : n.next_sibling();
      const Affine parentCtm = f.ctm;
      if (n.type() != pugi::node_element) continue;
      if (instancing && ++instanced_ > kInstanceBudget) continue;
      const std::string name = Name(n);
      if (!Drawable(name)) continue;
      const size_t before = f.out->size();
      std::vector<ItemPtr>* into = f.out;
      Item* parentItem = f.parent;
      const Style st = Cascade(n, f.style, f.vp);
      Affine m = f.ctm * Transform(n);
      Viewport vp2 = f.vp;
      if (f.firstOnly) f.next = {};  // decided below whether this child counts
      const bool switchFrame = f.firstOnly;

      if (name == "g" || name == "a" || name == "switch" || name == "svg") {
        if (name == "svg") NestedViewport(n, m, vp2);
        auto group = Item::Container(kGroup, {});
        group->name = Label(n);
        group->parent = parentItem;  // a group has no paint of its own; its style reaches its content
        into->push_back(group);
        Tie(group, n, parentCtm, m, instancing);
        // f may dangle after the push below.
        stack.push_back({n.first_child(), false, &group->children.Edit(), group.get(), st, m, vp2, name == "switch"});
      } else {
        ItemPtr item = Leaf(n, name, st, m, vp2, instancing);
        if (item) {
          item->parent = parentItem;
          into->push_back(item);
          Tie(item, n, parentCtm, m, instancing);
        }
      }
      // In a <switch>, go on to the next child only while nothing was drawn.
      if (switchFrame) {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
          if (it->out == into) {
            if (into->size() == before) it->next = n.next_sibling();
            break;
          }
      }
    }
  }

  // What makes items. Everything else (defs, metadata, title, desc, style, clipPath, mask,
  // symbol, marker, pattern, gradients, foreignObject, elements of other namespaces) is passed
  // over with its content; a symbol draws only where a <use> shows it.
  static bool Drawable(const std::string& name) {
    static const char* const kNames[] = {"g",       "a",    "switch",   "svg",     "path", "rect",  "circle",
                                         "ellipse", "line", "polyline", "polygon", "text", "image", "use"};
    for (const char* k : kNames)
      if (name == k) return true;
    return false;
  }

  // The map of a nested <svg> or a shown <symbol>: x, y, and its viewBox onto width x height.
  // A <use> that shows it may give the width and the height instead of the element's own; a
  // symbol's own default to the whole of the viewport it is shown in.
  void NestedViewport(const pugi::xml_node& n, Affine& m, Viewport& vp, std::optional<double> useW = {},
                      std::optional<double> useH = {}, bool symbol = false) const {
    const double x = symbol ? 0 : Length(n, "x", vp.w, 16), y = symbol ? 0 : Length(n, "y", vp.h, 16);
    const double w = useW ? *useW : Length(n, "width", vp.w, 16, vp.w);
    const double h = useH ? *useH : Length(n, "height", vp.h, 16, vp.h);
    m = m * Affine::Translate(x, y);
    double vbx, vby, vbw, vbh;
    if (w > 0 && h > 0 && ParseViewBox(n.attribute("viewBox").value(), vbx, vby, vbw, vbh)) {
      m = m * ViewBoxMap(vbx, vby, vbw, vbh, w, h, n.attribute("preserveAspectRatio").value());
      vp = {vbw, vbh};
    } else if (w > 0 && h > 0) {
      vp = {w, h};
    }
  }

  // Ties the item to its element, so that writing the document changes only what changed.
  void Tie(const ItemPtr& item, const pugi::xml_node& n, const Affine& parent, const Affine& content, bool instancing) {
    if (!source_ || instancing) return;
    item->source = {};
    item->source.document = source_->serial;
    if (source_->idsOnly) {
      item->source.element = static_cast<uint32_t>(source_->ids.size());
      source_->ids.push_back(n.attribute("id").value());
      return;
    }
    item->source.element = static_cast<uint32_t>(source_->ties.size());
    SourceDocument::Tie tie{n, parent, Transform(n), content};
    tie.name = item->name;
    tie.paint = PaintOf(*item);
    tie.evenodd = item->evenodd;
    if (item->type == kPath || item->type == kCompoundPath) {
      std::vector<const Item*> todo = {item.get()};
      while (!todo.empty()) {
        const Item* it = todo.back();
        todo.pop_back();
        if (it->type == kPath) ++tie.paths;
        for (const auto& c : it->children) todo.push_back(c.get());
      }
      tie.shape = ShapeHash(*item);
    } else if (item->type != kGroup) {
      tie.left = item->box->left, tie.top = item->box->top, tie.width = item->box->width, tie.height = item->box->height;
    }
    source_->ties.push_back(std::move(tie));
  }

  ItemPtr Leaf(const pugi::xml_node& n, const std::string& name, const Style& st, const Affine& m, const Viewport& vp,
               bool instancing) {
    const double fs = st.fontSize;
    auto len = [&](const char* a, double percentOf, double fallback = 0) { return Length(n, a, percentOf, fs, fallback); };
    std::vector<Subpath> subpaths;
    const std::vector<Subpath>* shape = &subpaths;
    if (name == "path") {
      if (instancing) {
        // A path shown by many <use> elements is parsed once.
        auto& parsed = parsedPaths_[n.internal_object()];
        if (!parsed) {
          parsed = std::make_unique<std::vector<Subpath>>();
          ParsePathData(n.attribute("d").value(), *parsed);
        }
        shape = parsed.get();
      } else {
        ParsePathData(n.attribute("d").value(), subpaths);
      }
    } else if (name == "rect") {
      const double x = len("x", vp.w), y = len("y", vp.h), w = len("width", vp.w), h = len("height", vp.h);
      // The stand-in SaveSvg writes for an other item comes back as that item.
      if (auto it = PlaceholderTypes().find(Trim(n.attribute("class").value())); it != PlaceholderTypes().end())
        return Other(it->second, x, y, std::max(0.0, w), std::max(0.0, h), n, st, m);
      if (!(w > 0) || !(h > 0)) return nullptr;
      double rx = len("rx", vp.w, -1), ry = len("ry", vp.h, -1);
      if (rx < 0) rx = ry;
      if (ry < 0) ry = rx;
      rx = std::clamp(rx, 0.0, w / 2), ry = std::clamp(ry, 0.0, h / 2);
      subpaths.push_back(RectPath(x, y, w, h, rx, ry));
    } else if (name == "circle" || name == "ellipse") {
      const double cx = len("cx", vp.w), cy = len("cy", vp.h);
      double rx, ry;
      if (name == "circle") {
        rx = ry = len("r", vp.Diagonal());
      } else {
        rx = len("rx", vp.w, -1), ry = len("ry", vp.h, -1);
        if (rx < 0) rx = ry;
        if (ry < 0) ry = rx;
      }
      if (!(rx > 0) || !(ry > 0)) return nullptr;
      subpaths.push_back(EllipsePath(cx, cy, rx, ry));
    } else if (name == "line") {
      const double x1 = len("x1", vp.w), y1 = len("y1", vp.h), x2 = len("x2", vp.w), y2 = len("y2", vp.h);
      subpaths.push_back({x1, y1, {{x1, y1, x2, y2, x2, y2}}, false});
    } else if (name == "polyline" || name == "polygon") {
      std::vector<double> v;
      ParseNumberList(n.attribute("points").value(), v);  // drawn up to an error, as browsers do
      if (v.size() < 4) return nullptr;
      Subpath sp{v[0], v[1], {}, name == "polygon"};
      for (size_t i = 2; i + 1 < v.size(); i += 2) {
        const Segment& last = sp.segments.empty() ? Segment{0, 0, 0, 0, v[0], v[1]} : sp.segments.back();
        sp.segments.push_back({last.x, last.y, v[i], v[i + 1], v[i], v[i + 1]});
      }
      subpaths.push_back(std::move(sp));
    } else if (name == "text") {
      return Text(n, st, m, vp);
    } else if (name == "image") {
      return Other(kPlaced, len("x", vp.w), len("y", vp.h), len("width", vp.w), len("height", vp.h), n, st, m);
    } else if (name == "use") {
      return Use(n, st, m, vp);
    }
    return MakePath(*shape, n, st, m, instancing);
  }

  ItemPtr MakePath(const std::vector<Subpath>& subpaths, const pugi::xml_node& n, const Style& st, const Affine& m,
                   bool instancing = false) {
    std::vector<ItemPtr> paths;
    for (const Subpath& sp : subpaths) {
      // What <use> elements show is built only to be measured; its total is held to a budget,
      // so that uses of uses of large paths cannot multiply into billions of points.
      if (instancing && (instancedPoints_ += sp.segments.size() + 1) > kInstancePointBudget) throw UseBudgetExceeded{};
      std::vector<PathPoint> pts;
      const bool ok = SubpathPoints(sp, m, pts);
      if (pts.size() >= (ok ? 1u : 2u)) {
        auto p = Item::Path(std::move(pts), sp.closed && ok);
        ApplyPaint(*p, st, m);
        paths.push_back(p);
      }
      if (!ok) break;  // a coordinate out of range ends the path as an error in the data would
    }
    if (paths.empty()) return nullptr;
    if (paths.size() == 1) {
      paths[0]->name = Label(n);
      return paths[0];
    }
    auto c = Item::Container(kCompoundPath, std::move(paths));
    c->name = Label(n);
    ApplyPaint(*c, st, m);
    return c;
  }

  // An other item whose box is the user-space rectangle (x, y, w, h) mapped by m.
  ItemPtr Other(int type, double x, double y, double w, double h, const pugi::xml_node& n, const Style& st,
                const Affine& m) {
    double l = HUGE_VAL, r = -HUGE_VAL, b = HUGE_VAL, t = -HUGE_VAL;
    for (auto [px, py] : {std::pair{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}}) {
      double X, Y;
      m.Apply(px, py, X, Y);
      l = std::min(l, X), r = std::max(r, X), b = std::min(b, Y), t = std::max(t, Y);
    }
    if (!std::isfinite(l) || !std::isfinite(r) || !std::isfinite(b) || !std::isfinite(t)) return nullptr;
    auto o = Item::Other(type, l, t, r - l, t - b);
    o->name = Label(n);
    ApplyPaint(*o, st, m);
    return o;
  }

  // A text element laid out with its fonts: its characters (white space collapsed unless
  // xml:space is "preserve"), each placed by the x, y, dx and dy lists of the elements around it,
  // the innermost list that has a value for it winning. Its box is that of the laid-out
  // characters; a text without characters draws nothing.
  ItemPtr Text(const pugi::xml_node& n, const Style& st, const Affine& m, const Viewport& vp) {
    std::vector<TextStyle> styles;
    std::vector<TextChar> chars;
    struct Lists {
      pugi::xml_node element;
      size_t first = 0, end = 0;
      double fontSize = 16;
    };
    std::vector<Lists> lists;
    struct Frame {
      pugi::xml_node element, next;
      Style style;
      size_t styleIndex;
      size_t lists;
    };
    auto styleOf = [&](const Style& s) {
      styles.push_back({{s.fontFamily, s.fontWeight, s.italic}, s.fontSize, s.anchor, s.letterSpacing, s.wordSpacing});
      return styles.size() - 1;
    };
    bool lastSpace = true;  // leading white space goes
    std::vector<Frame> stack;
    lists.push_back({n, 0, 0, st.fontSize});
    stack.push_back({n, n.first_child(), st, styleOf(st), 0});
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (!f.next) {
        lists[f.lists].end = chars.size();
        stack.pop_back();
        continue;
      }
      const pugi::xml_node c = f.next;
      f.next = c.next_sibling();
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
        for (char32_t code : DecodeUtf8(c.value())) {
          const bool space = code == ' ' || code == '\t' || code == '\n' || code == '\r';
          if (space && !f.style.preserveSpace) {
            if (lastSpace) continue;
            code = ' ';
          } else if (space) {
            code = ' ';
          }
          lastSpace = space;
          TextChar tc;
          tc.code = code;
          tc.style = f.styleIndex;
          chars.push_back(tc);
        }
      } else if (c.type() == pugi::node_element) {
        const std::string name = Name(c);
        if (name != "tspan" && name != "a" && name != "textPath") continue;
        const Style cs = Cascade(c, f.style, vp);
        lists.push_back({c, chars.size(), chars.size(), cs.fontSize});
        const size_t listIndex = lists.size() - 1, styleIndex = styleOf(cs);
        stack.push_back({c, c.first_child(), cs, styleIndex, listIndex});  // f may dangle from here
      }
    }
    // Trailing white space goes too.
    const size_t kept = chars.size() - ((!chars.empty() && chars.back().code == ' ' && !st.preserveSpace) ? 1 : 0);
    // The positions, outer elements first so that inner ones win.
    std::vector<double> values;
    for (const Lists& l : lists) {
      for (const char* attr : {"x", "y", "dx", "dy"}) {
        pugi::xml_attribute a = l.element.attribute(attr);
        if (!a) continue;
        const bool horizontal = attr[std::strlen(attr) - 1] == 'x';
        values.clear();
        std::string_view rest = a.value();
        size_t i = 0;
        while (i < rest.size()) {
          while (i < rest.size() && (IsWsp(rest[i]) || rest[i] == ',')) ++i;
          size_t e = i;
          while (e < rest.size() && !IsWsp(rest[e]) && rest[e] != ',') ++e;
          double v;
          if (e > i && !ParseLength(rest.substr(i, e - i), LengthBase{horizontal ? vp.w : vp.h, l.fontSize}, v)) break;
          if (e > i) values.push_back(v);
          i = e;
        }
        for (size_t k = 0; k < values.size() && l.first + k < std::min(l.end, kept); ++k) {
          TextChar& tc = chars[l.first + k];
          if (attr[0] == 'x') tc.hasX = true, tc.x = values[k];
          else if (attr[0] == 'y') tc.hasY = true, tc.y = values[k];
          else if (attr[1] == 'x') tc.dx = values[k];
          else tc.dy = values[k];
        }
      }
    }
    chars.resize(kept);
    double l, t, r, b;
    if (!LayOutText(chars, styles, l, t, r, b)) return NothingDrawn(n);
    return Other(kText, l, t, r - l, b - t, n, st, m);
  }

  // A <use> draws what it references, moved by x and y. Its width and height matter only when
  // it shows a <symbol> or an <svg>, whose viewport they size. A reference to nothing, or one
  // that leads back to the <use> itself (directly, through an ancestor or through a chain of
  // <use> elements), draws nothing: such a <use> becomes an empty group, an item without a box.
  ItemPtr Use(const pugi::xml_node& n, const Style& st, const Affine& m, const Viewport& vp) {
    const double fs = st.fontSize;
    const double x = Length(n, "x", vp.w, fs), y = Length(n, "y", vp.h, fs);
    const std::string href = Href(n);
    auto target = href.size() > 1 && href[0] == '#' ? byId_.find(std::string_view(href).substr(1)) : byId_.end();
    if (target == byId_.end() || useDepth_ >= kUseDepth || instanced_ >= kInstanceBudget) return NothingDrawn(n);
    const pugi::xml_node ref = target->second;
    using_.push_back({n, false});
    for (size_t i = 0; i < using_.size(); ++i)
      if (IsAncestorOrSelf(ref, using_[i].use)) {
        for (size_t j = i; j < using_.size(); ++j) using_[j].circular = true;
        break;
      }
    std::vector<ItemPtr> shown;
    if (!using_.back().circular) {
      ++useDepth_;
      const Affine mm = m * Affine::Translate(x, y);
      const std::string refName = Name(ref);
      if (refName == "symbol" || refName == "svg") {
        // The referenced viewport, sized by the <use> where it gives a width or a height.
        Viewport vp2 = vp;
        Affine inner = mm;
        std::optional<double> w, h;
        if (n.attribute("width")) w = Length(n, "width", vp.w, fs);
        if (n.attribute("height")) h = Length(n, "height", vp.h, fs);
        NestedViewport(ref, inner, vp2, w, h, refName == "symbol");
        const Style rs = Cascade(ref, st, vp2);
        Build(ref.first_child(), false, rs, inner * Transform(ref), vp2, shown, nullptr, true);
      } else {
        Build(ref, true, st, mm, vp, shown, nullptr, true);
      }
      --useDepth_;
    }
    const bool circular = using_.back().circular;
    using_.pop_back();
    if (circular) return NothingDrawn(n);
    double l = HUGE_VAL, r = -HUGE_VAL, b = HUGE_VAL, t = -HUGE_VAL;
    for (const auto& it : shown) {
      Bounds bb;
      if (!ItemBounds(*it, bb)) continue;
      l = std::min(l, bb.left), r = std::max(r, bb.right), b = std::min(b, bb.bottom), t = std::max(t, bb.top);
    }
    if (!(l <= r) || !std::isfinite(l) || !std::isfinite(r) || !std::isfinite(b) || !std::isfinite(t))
      return NothingDrawn(n);
    auto o = Item::Other(kSymbol, l, t, r - l, t - b);
    o->name = Label(n);
    ApplyPaint(*o, st, m);
    return o;
  }

  // An element that draws nothing: an empty group, which has no box and prices nothing.
  ItemPtr NothingDrawn(const pugi::xml_node& n) const {
    auto g = Item::Container(kGroup, {});
    g->name = Label(n);
    return g;
  }

  static bool IsAncestorOrSelf(const pugi::xml_node& a, pugi::xml_node b) {
    for (; b; b = b.parent())
      if (b == a) return true;
    return false;
  }

  static constexpr int kUseDepth = 8;
  static constexpr size_t kInstanceBudget = 200000;
  static constexpr size_t kInstancePointBudget = kUsePointBudget;
  std::unordered_map<const void*, std::unique_ptr<std::vector<Subpath>>> parsedPaths_;
  size_t instancedPoints_ = 0;

  pugi::xml_node root_;
  SourceDocument* source_;
  std::vector<std::string> svgPrefixes_, inkscapePrefixes_, xlinkPrefixes_;
  // Ids by the text of their attributes, which live as long as the document.
  std::unordered_map<std::string_view, pugi::xml_node> byId_;
  mutable std::unordered_map<std::string, std::vector<std::string>> qualified_;
  std::vector<Rule> rules_;
  std::unordered_map<std::string, std::vector<size_t>> ruleIndex_;
  // The <use> elements being expanded, outermost first; those found on a cycle draw nothing.
  struct Using {
    pugi::xml_node use;
    bool circular;
  };
  std::vector<Using> using_;
  int useDepth_ = 0;
  size_t instanced_ = 0;
};

}  // namespace

std::unique_ptr<Document> LoadSvg(const std::string& path, std::string& error, SvgUse use) {
  try {
    std::error_code ec;
    std::string bytes;
    if (!host::geom::ReadDocumentFile(path, kMaxDocumentBytes, bytes, error)) return nullptr;
    if (IsGzip(bytes)) {
      std::string inflated, why;
      // The same cap holds for what a compressed file inflates to.
      if (!Gunzip(bytes, inflated, why, kMaxDocumentBytes)) {
        error = path + ": not a readable compressed SVG: " + why;
        return nullptr;
      }
      bytes = std::move(inflated);
    }
    static std::atomic<uint32_t> serials{0};
    auto source = std::make_shared<SourceDocument>();
    source->serial = ++serials;
    source->idsOnly = use == SvgUse::Measure;
    source->bom = bytes.rfind("\xEF\xBB\xBF", 0) == 0 || bytes.rfind("\xFF\xFE", 0) == 0 ||
                  bytes.rfind("\xFE\xFF", 0) == 0;
    // Everything the file holds is kept (comments, declaration, doctype, processing instructions,
    // white space), so that it can be written back as it was. A file read only to be measured is
    // parsed in its own buffer (no second copy of it), and both go once the items are made.
    const unsigned flags = pugi::parse_full | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result r =
        source->idsOnly ? source->xml.load_buffer_inplace(bytes.data(), bytes.size(), flags, pugi::encoding_auto)
                        : source->xml.load_buffer(bytes.data(), bytes.size(), flags, pugi::encoding_auto);
    if (!r) {
      error = path + ": not an XML file (" + r.description() + " at offset " + std::to_string(r.offset) + ")";
      return nullptr;
    }
    source->encoding = r.encoding;
    if (!source->idsOnly) source->bytes = std::move(bytes);
    const pugi::xml_node root = source->xml.document_element();
    Reader reader(root, source.get());
    if (!root || reader.Name(root) != "svg") {
      error = path + ": not an SVG document";
      return nullptr;
    }
    auto doc = reader.Run();
    if (source->idsOnly) {
      source->xml.reset();
      source->layers.clear();
      source->ids.text.shrink_to_fit();
      source->ids.ends.shrink_to_fit();
    }
    doc->source = std::move(source);
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    doc->fullName = ec ? path : full.lexically_normal().string();
    error.clear();
    return doc;
  } catch (const UseBudgetExceeded&) {
    error = path + ": not loaded: its <use> elements show more than " + std::to_string(kUsePointBudget) +
            " path points in all";
  } catch (const std::bad_alloc&) {
    error = path + ": too large to load";
  } catch (const std::exception& e) {
    error = path + ": cannot be loaded (" + e.what() + ")";
  } catch (...) {
    error = path + ": cannot be loaded";
  }
  return nullptr;
}

namespace {

// Every item of the document by the name it answers to (an item loaded from SVG to its id, any
// other to its name), at any depth; the first in document order wins. Built once per selection,
// so a list of n ids costs the size of the document plus n look-ups.
std::unordered_map<std::string, ItemPtr> ItemsById(const Document& doc) {
  std::unordered_map<std::string, ItemPtr> out;
  std::vector<const ItemPtr*> todo;
  for (auto layer = doc.layers.rbegin(); layer != doc.layers.rend(); ++layer)
    for (auto it = layer->items.rbegin(); it != layer->items.rend(); ++it) todo.push_back(&*it);
  while (!todo.empty()) {
    const ItemPtr& item = *todo.back();
    todo.pop_back();
    std::string id = IdOf(doc, *item).value_or(item->name);
    if (!id.empty()) out.emplace(std::move(id), item);
    for (auto it = item->children.rbegin(); it != item->children.rend(); ++it) todo.push_back(&*it);
  }
  return out;
}

}  // namespace

bool Select(Document& doc, const std::string& selection, std::string& error) {
  try {
    const std::string what = Trim(selection);
    std::vector<ItemPtr> chosen;
    if (what == "all") {
      for (const auto& layer : doc.layers)
        for (const auto& item : layer.items) chosen.push_back(item);
    } else if (what.rfind("layer:", 0) == 0) {
      const std::string name = what.substr(6);
      const Layer* layer = nullptr;
      for (const auto& l : doc.layers)
        if (l.name == name) {
          layer = &l;
          break;
        }
      if (!layer) {
        error = "the document has no layer named " + name;
        return false;
      }
      chosen = layer->items;
    } else if (what != "none") {
      if (what.empty()) {
        error = "nothing to select: give \"all\", \"none\", \"layer:NAME\" or ids separated by commas";
        return false;
      }
      const auto byId = ItemsById(doc);
      std::unordered_set<const Item*> taken;
      std::string_view rest = what;
      while (true) {
        const size_t comma = rest.find(',');
        const std::string id = Trim(rest.substr(0, comma));
        if (!id.empty()) {
          auto found = byId.find(id);
          if (found == byId.end()) {
            error = "no item has the id " + id;
            return false;
          }
          if (taken.insert(found->second.get()).second) chosen.push_back(found->second);
        }
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
      }
    }
    doc.selection = std::move(chosen);
    error.clear();
    return true;
  } catch (const std::exception& e) {
    error = std::string("cannot select: ") + e.what();
  } catch (...) {
    error = "cannot select";
  }
  return false;
}

}  // namespace host::svg
