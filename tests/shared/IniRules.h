// One table of INI file cases that the portable reader and the Windows profile functions must
// read alike: built into the native unit tests and into the Win32 tests that run under Wine.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace ini_rules {

// What the file holds: each line shows a rule of the lookup.
inline const char* const kFile =
    "[Main]\r\n"
    "NoEquals\r\n"            // a line without "=" is no key
    "  Spaced Out  \r\n"      // nor is one with spaces
    "A=1\r\n"
    "; comment\r\n"           // a comment line
    ";c=d\r\n"                // a comment is found when asked for, but never listed
    "#hash=1\r\n"             // "#" starts no comment
    "B = \"q\" \r\n"          // trimmed, then one pair of quotes dropped
    "C='x'\r\n"
    "D=\"unbalanced\r\n"      // a lone quote stays
    "E= 'a' b\r\n"            // quotes that do not enclose the value stay
    "Empty=\r\n"              // present and empty is not the default
    "  Width =  120  \r\n"
    "width=999\r\n"           // the first key of a name wins
    "[ Padded ]\r\n"          // a section name is trimmed inside its brackets
    "p=1\r\n"
    "[Broken\r\n"             // no closing bracket: no section, its lines stay in the one before
    "z=2\r\n"
    "[Last]x\r\n"             // what follows the bracket is ignored
    "l=4\r\n"
    "[main]\r\n"              // a second section of a name is never read
    "Other=second\r\n";

struct Lookup {
  const char* section;
  const char* key;
  const char* expected;  // kDefault: not found
};
inline const char* const kDefault = "<default>";

inline const Lookup kLookups[] = {
    {"Main", "NoEquals", kDefault},
    {"main", "noequals", kDefault},
    {"Main", "Spaced Out", kDefault},
    {"Main", "A", "1"},
    {"Main", ";c", "d"},
    {"Main", "#hash", "1"},
    {"Main", "B", "q"},
    {"Main", "C", "x"},
    {"Main", "D", "\"unbalanced"},
    {"Main", "E", "'a' b"},
    {"Main", "Empty", ""},
    {"MAIN", "WIDTH", "120"},
    {"Main", "Other", kDefault},
    {"Padded", "p", "1"},
    {"padded", "z", "2"},
    {"Broken", "z", kDefault},
    {"Last", "l", "4"},
    {"Missing", "A", kDefault},
};

inline const std::vector<std::string> kSections = {"Main", "Padded", "Last", "main"};
inline const std::vector<std::string> kMainKeys = {"A", "#hash", "B", "C", "D", "E", "Empty", "Width", "width"};
inline const std::vector<std::string> kPaddedKeys = {"p", "z"};

// Reads the file written from kFile through `ini` and checks every rule.
inline void Check(platform::IniFile& ini) {
  for (const Lookup& l : kLookups)
    EXPECT_EQ(ini.ReadString(l.section, l.key, kDefault), l.expected) << "[" << l.section << "] " << l.key;
  EXPECT_EQ(ini.ReadSections(), kSections);
  EXPECT_EQ(ini.ReadSectionKeys("Main"), kMainKeys);
  EXPECT_EQ(ini.ReadSectionKeys("PADDED"), kPaddedKeys);
}

}  // namespace ini_rules
