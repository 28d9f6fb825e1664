#include "tools/edit/GridForm.h"

namespace tools {

void StartGridTool() {}

}  // namespace tools
