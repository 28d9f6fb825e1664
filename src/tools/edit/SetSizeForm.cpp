#include "tools/edit/SetSizeForm.h"

namespace tools {

bool SetSizeOpen = false;void StartSetSizeTool() {}

}  // namespace tools
