#include "platform/Platform.h"

#include <stdexcept>

namespace platform {

namespace {
Platform* current = nullptr;
}

Platform& Current() {
  if (!current) throw std::logic_error("no platform is set");
  return *current;
}
void SetCurrent(Platform* p) { current = p; }
bool HasCurrent() { return current != nullptr; }

}  // namespace platform
