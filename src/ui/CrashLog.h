// The crash log as the core's windows write it (the sink is the current platform's).
#pragma once

#include "base/CrashLog.h"

namespace ui {

using base::CrashLogPath;
using base::LogCrash;

}  // namespace ui
