// Reading the selection of the active document into ShapeData.
#pragma once

#include <functional>

#include "illustrator/GeometryModel.h"

namespace illustrator {

extern bool CollectLengths;
extern bool CollectGeometry;

// Called between items with the progress in percent; the collector window moves its bar and
// lets pending messages run.
extern std::function<void(int)> CollectProgress;

// True when the last collection found the selection empty and told the user so.
extern bool EmptySelectionShown;

// Top-level items of the last collection whose bounds could not be read (their boxes stay all
// zero); the drawing tools that place what they draw from those boxes stop when there are any.
extern int CollectBoundsFailures;

void CollectFromDocument();
// Reads the document's active artboard into ShapeData's page size and origin (millimetres, the
// origin its bottom-left corner). Throws AutomationError.
void ReadActiveArtboard(AutoObject& document);
TColor ItemColor(AutoObject& item);

}  // namespace illustrator
