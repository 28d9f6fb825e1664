/*
 * Builds the table of tool scenarios and looks rows up by function identifier. A row joins a
 * function that makes the document, the steps that drive the tool, and the answers its dialogs
 * need. The table is built once, at the first call, and handed out by reference, so FindScenario
 * can return pointers into it.
 */
#include "ToolScenarios.h"

#include "Fixtures.h"

namespace sweep {

namespace {

namespace fx = host::fixtures;

// A function rather than a document, so that each call hands out a new one that earlier runs have
// not touched.
std::unique_ptr<host::Document> EmptyPage() { return std::make_unique<host::Document>(); }

}  // namespace

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> table = [] {
    std::vector<Scenario> t;
    // Measuring tools: a path, a group with a compound path and a placed item, and a text.
    t.push_back({2, "mixed selection; Update, then OK", fx::MixedSelection,
                 {Press("Button3", "Update"), Press("OKButton", "OK")}});
    t.push_back({3, "mixed selection; OK", fx::MixedSelection, {Press("Button1", "OK")}});
    // The fields after the steps go by position: nullopt leaves the number dialog without an
    // answer, and "rows" is the name given to the save dialog of the CSV export.
    t.push_back({4, "mixed selection; copy, CSV export, settings, OK", fx::MixedSelection,
                 {Press("N4"), Press("qwer1"), Press("qwe1"), Press("OKButton", "OK")}, std::nullopt, {"rows"}});
    // Editing tools.
    t.push_back({25, "mixed selection; 2 strips 100 x 5 mm as a snake; OK", fx::MixedSelection,
                 {Set("Method", "2"), Set("LW", "100"), Set("LH", "5"), Set("LC", "2")}});
    // Select with an empty list is a real step: it replaces the current selection with none.
    t.push_back({26, "nothing selected; a grid of 3 x 2 cells of 10 x 20 mm; OK", fx::MixedSelection,
                 {Select({}), Set("GW", "10"), Set("GH", "20"), Set("GC", "3"), Set("GR", "2")}});
    t.push_back({27, "the path selected; Roland marks; OK", fx::MixedSelection, {Select({0}), Set("Method", "1")}});
    // 5.0 answers the number dialog, the empty list means no save dialog is answered, and true
    // sets softCollection.
    t.push_back({38, "the path and the group; 5 mm around each", fx::MixedSelection, {Select({0, 1})}, 5.0, {}, true});
    // The distribution's button lies on the second page, which a user under Wine does not see.
    t.push_back({39, "the group centred on the path, then all three distributed 5 mm apart", fx::MixedSelection,
                 {Select({0, 1}), Press("T_PanelSB13", "speed@55,56"), Select({0, 1, 2}), Set("T_PanelDistrOffset", "5"),
                  Press("T_PanelDistrBH")},
                 std::nullopt, {}, true});
    t.push_back({41, "the path and the group given the widest width", fx::MixedSelection,
                 {Select({0, 1}), Press("T_PanelSetSizeWB", "speed@10,17")}, std::nullopt, {}, true});
    t.push_back({47, "the path as master replaces the group and the text", fx::MixedSelection,
                 {Select({0}), Press("SpeedButton2", "speed:Set Master-shape"), Select({1, 2}),
                  Press("SpeedButton3", "speed:Replace with Master-Shape")},
                 std::nullopt, {}, true});
    // The about window: the help button, then OK.
    for (int32_t id : {50, 51, 52, 53}) t.push_back({id, "no document; help, OK", EmptyPage, {Press("HelpButton", "Help")}});
    return t;
  }();
  return table;
}

const Scenario* FindScenario(int32_t functionId) {
  // Bound by reference, so the address returned is that of the table's row and not of a copy. With
  // a repeated identifier the first row would win.
  for (const Scenario& s : Scenarios())
    if (s.functionId == functionId) return &s;
  return nullptr;
}

}  // namespace sweep
