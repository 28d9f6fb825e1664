#include "tools/edit/CropForm.h"

namespace tools {

void StartCropMarksTool() {}

}  // namespace tools
