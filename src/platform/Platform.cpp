#include "platform/Platform.h"

#include <stdexcept>

#include "base/CrashLog.h"

namespace platform {

namespace {
Platform* current = nullptr;

// The crash log goes through the current platform's files, clock and locale.
void WriteCrashLine(const std::string& message) {
  if (!current) return;
  current->AppendLogLine(base::CrashLogPath,
                         current->ShortDateText() + "   " + current->LongTimeText() + "  " + message + "\r\n");
}
}  // namespace

Platform& Current() {
  if (!current) throw std::logic_error("no platform is set");
  return *current;
}
void SetCurrent(Platform* p) {
  current = p;
  base::SetCrashLogSink(p ? &WriteCrashLine : nullptr);
}
bool HasCurrent() { return current != nullptr; }
OsServices& Os() { return Current(); }
WindowPeers& Peers() { return Current(); }

}  // namespace platform
