// INI files with the rules of the Windows profile functions, for platforms without them:
// sections and keys found case-insensitively, the first match wins, values trimmed (and one pair
// of enclosing quotes dropped), section names in file order, a missing file reads as empty; a
// line without "=" is no key, and "[" without "]" starts no section.
// Files in UTF-8 (with or without a byte-order mark) or UTF-16 with a byte-order mark.
// A write replaces the file atomically (a temporary file renamed over it).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Platform.h"

namespace headless {

// Writes a whole file beside its target and renames it over it, so that a failed write (a full
// disk, a missing folder) leaves the old file as it was; links and devices as WriteWholeFile
// (FileWrite.h) treats them. False when the file was not written.
bool WriteFileAtomically(const std::string& hostPath, const std::string& bytes);

class PortableIni : public platform::IniFile {
 public:
  explicit PortableIni(std::string hostPath);
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) override;
  bool WriteString(const std::string& section, const std::string& key,
                   const std::string& value) override;
  std::vector<std::string> ReadSections() override;
  std::vector<std::string> ReadSectionKeys(const std::string& section) override;
  bool EraseSection(const std::string& section) override;

 private:
  enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };
  struct Section {
    std::string name;
    size_t line;  // the header line; the section runs to the next header
    size_t end;
  };
  // A key line of a section: the key as written and the raw value.
  struct KeyLine {
    std::string key;
    std::string value;
  };
  // The parsed file. Opening the same unchanged file again (same size and modification time)
  // shares it, so reading many keys through many opens parses a large file once.
  struct Parsed {
    Encoding encoding = Encoding::Utf8;
    std::vector<std::string> lines;
    std::vector<Section> sections;
    std::unordered_map<std::string, size_t> firstSection;  // lower-cased name -> section
  };

  void Load();
  static void Index(Parsed& p);
  bool Save();
  const Section* FindSection(const std::string& name) const;
  static bool ParseKeyLine(const std::string& line, KeyLine& out);
  // The first line of the section holding the key, or npos.
  size_t FindKey(const Section& s, const std::string& key, KeyLine& out) const;
  // The parsed file for writing: a private copy when it is shared.
  Parsed& Mutable();

  std::string path_;
  std::shared_ptr<const Parsed> data_;
  std::shared_ptr<Parsed> own_;
};

}  // namespace headless
