// Documents of known shapes, shared by the native tests and the tests over COM under Wine, so
// both sides collect the same geometry.
#pragma once

#include "Document.h"

namespace host::fixtures {

// A closed square path with its top-left corner at (x, y) in points, y up.
ItemPtr Square(double x, double y, double size, const std::string& name = {});
// A document holding the items, all selected in the given order.
std::unique_ptr<Document> Selected(std::vector<ItemPtr> items);

std::unique_ptr<Document> SquareWithHole();       // a compound path: 100 x 100 with a 20 x 20 hole
std::unique_ptr<Document> RedAndBlueGroup();      // a group of a red-filled and a blue-filled path
std::unique_ptr<Document> CmykFill();             // a path filled with C 100 M 0 Y 0 K 0
std::unique_ptr<Document> OnePointPath();         // an open path of one point
std::unique_ptr<Document> OtherItem();            // a text item (type 10)
std::unique_ptr<Document> MixedSelection();       // a path, a group with a compound path, a text
std::unique_ptr<Document> EmptySelection();       // a document with nothing selected
// For the drawing tools: a 100 x 50 mm rectangle "box" at the origin and a 20 mm square "tag"
// whose top-left corner is at (150, 80) mm, both selected, in "Layer 1"; a second layer "Marks"
// is the active one; the second artboard, [100, 1000, 900, 200] in points, is the active one.
std::unique_ptr<Document> DrawingSheet();

// Huge documents for timing the collection, everything selected: n top-level squares, one
// compound path of n squares, one group of n squares, one path of n points, or one square inside
// n nested groups.
enum class HugeKind { Items, Compound, Group, Path, Nested };
std::unique_ptr<Document> Huge(HugeKind kind, int n);

// Every fixture above by name, as the tests on both sides of COM load them.
struct NamedFixture {
  const char* name;
  std::unique_ptr<Document> (*make)();
};
const std::vector<NamedFixture>& All();

}  // namespace host::fixtures
