#include <memory>
#include <vector>

#include "Automation.h"
#include "Fixtures.h"
#include "FuzzSupport.h"
#include "Targets.h"
#include "illustrator/Automation.h"
#include "illustrator/CollectorForm.h"
#include "illustrator/Flatten.h"
#include "illustrator/GeometryModel.h"
#include "illustrator/Session.h"
#include "ui/vcl/EventLoop.h"

namespace fuzz {

namespace {

// The most sub-paths one compound path gets; one input copies at most that many sub-paths in all,
// with at most kManyPoints points: more would only measure the memory and the simulated editor's
// cost per point, which is linear.
constexpr size_t kManySubPaths = 100000;
constexpr size_t kManyPoints = 200000;

struct Budget {
  size_t subPaths = kManySubPaths, points = kManyPoints;
  // Takes one copy of the path from the budget, if it is left.
  bool Take(const host::Item& path) {
    if (!subPaths || points < path.points.size()) return false;
    --subPaths, points -= path.points.size();
    return true;
  }
};

host::PathPoint Point(Bytes& in, const host::PathPoint* previous) {
  const uint8_t mode = in.Byte() % 4;
  if (mode == 0 && previous) return *previous;  // coincident with the one before
  host::PathPoint p = host::PathPoint::Corner(in.Number(), in.Number());
  if (mode == 2) {  // free handles
    p.lx = in.Number(), p.ly = in.Number(), p.rx = in.Number(), p.ry = in.Number();
    p.pointType = 1;
  }
  return p;
}

host::ItemPtr Path(Bytes& in) {
  std::vector<host::PathPoint> pts;
  const int n = in.Byte() % 12;  // none, one, or a few points
  for (int i = 0; i < n; ++i) pts.push_back(Point(in, pts.empty() ? nullptr : &pts.back()));
  auto p = host::Item::Path(std::move(pts), in.Byte() & 1);
  p->evenodd = in.Byte() & 1;
  return p;
}

host::ItemPtr Item(Bytes& in, int depth, Budget& budget) {
  switch (in.Byte() % 5) {
    case 0:
    case 1:
      return Path(in);
    case 2: {
      // A compound path; now and then with very many sub-paths.
      std::vector<host::ItemPtr> parts;
      const int n = in.Byte() % 6;
      for (int i = 0; i < n; ++i) parts.push_back(Path(in));
      const uint8_t many = in.Byte();
      if (many >= 250 && !parts.empty()) {
        const size_t copies = many == 255 ? kManySubPaths : kManySubPaths / 10 * (many - 249u);
        for (size_t i = parts.size(); i < copies && budget.Take(*parts[i % n]); ++i)
          parts.push_back(parts[i % n]->Clone());
      }
      return host::Item::Container(host::kCompoundPath, std::move(parts));
    }
    case 3: {
      std::vector<host::ItemPtr> children;
      const int n = depth < 40 ? in.Byte() % 4 : 0;
      for (int i = 0; i < n; ++i) children.push_back(Item(in, depth + 1, budget));
      return host::Item::Container(host::kGroup, std::move(children));
    }
    default:
      return host::Item::Other(1 + in.Byte() % 14, in.Number(), in.Number(), in.Number(), in.Number());
  }
}

}  // namespace

int Geometry(const uint8_t* data, size_t size) {
  Platform();
  Bytes in(data, size);
  const bool lengths = in.Byte() & 1, geometry = in.Byte() & 1;
  const int maxLevel = in.Byte() % 8;
  std::vector<host::ItemPtr> items;
  Budget budget;
  for (int i = 0; i < 64 && !in.Empty(); ++i) items.push_back(Item(in, 0, budget));
  host::Editor editor;
  editor.document = host::fixtures::Selected(std::move(items));
  host::EditorFactory factory(editor);
  illustrator::ResetSession();
  illustrator::SetApplicationFactory(&factory);
  illustrator::SetCollectOptions(lengths, geometry);
  illustrator::RunCollector(1);
  if (illustrator::ShapeData.count != static_cast<int32_t>(illustrator::ShapeData.Shape.size()))
    Broken("the shape count differs from the shapes");
  illustrator::FlattenShapes(maxLevel, 0.001);
  for (const auto& shape : illustrator::ShapeData.Shape)
    if (shape.SbpCount != static_cast<int32_t>(shape.Sbp.size())) Broken("a sub-path count differs from the sub-paths");
  illustrator::ShapeData = {};
  illustrator::ResetSession();
  illustrator::SetApplicationFactory(nullptr);
  vcl::EventLoop::Instance().Reset();
  return 0;
}

}  // namespace fuzz
