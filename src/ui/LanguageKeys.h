// The keys a window's section of the language and hint files can hold, with the texts they
// replace, numbered exactly as TranslateForm reads them. The language templates and the checker
// are built from these.
#pragma once

#include <string>
#include <vector>

namespace vcl {
class Form;
}

namespace ui {

struct TextKey {
  std::string Key;        // "-1", "0001234", "0001234_2" or "0001234_2_0"
  std::string Component;  // the component's name; empty for the window caption
  std::string Class;      // the component's class name
  std::string Part;       // which text of it: "", "item 2", "column 0", "item 2 N4, sub-item 0 N1" ...
  std::string Text;       // the text it holds now
};

// "-1" for the window caption, then the captions TranslateForm replaces, in its order. Empty for a
// window that TranslateForm leaves alone.
std::vector<TextKey> CaptionKeys(vcl::Form& form);
// The hints TranslateForm replaces from the hint file; line breaks written as "#".
std::vector<TextKey> HintKeys(vcl::Form& form);

}  // namespace ui
