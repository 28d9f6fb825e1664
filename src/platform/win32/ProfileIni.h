// INI files through the system's profile functions, which define the rules the core relies on:
// case-insensitive sections and keys, the first match wins, values trimmed, a missing file empty.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace win32 {

class ProfileIni : public platform::IniFile {
 public:
  explicit ProfileIni(const std::string& path);
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override;
  bool WriteString(const std::string& section, const std::string& key, const std::string& value) override;
  std::vector<std::string> ReadSections() override;
  std::vector<std::string> ReadSectionKeys(const std::string& section) override;
  bool EraseSection(const std::string& section) override;

 private:
  std::wstring path_;
};

}  // namespace win32
