// The seam between the portable core and the operating system, in two interfaces: the OS
// services (platform/OsServices.h: files, INI, locale, clock, clipboard, save dialog, version
// resources) and the windowing peers (platform/WindowPeers.h: the component model's peers and
// the platform's half of the event loop). A platform implements both; the core includes the
// one it needs and never an OS header.
#pragma once

#include "platform/OsServices.h"
#include "platform/WindowPeers.h"

namespace platform {

class Platform : public OsServices, public WindowPeers {
 public:
  ~Platform() override = default;
};

// The platform the core runs on. Set once at start-up by the DLL, the CLI or a test.
Platform& Current();
void SetCurrent(Platform* p);
bool HasCurrent();

}  // namespace platform
