/*
 * Builds documents of known geometry in memory, without reading a file. The builders make their
 * items with Square and the Item factories and pass them to Selected, which puts them on the first
 * layer and selects them, so children of groups are not in the selection themselves. All offers
 * the builders that take no arguments by name.
 */
#include "Fixtures.h"

namespace host::fixtures {

ItemPtr Square(double x, double y, double size, const std::string& name) {
  // The corners run clockwise from the top left: Square(0, 100, 100) gives (0, 100), (100, 100),
  // (100, 0), (0, 0). The closing flag joins the last to the first, so no point is repeated.
  auto p = Item::Path({PathPoint::Corner(x, y), PathPoint::Corner(x + size, y), PathPoint::Corner(x + size, y - size),
                       PathPoint::Corner(x, y - size)},
                      true);
  p->name = name;
  return p;
}

std::unique_ptr<Document> Selected(std::vector<ItemPtr> items) {
  auto d = std::make_unique<Document>();
  d->fullName = "/tmp/fixture.ai";
  for (auto& it : items) {
    // The layer and the selection get the same pointer, which lets DumpDocument find a selected
    // item by its address. A new Document must already have a layer here.
    d->layers[0].items.push_back(it);
    d->selection.push_back(it);
  }
  return d;
}

std::unique_ptr<Document> Huge(HugeKind kind, int n) {
  auto squares = [n] {
    std::vector<ItemPtr> out;
    out.reserve(static_cast<size_t>(n));
    // Rows of 1000 squares going down from y = 1000: i = 1234 lands at (234, 999). Half-point
    // squares on a one-point grid do not touch; positions repeat after a million.
    for (int i = 0; i < n; ++i) out.push_back(Square(i % 1000, 1000 - i / 1000 % 1000, 0.5));
    return out;
  };
  switch (kind) {
    case HugeKind::Items: return Selected(squares());
    case HugeKind::Compound: return Selected({Item::Container(kCompoundPath, squares())});
    case HugeKind::Group: return Selected({Item::Container(kGroup, squares())});
    case HugeKind::Path: {
      std::vector<PathPoint> pts;
      pts.reserve(static_cast<size_t>(n));
      // The first pair moves 0.01 in x per point while its y cycles through 13 steps from 0 to
      // 1.2: i = 14 gives (0.14, 0.1).
      for (int i = 0; i < n; ++i) pts.push_back({i * 0.01, (i % 13) * 0.1, i * 0.01 - 0.003, 0, i * 0.01 + 0.003, 1, 1, 0});
      return Selected({Item::Path(std::move(pts), true)});
    }
    case HugeKind::Nested: {
      ItemPtr inner = Square(0, 10, 2);
      // Each pass wraps the previous result, so inner ends as the outermost group and one item is
      // selected however large n is. With n = 0 that is the bare square.
      for (int i = 0; i < n; ++i) inner = Item::Container(kGroup, {inner});
      return Selected({inner});
    }
  }
  return Selected({});
}

std::unique_ptr<Document> SquareWithHole() {
  auto outer = Square(0, 100, 100);
  auto inner = Square(40, 60, 20);
  auto c = Item::Container(kCompoundPath, {outer, inner});
  c->name = "frame";
  return Selected({c});
}

std::unique_ptr<Document> RedAndBlueGroup() {
  auto red = Square(0, 10, 10);
  red->fill = Color::Rgb(255, 0, 0);
  auto blue = Square(20, 10, 10);
  blue->fill = Color::Rgb(0, 0, 255);
  return Selected({Item::Container(kGroup, {red, blue})});
}

std::unique_ptr<Document> CmykFill() {
  auto p = Square(0, 10, 10);
  p->fill = Color::Cmyk(100, 0, 0, 0);
  return Selected({p});
}

std::unique_ptr<Document> OnePointPath() { return Selected({Item::Path({PathPoint::Corner(72, 72)}, false)}); }

// The numbers are left, top, width and height, so the box spans x 72 to 216 and y 144 down to 72.
std::unique_ptr<Document> OtherItem() { return Selected({Item::Other(kText, 72, 144, 144, 72)}); }

std::unique_ptr<Document> MixedSelection() {
  auto path = Square(0, 50, 50, "plain");
  auto compound = Item::Container(kCompoundPath, {Square(100, 100, 80), Square(120, 80, 40)});
  auto group = Item::Container(kGroup, {compound, Item::Other(kPlaced, 300, 300, 10, 10)});
  group->name = "group";
  return Selected({path, group, Item::Other(kText, 0, 200, 30, 12)});
}

std::unique_ptr<Document> EmptySelection() { return Selected({}); }

std::unique_ptr<Document> DrawingSheet() {
  // Points per millimetre: 72 points and 25.4 mm both make an inch, so 100 mm is about 283.46
  // points.
  constexpr double mm = 72 / 25.4;
  auto box = Item::Path({PathPoint::Corner(0, 50 * mm), PathPoint::Corner(100 * mm, 50 * mm),
                         PathPoint::Corner(100 * mm, 0), PathPoint::Corner(0, 0)},
                        true);
  box->name = "box";
  auto d = Selected({box, Square(150 * mm, 80 * mm, 20 * mm, "tag")});
  d->artboards.push_back({100, 1000, 900, 200});
  // Indexes count from 0, so 1 is the artboard just added after the one a new document has.
  d->activeArtboard = 1;
  d->layers.push_back(Layer{"Marks", {}});
  d->activeLayer = 1;
  return d;
}

const std::vector<NamedFixture>& All() {
  // Built on the first call and kept, so the returned reference stays valid. The entries are
  // functions, so each make() gives a fresh document that a test may change.
  static const std::vector<NamedFixture> all = {
      {"SquareWithHole", SquareWithHole}, {"RedAndBlueGroup", RedAndBlueGroup}, {"CmykFill", CmykFill},
      {"OnePointPath", OnePointPath},     {"OtherItem", OtherItem},             {"MixedSelection", MixedSelection},
      {"DrawingSheet", DrawingSheet},     {"empty", EmptySelection},
  };
  return all;
}

}  // namespace host::fixtures
