// The Win32 platform's services against the real system (Wine): profile files, files, version
// resources, the crash log's encoding, the locale and the clipboard.
#include <string>
#include <vector>

#include "IniRules.h"
#include "Win32TestSupport.h"
#include "platform/win32/WinText.h"
#include "ui/CrashLog.h"
#include "ui/Text.h"

namespace {

// Cuts the running program's path before its last backslash: C:\t\a.exe gives C:\t, so callers add
// their own backslash.
std::string ModuleDir() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return win32::Utf8(p.substr(0, p.find_last_of(L'\\')));
}

// ---------------------------------------------------------------- INI files

using IniTest = Win32Test;

TEST_F(IniTest, WrittenValuesReadBackAndMissingOnesGiveTheDefault) {
  std::string path = Temp("values.ini");
  auto ini = platform->OpenIni(path);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // An empty value is still a value: Height must read back as "", not as "default". In the last
  // row only the first equals sign splits the line, so key 001 keeps "a=b".
  const Case cases[] = {
      {"Sizes", "Width", "12,5"},
      {"Sizes", "Height", ""},
      {"Names", "Größe", "Breite × Höhe"},  // beyond ASCII: the wide functions carry it
      {"Names", "001", "a=b"},
  };
  for (const Case& c : cases) ASSERT_TRUE(ini->WriteString(c.section, c.key, c.value)) << c.key;
  // A second object on the same path, so the values have to come back from what the first one
  // wrote.
  auto reread = platform->OpenIni(path);
  for (const Case& c : cases) EXPECT_EQ(reread->ReadString(c.section, c.key, "default"), c.value) << c.key;
  EXPECT_EQ(reread->ReadString("Sizes", "Depth", "default"), "default");
  EXPECT_EQ(reread->ReadString("Nowhere", "Width", "default"), "default");

  // A file that was never created is no error: reads give the default and the section list is
  // empty.
  auto missing = platform->OpenIni(Temp("absent.ini"));
  EXPECT_EQ(missing->ReadString("Sizes", "Width", "7"), "7");
  EXPECT_TRUE(missing->ReadSections().empty());
}

TEST_F(IniTest, ErasingASectionRemovesItsKeysAndKeepsTheOthers) {
  std::string path = Temp("erase.ini");
  auto ini = platform->OpenIni(path);
  ini->WriteString("Keep", "a", "1");
  ini->WriteString("Drop", "b", "2");
  ini->WriteString("Drop", "c", "3");
  ini->WriteString("Also", "d", "4");
  ASSERT_TRUE(ini->EraseSection("drop"));  // found case-insensitively, like every section
  // Drop stood between the two others, so this also shows that the remaining sections keep their
  // order.
  EXPECT_EQ(ini->ReadSections(), (std::vector<std::string>{"Keep", "Also"}));
  EXPECT_EQ(ini->ReadString("Drop", "b", "gone"), "gone");
  EXPECT_TRUE(ini->ReadSectionKeys("Drop").empty());
  EXPECT_EQ(ini->ReadString("Also", "d", ""), "4");
}

TEST_F(IniTest, FileRulesSectionsInOrderCaseInsensitiveFirstMatchWinsTrimmed) {
  std::string path = Temp("rules.ini");
  // Written as raw bytes, so that the duplicate names, the blanks and the comment line reach the
  // reader exactly as spelled here.
  WriteBytes(path,
             "[Zeta]\r\n"
             "Key=first\r\n"
             "KEY=second\r\n"
             "; a comment=is no key\r\n"
             "  padded  =   some value   \r\n"
             "[alpha]\r\n"
             "x=1\r\n"
             "[ZETA]\r\n"
             "key=third\r\n"
             "late=only here\r\n"
             "[Mid]\r\n");
  auto ini = platform->OpenIni(path);
  // Headers are listed as written, in file order, with the repeated name and the empty [Mid]
  // included.
  EXPECT_EQ(ini->ReadSections(), (std::vector<std::string>{"Zeta", "alpha", "ZETA", "Mid"}));
  // Only the first matching section is listed: "late" stands under the second one and is absent.
  // The comment line holds an equals sign and still gives no key.
  EXPECT_EQ(ini->ReadSectionKeys("zeta"), (std::vector<std::string>{"Key", "KEY", "padded"}));
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"zeta", "key", "first"},          // the first key of the first section named so
      {"ZETA", "KEY", "first"},
      {"Zeta", "PADDED", "some value"},  // keys and values are trimmed
      {"ALPHA", "X", "1"},
      {"zeta", "late", "none"},          // the second [ZETA] is never reached
      {"Mid", "x", "none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini->ReadString(c.section, c.key, "none"), c.expected) << c.section << "/" << c.key;
}

// The same table of cases as the portable reader's: the profile functions are the rule.
TEST_F(IniTest, ReadsTheSharedCasesAsThePortableReaderDoes) {
  const std::string path = Temp("shared-rules.ini");
  WriteBytes(path, ini_rules::kFile);
  ini_rules::Check(*platform->OpenIni(path));
}

// ---------------------------------------------------------------- files and versions

using FilesTest = Win32Test;

TEST_F(FilesTest, ExistenceDirectoriesAndTextFilesInTheAnsiCodePage) {
  std::string dir = Temp("sub");
  EXPECT_FALSE(platform->DirectoryExists(dir));
  ASSERT_TRUE(platform->CreateDirectory(dir));
  EXPECT_TRUE(platform->DirectoryExists(dir));
  EXPECT_FALSE(platform->FileExists(dir));
  // CreateDirectory makes one level only; the parent folders do not exist here, so it must fail.
  EXPECT_FALSE(platform->CreateDirectory(Temp("no\\such\\parent")));

  std::string file = dir + "\\table.csv";
  // The first text has 26 bytes and the second only 11 in a single-byte code page, so a rewrite
  // that did not cut the file would leave a tail of the old text for the comparison below.
  ASSERT_TRUE(platform->WriteTextFile(file, "old content that is longer"));
  ASSERT_TRUE(platform->WriteTextFile(file, "Größe;1,5\r\n"));
  EXPECT_TRUE(platform->FileExists(file));
  EXPECT_FALSE(platform->DirectoryExists(file));
  EXPECT_EQ(ReadBytes(file), AnsiOf(L"Gr\u00f6\u00dfe;1,5\r\n"));
  EXPECT_FALSE(platform->FileExists(file + ".tmp"));
  EXPECT_FALSE(platform->WriteTextFile(Temp("missing\\x.csv"), "x"));
}

TEST_F(FilesTest, AReplacedFileKeepsItsAttributesAndNothingIsLeftBeside) {
  const std::string dir = Temp("kept");
  ASSERT_TRUE(platform->CreateDirectory(dir));
  const std::string file = dir + "\\settings.ini";
  ASSERT_TRUE(platform->WriteTextFile(file, "old"));
  const std::wstring wide = win32::Wide(file);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(platform->WriteTextFile(file, "[S]\r\nk=v\r\n"));
  EXPECT_EQ(ReadBytes(file), "[S]\r\nk=v\r\n");
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << attributes;  // the old writer made it a plain file
  // Only the file itself in its folder: no temporary left behind.
  WIN32_FIND_DATAW found{};
  HANDLE h = FindFirstFileW((win32::Wide(dir) + L"\\*").c_str(), &found);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  int entries = 0;
  // FindFirstFileW has already delivered an entry, so the body runs before the first
  // FindNextFileW. Hidden files are listed too, which is why the file itself counts as the one
  // entry.
  do {
    if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..") ++entries;
  } while (FindNextFileW(h, &found));
  FindClose(h);
  EXPECT_EQ(entries, 1);
  // A folder is not replaced by a file.
  EXPECT_FALSE(platform->WriteTextFile(dir, "x"));
  EXPECT_TRUE(platform->DirectoryExists(dir));
}

TEST_F(FilesTest, VersionResources) {
  std::string text = Temp("plain.txt");
  WriteBytes(text, "no version here");
  struct Case {
    std::string path;
    bool found;
    platform::FileVersion expected;
  };
  // The empty braces take FileVersion's own defaults, the values expected after a failed read.
  const Case cases[] = {
      {text, false, {}},
      {Temp("missing.dll"), false, {}},
      // A program without a version resource (this test program has a manifest only).
      {ModuleDir() + "\\ralo_win32_tests.exe", false, {}},
      {ModuleDir() + "\\RaloZEDU2018_Starter.dll", true, {1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    platform::FileVersion v;
    // Without this preset, a call that returned false and never touched v would pass the
    // comparison unnoticed.
    v.Major = 99;  // a failed read leaves every number at -1
    EXPECT_EQ(platform->ReadFileVersion(c.path, v), c.found) << c.path;
    EXPECT_EQ(std::vector<int>({v.Major, v.Minor, v.Release, v.Build}),
              std::vector<int>({c.expected.Major, c.expected.Minor, c.expected.Release, c.expected.Build}))
        << c.path;
  }
}

TEST_F(FilesTest, CrashLogLinesAreAppendedInTheAnsiCodePage) {
  const std::string log = ui::CrashLogPath;
  // LogCrash appends, and the path is not one of the test's temporary ones, so a log left from
  // before would upset the checks on the whole content below.
  DeleteFileW(win32::Wide(log).c_str());
  Owns(log);
  ui::LogCrash("Crash Ralo_Starter(7): Größe 5 €");
  ui::LogCrash("second");
  std::string bytes = ReadBytes(log);
  std::string date = AnsiOf(win32::Wide(platform->ShortDateText()));
  ASSERT_FALSE(date.empty());
  // date, three blanks, time, two blanks, the message, CRLF; one line per call
  size_t first = bytes.find("\r\n");
  // Must stop the test here: npos + 2 wraps round to 1, and the line would be cut to a single
  // byte.
  ASSERT_NE(first, std::string::npos);
  std::string line = bytes.substr(0, first + 2);
  EXPECT_EQ(line.substr(0, date.size() + 3), date + "   ");
  // Date and message are checked from the two ends of the line; the time between them changes from
  // run to run and is left out.
  std::string tail = "  " + AnsiOf(L"Crash Ralo_Starter(7): Gr\u00f6\u00dfe 5 \u20ac") + "\r\n";
  // The sizes are unsigned, so with a line shorter than the tail the subtraction below would wrap
  // and substr would throw.
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
  EXPECT_EQ(bytes.find("\xC3\xB6"), std::string::npos) << "UTF-8 reached the log";
  if (GetACP() == 1252) {
    // The literal is split because the e after \xDF is a hex digit too and would be read as part
    // of the escape. The bytes are those of code page 1252: F6, DF and 80 for ö, ß and the euro
    // sign.
    EXPECT_NE(line.find("Gr\xF6\xDF" "e 5 \x80"), std::string::npos);
  }
  // Ten bytes: two blanks, six letters and CRLF.
  EXPECT_EQ(bytes.substr(bytes.size() - 10), "  second\r\n");
  EXPECT_EQ(bytes.find("\r\n", first + 2), bytes.size() - 2) << "two calls, two lines";
}

// ---------------------------------------------------------------- locale and clipboard

class LocaleTest : public Win32Test {
 protected:
  // The tests change the user's real locale settings, which outlast the process, so the values
  // found here are kept for TearDown. It runs even after a failed ASSERT has ended the test body.
  void SetUp() override {
    Win32Test::SetUp();
    saved_ = Get(LOCALE_SDECIMAL);
    savedDate_ = Get(LOCALE_SSHORTDATE);
  }
  void TearDown() override {
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_.c_str());
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, savedDate_.c_str());
    Win32Test::TearDown();
  }
  static std::wstring Get(LCTYPE type) {
    // Zeroed first, so a failed query gives an empty string.
    wchar_t buf[80] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buf, 80);
    return buf;
  }
  std::wstring saved_, savedDate_;
};

TEST_F(LocaleTest, DecimalSeparatorFollowsTheUsersLocale) {
  struct Case {
    const wchar_t* setting;
    char expected;
    const char* formatted;  // 1.5 as the core writes it
  };
  const Case cases[] = {{L",", ',', "1,5"}, {L".", '.', "1.5"}};
  // The platform object exists since SetUp and is asked again after each change, so a separator
  // remembered from an earlier call would fail in one of the rows.
  for (const Case& c : cases) {
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, c.setting));
    EXPECT_EQ(platform->DecimalSeparator(), c.expected);
    EXPECT_EQ(ui::FormatGeneral(1.5), c.formatted);
  }
}

TEST_F(LocaleTest, ShortDateUsesTheUsersFormat) {
  // A fixed pattern makes the result predictable in any locale: 4 + 1 + 2 + 1 + 2 = 10 characters,
  // with the dashes at positions 4 and 7.
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, L"yyyy-MM-dd"));
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::string date = platform->ShortDateText();
  ASSERT_EQ(date.size(), 10u) << date;
  EXPECT_EQ(date.substr(0, 4), std::to_string(now.wYear));
  EXPECT_EQ(date[4], '-');
  EXPECT_EQ(date[7], '-');
  EXPECT_FALSE(platform->LongTimeText().empty());
}

using ClipboardTest = Win32Test;

TEST_F(ClipboardTest, TextRoundTripsAsUnicode) {
  platform->SetClipboardText("Fläche\t12,5 m²");
  EXPECT_EQ(platform->GetClipboardText(), "Fläche\t12,5 m²");
  // Asks the system itself, as the round trip above uses the platform's own calls on both sides.
  // While the clipboard is open here no other program can open it, so it is closed at once.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  CloseClipboard();
}

}  // namespace
