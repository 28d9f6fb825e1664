// A full language file, as a complete translation has it: every table entry, sections of many
// other windows, and the section of a window of 200 buttons named Button0 ... Button199.
#pragma once

#include <ostream>
#include <string>

#include "ui/LanguageTables.h"

inline void WriteFullLanguageFile(std::ostream& out, int otherWindows) {
  auto table = [&](const std::string& section, int count) {
    out << "[" << section << "]\r\n";
    for (int i = 0; i < count; ++i) out << ui::IndexKey(i) << "=Translated entry " << i << "\r\n";
  };
  table("Errors", 101);
  table("ButtonCapAItions", 11);
  table("Units", 11);
  table("Functions", 51);
  for (int n = 0; n < 47; ++n) table("ProgressCaptions" + std::to_string(n), 40);
  for (int w = 0; w < otherWindows; ++w) {
    out << "[TOtherFm" << w << "]\r\n";
    for (int i = 0; i < 80; ++i) out << ui::NameKey("Component" + std::to_string(i)) << "=x\r\n";
  }
  out << "[TLargeFm]\r\n-1=Large\r\n";
  for (int i = 0; i < 200; ++i) out << ui::NameKey("Button" + std::to_string(i)) << "=Caption " << i << "\r\n";
}
