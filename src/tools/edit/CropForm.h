// The Crop marks tool: marks at the corners of the selection's box.
#pragma once

namespace tools {


void StartCropMarksTool();

}  // namespace tools
