/*
 * Makes the Application object on the first check that succeeds, keeps it for later ones and reads
 * from it how far a tool can go: connected, document open, items selected.
 */
#include "illustrator/Session.h"

#include <algorithm>
#include <cstdint>

#include "illustrator/Members.h"

namespace illustrator {

ObjectRef IllustratorApp;
bool IllustratorConnected = false;

void ResetSession() {
  IllustratorApp.reset();
  IllustratorConnected = false;
}

TSessionInfo& CheckSession(TSessionInfo& info) {
  info = {};
  if (!IllustratorConnected) {
    ApplicationFactory* factory = GetApplicationFactory();
    ObjectRef app;
    try {
      if (factory) app = factory->CreateApplication();
    } catch (...) {
      app.reset();
    }
    // A failed creation leaves the flag false, so the next call tries again.
    if (!app) return info;
    IllustratorApp = app;
    IllustratorConnected = true;
  }
  info.Connected = true;
  try {
    info.HasDocument = IllustratorApp->Get(dispid::ActiveDocument).IsObject();
  } catch (const std::exception&) {
    info.HasDocument = false;
  }
  if (info.HasDocument) {
    // A read that throws counts as zero items, which leaves HasSelection false while HasDocument
    // stays true.
    try {
      Variant sel = IllustratorApp->Get(dispid::ActiveDocument).AsObject()->Get(dispid::Selection);
      if (!sel.IsEmpty()) info.SelectionCount = static_cast<uint32_t>(std::min<size_t>(sel.AsArray().size(), UINT32_MAX));
    } catch (const std::exception&) {
      info.SelectionCount = 0;
    }
    info.HasSelection = info.SelectionCount > 0;
  }
  return info;
}

}  // namespace illustrator
