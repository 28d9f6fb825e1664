#include "tools/edit/AlignForm.h"

namespace tools {

bool AlignOpen = false;void StartAlignTool() {}

}  // namespace tools
