// Dispatch identifiers of the editor's members, as the core names them.
#pragma once

#include "base/Members.h"
#include "illustrator/Automation.h"

namespace illustrator {
namespace dispid = base::dispid;
}
