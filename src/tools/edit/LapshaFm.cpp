#include "tools/edit/LapshaFm.h"

namespace tools {

void StartStripsTool() {}

}  // namespace tools
