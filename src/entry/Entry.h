// The export's portable half is the tool registry (entry/ToolRegistry.h); the module's fixed file
// path and the version reader live under the windows (platform/ModuleFile.h) and are named here
// too for the export's callers.
#pragma once

#include "platform/ModuleFile.h"

namespace entry {

using platform::FileVersionNumbers;
using platform::FileVersionText;
using platform::ModuleCode;
using platform::ModuleFilePath;

}  // namespace entry
