// Every window class that TranslateForm serves, each with a factory, gathered from the tool
// registry's rows: the language templates and their checker are built by making these windows.
#pragma once

#include <span>

#include "entry/ToolRegistry.h"

namespace entry {

// The windows of every row, in the registry's order, each class once.
std::span<const WindowEntry> TranslatedWindows();

}  // namespace entry
