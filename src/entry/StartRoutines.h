// Start routines of every tool the dispatch table names.
#pragma once

namespace tools {

void StartLengthTool();
void StartAreaTool();
void StartCostTool();
void StartStripsTool();
void StartGridTool();
void StartCropMarksTool();
void StartBoundBoxTool();
void StartAlignTool();
void StartSetSizeTool();
void StartReplaceTool();

}  // namespace tools
