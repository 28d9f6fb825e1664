// The Set size tool: give the selected items a common width or height.
#pragma once

namespace tools {

// Set while the tool's window is open; a second start then does nothing. The window's close
// handler clears it.
extern bool SetSizeOpen;
void StartSetSizeTool();

}  // namespace tools
