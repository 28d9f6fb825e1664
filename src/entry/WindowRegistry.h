// Every window class that TranslateForm serves, each with a factory, next to the tool registry:
// the language templates and their checker are built by making these windows. A new translated
// window is one row here.
#pragma once

#include <memory>
#include <span>

namespace vcl {
class Form;
}

namespace entry {

struct WindowEntry {
  const char* ClassName;
  std::unique_ptr<vcl::Form> (*Make)();
};

std::span<const WindowEntry> TranslatedWindows();

}  // namespace entry
