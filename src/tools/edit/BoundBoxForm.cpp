#include "tools/edit/BoundBoxForm.h"

namespace tools {

void StartBoundBoxTool() {}

}  // namespace tools
