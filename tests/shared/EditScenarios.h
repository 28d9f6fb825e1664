// The editing tools' scenarios that run twice: headless in the unit tests and through the real
// windows over COM under Wine. Both runs must leave the document as the dump below says, so the
// two runs are equal to each other. Coordinates are points, y up.
#pragma once

#include <memory>
#include <string>

#include "Fixtures.h"

namespace scenarios {

// A closed rectangle path with its top-left corner at (left, top).
inline host::ItemPtr Rect(double left, double top, double width, double height, const std::string& name) {
  using host::PathPoint;
  auto p = host::Item::Path({PathPoint::Corner(left, top), PathPoint::Corner(left + width, top),
                             PathPoint::Corner(left + width, top - height), PathPoint::Corner(left, top - height)},
                            true);
  p->name = name;
  return p;
}

// Align: the reference R (120 x 60) and the moved item M (30 x 90), selected in that order;
// button 13 centres M on R.
inline std::unique_ptr<host::Document> AlignPair() {
  return host::fixtures::Selected({Rect(100, 500, 120, 60, "R"), Rect(300, 200, 30, 90, "M")});
}
inline const char* const kAlign13 =
    "layer Layer 1\n"
    "  item type=5 name=R box=100.0000,500.0000,220.0000,440.0000 closed [100.0000,500.0000 100.0000,500.0000 "
    "100.0000,500.0000] [220.0000,500.0000 220.0000,500.0000 220.0000,500.0000] [220.0000,440.0000 "
    "220.0000,440.0000 220.0000,440.0000] [100.0000,440.0000 100.0000,440.0000 100.0000,440.0000]\n"
    "  item type=5 name=M box=145.0000,515.0000,175.0000,425.0000 closed [145.0000,515.0000 145.0000,515.0000 "
    "145.0000,515.0000] [175.0000,515.0000 175.0000,515.0000 175.0000,515.0000] [175.0000,425.0000 "
    "175.0000,425.0000 175.0000,425.0000] [145.0000,425.0000 145.0000,425.0000 145.0000,425.0000]\n"
    "selection R M\n";

// Set size: a tall narrow shape and a short wide one; the width button with "Maximum size"
// gives both the wide one's width, each keeping its top-left corner.
inline std::unique_ptr<host::Document> SizePair() {
  return host::fixtures::Selected({Rect(100, 600, 30, 120, "tall"), Rect(200, 300, 90, 30, "wide")});
}
inline const char* const kSetSizeWidthMax =
    "layer Layer 1\n"
    "  item type=5 name=tall box=100.0000,600.0000,190.0000,480.0000 closed [100.0000,600.0000 100.0000,600.0000 "
    "100.0000,600.0000] [190.0000,600.0000 190.0000,600.0000 190.0000,600.0000] [190.0000,480.0000 "
    "190.0000,480.0000 190.0000,480.0000] [100.0000,480.0000 100.0000,480.0000 100.0000,480.0000]\n"
    "  item type=5 name=wide box=200.0000,300.0000,290.0000,270.0000 closed [200.0000,300.0000 200.0000,300.0000 "
    "200.0000,300.0000] [290.0000,300.0000 290.0000,300.0000 290.0000,300.0000] [290.0000,270.0000 "
    "290.0000,270.0000 290.0000,270.0000] [200.0000,270.0000 200.0000,270.0000 200.0000,270.0000]\n"
    "selection tall wide\n";

// Replace: the master "star" (20 x 10) and the shapes a, b and c; b lies in a second layer at
// the same z-order number as the star. Set the star as master, then replace a, b, c and the star.
inline std::unique_ptr<host::Document> ReplaceScene() {
  auto d = host::fixtures::Selected({Rect(50, 700, 20, 10, "star"), Rect(100, 400, 40, 40, "a"),
                                     Rect(300, 300, 10, 60, "c")});
  auto b = Rect(200, 500, 30, 20, "b");
  d->layers.push_back(host::Layer{"Back", {b}});
  d->selection = {d->layers[0].items[0]};
  return d;
}
// The selection of the second step: a, b, c and the master itself.
inline void SelectReplaced(host::Document& d) {
  d.selection = {d.layers[0].items[1], d.layers[1].items[0], d.layers[0].items[2], d.layers[0].items[0]};
}
// The star stays; a, b and c are replaced by copies centred on their boxes, all in the active
// layer (Layer 1); b's layer is left empty.
inline const char* const kReplace =
    "layer Layer 1\n"
    "  item type=5 name=star box=50.0000,700.0000,70.0000,690.0000 closed [50.0000,700.0000 50.0000,700.0000 50.0000,700.0000] [70.0000,700.0000 70.0000,700.0000 70.0000,700.0000] [70.0000,690.0000 70.0000,690.0000 70.0000,690.0000] [50.0000,690.0000 50.0000,690.0000 50.0000,690.0000]\n"
    "  item type=5 name=star box=110.0000,385.0000,130.0000,375.0000 closed [110.0000,385.0000 110.0000,385.0000 110.0000,385.0000] [130.0000,385.0000 130.0000,385.0000 130.0000,385.0000] [130.0000,375.0000 130.0000,375.0000 130.0000,375.0000] [110.0000,375.0000 110.0000,375.0000 110.0000,375.0000]\n"
    "  item type=5 name=star box=205.0000,495.0000,225.0000,485.0000 closed [205.0000,495.0000 205.0000,495.0000 205.0000,495.0000] [225.0000,495.0000 225.0000,495.0000 225.0000,495.0000] [225.0000,485.0000 225.0000,485.0000 225.0000,485.0000] [205.0000,485.0000 205.0000,485.0000 205.0000,485.0000]\n"
    "  item type=5 name=star box=295.0000,275.0000,315.0000,265.0000 closed [295.0000,275.0000 295.0000,275.0000 295.0000,275.0000] [315.0000,275.0000 315.0000,275.0000 315.0000,275.0000] [315.0000,265.0000 315.0000,265.0000 315.0000,265.0000] [295.0000,265.0000 295.0000,265.0000 295.0000,265.0000]\n"
    "layer Back\n"
    "selection star\n";

}  // namespace scenarios
