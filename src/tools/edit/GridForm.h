// The Grid tool: a cutting grid drawn on the active artboard.
#pragma once

namespace tools {


void StartGridTool();

}  // namespace tools
