/*
 * Builds one list of the table's windows on the first call, keeps the first entry of each class
 * name compared by text, and returns a view of that static list.
 */
#include "entry/WindowRegistry.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace entry {

std::span<const WindowEntry> TranslatedWindows() {
  static const std::vector<WindowEntry> windows = [] {
    std::vector<WindowEntry> all;
    for (const ToolEntry& tool : Tools())
      for (const WindowEntry& w : tool.Windows)
        if (std::none_of(all.begin(), all.end(),
                         [&](const WindowEntry& seen) { return std::string_view(seen.ClassName) == w.ClassName; }))
          all.push_back(w);
    return all;
  }();
  return windows;
}

}  // namespace entry
