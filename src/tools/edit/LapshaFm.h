// The Strips tool: strip cutting lines drawn on the active artboard.
#pragma once

namespace tools {


void StartStripsTool();

}  // namespace tools
