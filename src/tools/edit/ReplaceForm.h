// The Replace tool: replace the selected items by copies of a master shape.
#pragma once

namespace tools {

// Set while the tool's window is open; a second start then does nothing. The window's close
// handler clears it.
extern bool ReplaceOpen;
void StartReplaceTool();

}  // namespace tools
