// The Align tool: align one item to another in 33 placements, or distribute items with a gap.
#pragma once

namespace tools {

// Set while the tool's window is open; a second start then does nothing. The window's close
// handler clears it.
extern bool AlignOpen;
void StartAlignTool();

}  // namespace tools
