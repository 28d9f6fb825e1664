// The Bound box tool: a rectangle around each selected shape, its bounding box grown by a gap
// asked for in the one-value input dialog.
#pragma once

namespace tools {

// Draws one rectangle per collected shape into the active layer, each shape's box grown by the
// gap (millimetres) on every side. Throws AutomationError; what was made stays.
void DrawBoundBoxes(double gap);

void StartBoundBoxTool();

}  // namespace tools
