// Dispatch identifiers of the editor's members that are called by identifier: the client and
// the simulated editor read the same list.
#pragma once

#include "base/Automation.h"

namespace base::dispid {

constexpr DispId ActiveDocument = fourcc("aiAD");
constexpr DispId Selection = fourcc("sele");
constexpr DispId FullName = fourcc("aiFS");
constexpr DispId Artboards = fourcc("dIm1");
constexpr DispId ActiveArtboardIndex = fourcc("gEo2");
constexpr DispId Default = 0;  // the indexed default member of a collection
constexpr DispId ArtboardRect = fourcc("bAl1");
constexpr DispId ActiveLayer = fourcc("aiCL");
constexpr DispId PathItems = fourcc("caPA");
constexpr DispId CompoundPathItems = fourcc("caCP");
constexpr DispId AddPath = fourcc("caPc");
constexpr DispId AddCompoundPath = fourcc("caCc");
constexpr DispId Rectangle = fourcc("scRC");
constexpr DispId PositionBuffer = fourcc("xxPO");
constexpr DispId Redraw = fourcc("REFR");
constexpr DispId Red = fourcc("RED ");
constexpr DispId Green = fourcc("GREN");
constexpr DispId Blue = fourcc("BLUE");

}  // namespace base::dispid

namespace base {

// Page item type codes ("PageItemType") as the editor numbers them.
enum PageItemType : int {
  kCompoundPath = 1, kGraph = 2, kGroup = 3, kMesh = 4, kPath = 5, kPlaced = 6, kPluginItem = 7,
  kRaster = 8, kSymbol = 9, kText = 10, kLegacyText = 11, kNonNative = 12
};

}  // namespace base
