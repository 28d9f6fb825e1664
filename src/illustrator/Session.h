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
  uint16_t SelectionCount = 0;  // the low 16 bits of the number of selected items
};

extern ObjectRef IllustratorApp;
extern bool IllustratorConnected;

TSessionInfo& CheckSession(TSessionInfo& info);
// Forgets the cached Application object (a library being unloaded, or a test starting afresh).
void ResetSession();

}  // namespace illustrator
