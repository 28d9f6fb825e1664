// The Bound box tool: a rectangle around each selected item, at a gap.
#pragma once

namespace tools {


void StartBoundBoxTool();

}  // namespace tools
