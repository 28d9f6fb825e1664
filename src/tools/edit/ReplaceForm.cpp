#include "tools/edit/ReplaceForm.h"

namespace tools {

bool ReplaceOpen = false;void StartReplaceTool() {}

}  // namespace tools
