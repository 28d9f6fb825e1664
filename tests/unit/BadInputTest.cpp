// Language, hint and settings files that are garbage or huge are read without a crash.
#include <cmath>
#include <random>

#include "TestSupport.h"
#include "ui/AboutForm.h"
#include "ui/LanguageTables.h"

namespace {

// The C++ standard fixes the sequence of std::mt19937, so one seed gives the same bytes on each
// run and a failing input can be made again.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// The [Errors] section comes last, so a reader that gives up part way misses its text. The reserve
// is ample for 100,000 sections: the longest pair, for S99999, takes 10 + 9 = 19 of its 24 bytes.
std::string ManySections(int n) {
  std::string s;
  s.reserve(static_cast<size_t>(n) * 24);
  for (int i = 0; i < n; ++i) s += "[S" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
  s += "[Errors]\r\n029=found at the end\r\n";
  return s;
}

class BadInputTest : public HeadlessTest {};

TEST_F(BadInputTest, GarbageAndHugeLanguageFilesLoadWithoutACrash) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* error29;
  };
  // A null error29 leaves Errors[29] unchecked. The NUL case passes its length because the string
  // would otherwise end at the NUL: 10 bytes for the header line, then 9 for the entry and its
  // line end.
  const Case cases[] = {
      {"5 MB of random bytes", RandomBytes(5 << 20, 1), nullptr},
      {"random bytes behind a UTF-16 mark", "\xFF\xFE" + RandomBytes(1 << 20, 2), nullptr},
      {"100,000 sections", ManySections(100000), "found at the end"},
      {"a 1 MB line", "[Errors]\r\n029=" + std::string(1 << 20, 'x') + "\r\n001=after\r\n", nullptr},
      // As the profile functions read it: no section, so the built-in text stays.
      {"a header without its bracket", "[Errors\r\n029=open header\r\n", "Lost object not in curves"},
      {"NUL bytes", std::string("[Errors]\r\n029=a\0b\r\n", 19), "ab"},
  };
  for (const auto& c : cases) {
    WriteFile("ini/LangAI.ini", c.bytes);
    WriteFile("ini/HintAI.ini", c.bytes);
    ui::LoadLanguageTables();
    EXPECT_EQ(ui::ButtonCapAItions.size(), 11u) << c.what;
    if (c.error29) {
      EXPECT_EQ(ui::Errors[29], c.error29) << c.what;
    }
    ui::TConfFm form(nullptr);
    ui::TranslateForm(form);  // must not throw
  }
  // A load must not keep texts of the load before: the long-line case sets entry 1 to "after", and
  // the last file has no 001, so the built-in text has to be back.
  EXPECT_EQ(ui::Errors[1], "Select objects!");
}

TEST_F(BadInputTest, ALongLineIsKeptWhole) {
  WriteFile("ini/LangAI.ini", "[Errors]\r\n029=" + std::string(1 << 20, 'x') + "\r\n001=after\r\n");
  ui::LoadLanguageTables();
  EXPECT_EQ(ui::Errors[29].size(), size_t{1} << 20);
  EXPECT_EQ(ui::Errors[1], "after");
}

}  // namespace

#include "tools/measure/LengthForm.h"
#include "ui/Units.h"

namespace {

TEST_F(BadInputTest, GarbageSettingsFilesGiveTheDesignValues) {
  // The last case is about ranges: a million nines are beyond the largest double, about 1.8e308,
  // so a bare conversion would give infinity, and 99999999999 does not fit a 32-bit index.
  const std::string cases[] = {RandomBytes(1 << 20, 3), ManySections(100000),
                               "[eLength]\r\nelCost=" + std::string(1 << 20, '9') + "\r\nelUnits=99999999999\r\n"};
  for (const std::string& bytes : cases) {
    WriteFile("ini/AI/Length/Config.ini", bytes);
    tools::TeLengthFm form(nullptr);
    ui::PersistControls(form, tools::LengthConfigPath, "eLength", true, 0);
    EXPECT_EQ(form.elUnits->ItemIndex(), 0);
    EXPECT_TRUE(std::isfinite(form.elCost->Value()));
  }
}

}  // namespace
