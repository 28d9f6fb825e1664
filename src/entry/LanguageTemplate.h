// The language file's and the hint file's templates, made from the string tables' defaults and
// from the translated windows themselves, and the check of a translator's file against them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class IniFile;
}
namespace vcl {
class Form;
}

namespace entry {

struct TemplateEntry {
  std::string Key;
  std::string Comment;  // names the component and its class; empty for table entries
  std::string Value;    // the built-in text
  std::string Component;
};

struct TemplateSection {
  std::string Name;
  bool Window = false;
  std::vector<TemplateEntry> Entries;
};

// The sections of the language file (hints false: the tables, then one per window) or of the hint
// file (one per window). Makes every translated window on the current platform; the texts are
// those of the windows as built when no language file is present.
std::vector<TemplateSection> TemplateSections(bool hints);

// One window's section: its caption keys, or its hint keys.
TemplateSection WindowSection(vcl::Form& form, bool hints);

// The sections as an INI file a translator starts from.
std::string RenderTemplate(const std::vector<TemplateSection>& sections, bool hints);

// What is wrong with a translator's file, one finding a line: sections that are no table and no
// window, keys that nothing reads, components of a window that share a key, and the shown table
// entries the file lacks (language file only).
std::vector<std::string> CheckLanguageFile(platform::IniFile& file, const std::vector<TemplateSection>& sections,
                                           bool hints);

// What the program makes of a language file's bytes when they are not what they seem: a file
// without a byte-order mark is read in the system's ANSI code page, so UTF-16 or UTF-8 text without
// one is read garbled. Empty when the file is read as written.
std::optional<std::string> EncodingFinding(std::string_view bytes);

}  // namespace entry
