#include "ToolScenarios.h"

#include "Fixtures.h"

namespace sweep {

namespace {

namespace fx = host::fixtures;

std::unique_ptr<host::Document> EmptyPage() { return std::make_unique<host::Document>(); }

const std::vector<Scenario>& Table() {
  static const std::vector<Scenario> table = [] {
    std::vector<Scenario> t;
    // Measuring tools: a path, a group with a compound path and a placed item, and a text.
    t.push_back({2, "mixed selection; Update, then OK", fx::MixedSelection, {Press("Button3"), Press("OKButton")}});
    t.push_back({3, "mixed selection; OK", fx::MixedSelection, {Press("Button1")}});
    t.push_back({4, "mixed selection; copy, CSV export, settings, OK", fx::MixedSelection,
                 {Press("N4"), Press("qwer1"), Press("qwe1"), Press("OKButton")}, std::nullopt, {"rows"}});
    // Editing tools.
    t.push_back({25, "square with a hole; OK", fx::SquareWithHole, {}});
    t.push_back({26, "square with a hole; OK", fx::SquareWithHole, {}});
    t.push_back({27, "mixed selection; OK", fx::MixedSelection, {}});
    t.push_back({38, "mixed selection; 5 mm", fx::MixedSelection, {}, 5.0, {}, true});
    t.push_back({39, "mixed selection", fx::MixedSelection, {}});
    t.push_back({41, "mixed selection", fx::MixedSelection, {}});
    t.push_back({47, "mixed selection", fx::MixedSelection, {}});
    // The about window: the help button, then OK.
    for (int32_t id : {50, 51, 52, 53}) t.push_back({id, "no document; help, OK", EmptyPage, {Press("HelpButton")}});
    return t;
  }();
  return table;
}

}  // namespace

const Scenario* FindScenario(int32_t functionId) {
  for (const Scenario& s : Table())
    if (s.functionId == functionId) return &s;
  return nullptr;
}

}  // namespace sweep
