/*
 * Collects keys and built-in texts from the string tables and from the translated windows, writes
 * them out as an INI file and compares a translator's file with them. TemplateSections builds the
 * list of sections, and RenderTemplate and CheckLanguageFile both take such a list, so template
 * and check can rest on the same keys. EncodingFinding stands apart and looks at a file's raw
 * bytes. Building the language file's list briefly resets the shared ui tables, and building
 * either list creates the translated windows one after another.
 */
#include "entry/LanguageTemplate.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/Utf8.h"

#include "entry/WindowRegistry.h"
#include "platform/OsServices.h"
#include "ui/LanguageKeys.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/EventLoop.h"
#include "ui/vcl/Form.h"

namespace entry {

namespace {

// Serves to compare section names and keys without regard to ASCII case; findings show the names
// as written.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The string tables with their defaults, in the order they are loaded.
std::vector<TemplateSection> TableSections() {
  // The tables as built in, without what a language file put there; the loaded ones come back.
  const auto errors = ui::Errors, buttons = ui::ButtonCapAItions, units = ui::Units, functions = ui::Functions;
  const auto progress = ui::ProgressCaptions;
  // The copies above must be taken before this reset, as it overwrites the loaded texts.
  ui::ResetLanguageTables();
  std::vector<TemplateSection> sections;
  auto add = [&](const std::string& name, const std::vector<std::string>& table) {
    // An empty table gets no section, so CheckLanguageFile reports a section of that name as one
    // nothing reads.
    if (table.empty()) return;
    TemplateSection s{name, false, {}};
    for (size_t i = 0; i < table.size(); ++i) s.Entries.push_back({ui::IndexKey(static_cast<int>(i)), "", table[i], ""});
    sections.push_back(std::move(s));
  };
  add("Errors", ui::Errors);
  add("ButtonCapAItions", ui::ButtonCapAItions);
  add("Units", ui::Units);
  add("Functions", ui::Functions);
  for (size_t n = 0; n < ui::ProgressCaptions.size(); ++n)
    add("ProgressCaptions" + std::to_string(n), ui::ProgressCaptions[n]);
  // The sections hold their own copies of the strings, so they keep the defaults when the loaded
  // tables return.
  ui::Errors = errors, ui::ButtonCapAItions = buttons, ui::Units = units, ui::Functions = functions;
  ui::ProgressCaptions = progress;
  return sections;
}

// Component A of class B with part C reads "A (B), C"; without a component only the part is left.
std::string Describe(const ui::TextKey& k) {
  if (k.Component.empty()) return k.Part;
  return k.Component + " (" + k.Class + ")" + (k.Part.empty() ? "" : ", " + k.Part);
}

// A value as the INI readers give it back: spaces at the ends and a pair of enclosing quotes
// would be dropped, so such values are quoted.
std::string IniValue(const std::string& v) {
  const bool spaces = !v.empty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t');
  // The length test keeps a single quote character from counting as both ends of a pair. A text
  // that has its own quotes gets a second pair around it, so the reader strips the outer one and
  // the inner one survives.
  const bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
  return spaces || quoted ? "\"" + v + "\"" : v;
}

}  // namespace

TemplateSection WindowSection(vcl::Form& form, bool hints) {
  // The true marks a window's section: RenderTemplate then writes a comment above each key, and
  // CheckLanguageFile looks for shared keys instead of missing ones.
  TemplateSection s{form.ClassName(), true, {}};
  for (const ui::TextKey& k : hints ? ui::HintKeys(form) : ui::CaptionKeys(form))
    s.Entries.push_back({k.Key, Describe(k), k.Text, k.Component});
  return s;
}

std::vector<TemplateSection> TemplateSections(bool hints) {
  std::vector<TemplateSection> sections = hints ? std::vector<TemplateSection>{} : TableSections();
  for (const WindowEntry& w : TranslatedWindows()) {
    std::unique_ptr<vcl::Form> form = w.Make();
    sections.push_back(WindowSection(*form, hints));
    // The window goes before the messages are processed, so what it leaves in the queue is dealt
    // with before the next one is made. Its section already holds copies of the texts.
    form.reset();
    vcl::EventLoop::Instance().ProcessMessages();
  }
  return sections;
}

std::string RenderTemplate(const std::vector<TemplateSection>& sections, bool hints) {
  std::string out = hints ? "; Hint file: c:\\Ralo\\ini\\HintAI.ini. One section per window; each key is a component's,\n"
                            "; its value the tooltip, in which # stands for a line break. A component of a window\n"
                            "; listed here whose key is missing shows no tooltip.\n"
                          : "; Language file: c:\\Ralo\\ini\\LangAI.ini. The string tables come first, then one section per\n"
                            "; window: -1 is the window's caption, every other key a component's text. Translate the\n"
                            "; values; keep the section names and the keys. A key left out keeps the built-in text.\n";
  out += "; Quoting: the program drops spaces at both ends of a value and one pair of quotes (\" or ')\n"
         "; around the whole value. A text that starts or ends with a space is therefore written in\n"
         "; quotes (key=\"Fill \"); keep the quotes at both ends and translate what is between them.\n"
         "; Save the file in the system's ANSI code page, or as UTF-16 with a byte-order mark for\n"
         "; text beyond it; the program reads UTF-8 as ANSI.\n";
  for (const TemplateSection& s : sections) {
    out += "\n[" + s.Name + "]\n";
    std::map<std::string, std::string> first;  // key -> the component that holds it first
    for (const TemplateEntry& e : s.Entries) {
      if (s.Window) {
        out += "; " + e.Comment + "\n";
        // emplace leaves an existing key alone, so the map still names the component that had it
        // first, and the comment can point to it.
        auto [it, fresh] = first.emplace(e.Key, e.Component);
        if (!fresh) out += "; shares its key with " + it->second + ": the first value serves both\n";
      }
      if (e.Value.find_first_of("\r\n") != std::string::npos) {
        // One INI line cannot hold the text; shown commented out, so the window keeps its own.
        std::string shown = e.Value;
        // Carriage return and line feed each turn into a space, so a Windows line break shows as
        // two.
        std::replace(shown.begin(), shown.end(), '\r', ' ');
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        // The semicolon before the key makes the line a comment until the translator removes it;
        // the continue below keeps the entry from being written a second time as a live line.
        out += "; its text has line breaks, which a language file cannot hold; a one-line text may replace it:\n;" +
               e.Key + "=" + shown + "\n";
        continue;
      }
      out += e.Key + "=" + IniValue(e.Value) + "\n";
    }
  }
  return out;
}

// Findings come in the order of the file's sections, followed by the missing table entries in
// template order. The map known points into sections, which must stay unchanged during the call.
std::vector<std::string> CheckLanguageFile(platform::IniFile& file, const std::vector<TemplateSection>& sections,
                                           bool hints) {
  std::vector<std::string> findings;
  std::map<std::string, const TemplateSection*> known;
  for (const TemplateSection& s : sections) known[Lower(s.Name)] = &s;
  std::set<std::string> present;
  for (const std::string& name : file.ReadSections()) {
    const std::string lower = Lower(name);
    // Filled with each section name in lower case; the search for missing entries below uses the
    // set again. A second copy of a section is reported once and its keys are not looked at.
    if (!present.insert(lower).second) {
      findings.push_back("[" + name + "]: a second copy of this section; the program reads only the first copy and "
                         "ignores every key of this one");
      continue;
    }
    auto it = known.find(lower);
    if (it == known.end()) {
      // An empty table row ("ProgressCaptions7") is never read either.
      findings.push_back("[" + name + "]: no table and no window reads this section");
      continue;
    }
    const TemplateSection& s = *it->second;
    std::set<std::string> keys;
    for (const TemplateEntry& e : s.Entries) keys.insert(Lower(e.Key));
    // Two sets hold a repeated key to one finding: a key set three times is reported at its second
    // place, and the third adds nothing. Repeats also skip the test for unknown keys, which the
    // first occurrence has already been through.
    std::set<std::string> seen, repeated;
    for (const std::string& key : file.ReadSectionKeys(name)) {
      if (!seen.insert(Lower(key)).second) {
        if (repeated.insert(Lower(key)).second)
          findings.push_back("[" + name + "] " + key + ": set more than once in this section; the program reads only "
                             "the first value");
        continue;
      }
      if (!keys.count(Lower(key)))
        findings.push_back("[" + name + "] " + key + ": " +
                           (s.Window ? "no component or item of the window has this key" : "no entry of the table has this key"));
    }
    if (s.Window) {
      std::map<std::string, std::vector<std::string>> holders;
      for (const TemplateEntry& e : s.Entries) {
        auto& h = holders[e.Key];
        // A component may give the same key for several of its parts; it is listed once, so only
        // different components count as sharing.
        if (std::find(h.begin(), h.end(), e.Component) == h.end()) h.push_back(e.Component);
      }
      for (const auto& [key, names] : holders)
        if (names.size() > 1) {
          std::string list;
          // Three names come out as "A, B and C": the last one gets " and ", those between get a
          // comma.
          for (size_t i = 0; i < names.size(); ++i) list += (i ? i + 1 == names.size() ? " and " : ", " : "") + names[i];
          findings.push_back("[" + s.Name + "] " + key + ": " + list + " give the same key; one text serves both");
        }
    }
  }
  if (!hints) {
    for (const TemplateSection& s : sections) {
      // Windows are passed over, since a key left out there keeps the built-in text.
      if (s.Window) continue;
      std::set<std::string> has;
      // If the whole section is absent, the set stays empty and each entry with a built-in text is
      // reported. Entries whose built-in text is empty are not.
      if (present.count(Lower(s.Name)))
        for (const std::string& key : file.ReadSectionKeys(s.Name)) has.insert(Lower(key));
      for (const TemplateEntry& e : s.Entries)
        if (!e.Value.empty() && !has.count(Lower(e.Key)))
          findings.push_back("[" + s.Name + "] " + e.Key + ": missing; the program shows \"" + e.Value + "\"");
    }
  }
  return findings;
}

std::optional<std::string> EncodingFinding(std::string_view bytes) {
  // substr stops at the end of the data, so a file shorter than the mark simply compares unequal.
  auto starts = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) return std::nullopt;
  if (starts("\xEF\xBB\xBF"))
    return std::string("the file starts with a UTF-8 byte-order mark, which the program does not take: it reads the "
                       "file in the system's ANSI code page, and a section named on the first line is lost; save it "
                       "as UTF-16 with a byte-order mark");
  const std::string read = "the file has no byte-order mark, so the program reads it in the system's ANSI code page";
  // In UTF-16, ASCII characters carry a zero byte, which plain text does not contain. This has to
  // be settled before the line scan, which takes bytes as characters.
  if (bytes.find('\0') != std::string_view::npos)
    return read + ", but its NUL bytes say it is UTF-16: save it as UTF-16 with a byte-order mark";
  // Only what the program reads counts: text beyond ASCII in a comment is never shown.
  std::string read_text;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] != ';') read_text.append(line).push_back('\n');
    // Steps over the line feed; after a last line without one, at ends up past the size and the
    // loop stops.
    at = end + 1;
  }
  const bool beyond_ascii = std::any_of(read_text.begin(), read_text.end(), [](char c) { return c & 0x80; });
  // ValidUtf8 returns its input unchanged only if it was well formed, so equality is the test. A
  // lone 0xE9 before an ASCII letter, as in ANSI text, would be replaced, and no finding results.
  if (beyond_ascii && base::ValidUtf8(read_text) == read_text)
    return read + ", but its text beyond ASCII is UTF-8 and would show garbled: save it as UTF-16 with a "
                  "byte-order mark";
  return std::nullopt;
}

}  // namespace entry
