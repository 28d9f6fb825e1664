// Tools whose windows are not built yet: their identifiers reach these and nothing happens.
#include "entry/StartRoutines.h"

namespace tools {

void StartStripsTool() {}
void StartGridTool() {}
void StartCropMarksTool() {}
void StartBoundBoxTool() {}
void StartAlignTool() {}
void StartSetSizeTool() {}
void StartReplaceTool() {}

}  // namespace tools
