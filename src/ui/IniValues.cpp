/*
 * Fetches a value as text, trims and parses it, and falls back on the caller's default when
 * parsing fails; Booleans go through the integer reader, so 2 reads as true.
 */
#include "ui/IniValues.h"

#include "platform/OsServices.h"
#include "ui/Text.h"

namespace ui {

double ReadIniFloat(platform::IniFile& ini, const std::string& section, const std::string& key, double def) {
  auto v = ParseFloat(Trim(ini.ReadString(section, key, "")));
  return v ? *v : def;
}

int ReadIniInt(platform::IniFile& ini, const std::string& section, const std::string& key, int def) {
  auto v = ParseInt(Trim(ini.ReadString(section, key, "")));
  return v ? *v : def;
}

bool ReadIniBool(platform::IniFile& ini, const std::string& section, const std::string& key, bool def) {
  return ReadIniInt(ini, section, key, def ? 1 : 0) != 0;
}

}  // namespace ui
