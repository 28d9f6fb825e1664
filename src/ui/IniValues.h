// Numbers and Booleans read from an INI file as the program stores them: floats with the
// locale's decimal separator, integers in decimal, Booleans as integers (non-zero is true).
// A missing or unreadable value gives the default.
#pragma once

#include <string>

namespace platform {
class IniFile;
}

namespace ui {

double ReadIniFloat(platform::IniFile& ini, const std::string& section, const std::string& key, double def);
int ReadIniInt(platform::IniFile& ini, const std::string& section, const std::string& key, int def);
bool ReadIniBool(platform::IniFile& ini, const std::string& section, const std::string& key, bool def);

}  // namespace ui
