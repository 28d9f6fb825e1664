// The one question asked before a tool touches the document: is the editor reachable, is a
// document open, how many items are selected. Also where the Application object is made, once.
#pragma once

#include <cstdint>

#include "illustrator/Automation.h"

namespace illustrator {

struct TSessionInfo {
  bool Connected = false;
  bool HasDocument = false;
  bool HasSelection = false;
  // The number of selected items, in full: kept to 16 bits, 65,536 selected items would read as
  // none selected.
  uint32_t SelectionCount = 0;
};

extern ObjectRef IllustratorApp;
extern bool IllustratorConnected;

TSessionInfo& CheckSession(TSessionInfo& info);
// Forgets the cached Application object (a library being unloaded, or a test starting afresh).
void ResetSession();

}  // namespace illustrator
