#include <filesystem>

#include "IniRules.h"
#include "TestSupport.h"
#include "platform/headless/PortableIni.h"

namespace {

class IniTest : public HeadlessTest {
 protected:
  std::string Read(const std::string& section, const std::string& key, const std::string& def = "<def>") {
    return platform->OpenIni("c:\\Ralo\\t.ini")->ReadString(section, key, def);
  }
};

TEST_F(IniTest, LookUpFollowsTheProfileRules) {
  WriteFile("t.ini",
            "stray=before any section\r\n"
            "[Main]\r\n"
            "  Width =  120  \r\n"
            "width=999\r\n"
            "Quoted=\"  kept spaces \"\r\n"
            "Single='x'\r\n"
            "Empty=\r\n"
            "NoEquals\r\n"
            "; a comment=is no key\r\n"
            "[main]\r\n"
            "Other=second section of the same name\r\n"
            "[Next]\n"
            "A=1\n");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Main", "Width", "120"},            // trimmed
      {"MAIN", "WIDTH", "120"},            // case-insensitive, first match wins
      {"Main", "Quoted", "  kept spaces "},
      {"Main", "Single", "x"},
      {"Main", "Empty", ""},               // present and empty is not the default
      {"Main", "NoEquals", "<def>"},      // a line without "=" is no key
      {"Main", "Other", "<def>"},          // the first section of a name is the one read
      {"Main", "stray", "<def>"},
      {"Next", "A", "1"},                  // LF line ends too
      {"Missing", "A", "<def>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.section, c.key), c.expected) << c.section << "/" << c.key;
  auto ini = platform->OpenIni("c:\\Ralo\\t.ini");
  EXPECT_EQ(ini->ReadSections(), (std::vector<std::string>{"Main", "main", "Next"}));
  // A line starting with ";" is a comment, not a key, as the profile functions list them.
  EXPECT_EQ(ini->ReadSectionKeys("Main"),
            (std::vector<std::string>{"Width", "width", "Quoted", "Single", "Empty"}));
}

// The same table of cases runs against the Windows profile functions in the Win32 tests.
TEST_F(IniTest, ReadsTheSharedCasesAsTheProfileFunctionsDo) {
  WriteFile("rules.ini", ini_rules::kFile);
  ini_rules::Check(*platform->OpenIni("c:\\Ralo\\rules.ini"));
}

TEST_F(IniTest, MissingFileReadsEmptyAndAWriteCreatesIt) {
  auto ini = platform->OpenIni("c:\\Ralo\\t.ini");
  EXPECT_EQ(ini->ReadString("S", "K", "d"), "d");
  EXPECT_TRUE(ini->ReadSections().empty());
  EXPECT_FALSE(Exists("t.ini"));
  EXPECT_TRUE(ini->WriteString("S", "K", "v"));
  EXPECT_TRUE(ini->WriteString("S", "L", "w"));
  EXPECT_TRUE(ini->WriteString("s", "k", "v2"));  // replaces, does not add
  EXPECT_TRUE(ini->WriteString("T", "K", "x"));
  EXPECT_EQ(ReadFile("t.ini"), "[S]\r\nK=v2\r\nL=w\r\n[T]\r\nK=x\r\n");
  EXPECT_EQ(Read("S", "K"), "v2");
  // No temporary file is left beside it.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(root)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(IniTest, ARewrittenFileIsReadAfreshEvenWithTheSameSize) {
  WriteFile("t.ini", "[S]\r\nK=aaaa\r\n");
  EXPECT_EQ(Read("S", "K"), "aaaa");
  WriteFile("t.ini", "[S]\r\nK=bbbb\r\n");
  EXPECT_EQ(Read("S", "K"), "bbbb");
}

TEST_F(IniTest, EraseSectionKeepsTheOthersInOrder) {
  WriteFile("t.ini", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[C]\r\nz=3\r\n");
  auto ini = platform->OpenIni("c:\\Ralo\\t.ini");
  EXPECT_TRUE(ini->EraseSection("b"));
  EXPECT_EQ(ini->ReadSections(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(Read("C", "z"), "3");
  EXPECT_EQ(Read("B", "y"), "<def>");
}

TEST_F(IniTest, ReadsUtf16AndUtf8WithByteOrderMarksAndKeepsTheEncodingOnWrite) {
  std::u16string text = u"[S]\r\nK=\u00e9t\u00e9\r\n";
  std::string le = "\xFF\xFE";
  for (char16_t c : text) {
    le += static_cast<char>(c & 0xFF);
    le += static_cast<char>(c >> 8);
  }
  WriteFile("t.ini", le);
  EXPECT_EQ(Read("S", "K"), "\xC3\xA9t\xC3\xA9");
  platform->OpenIni("c:\\Ralo\\t.ini")->WriteString("S", "L", "1");
  std::string after = ReadFile("t.ini");
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Read("S", "L"), "1");

  WriteFile("u.ini", "\xEF\xBB\xBF[S]\r\nK=\xC3\xA9\r\n");
  EXPECT_EQ(platform->OpenIni("c:\\Ralo\\u.ini")->ReadString("S", "K", ""), "\xC3\xA9");
}

TEST_F(IniTest, AWriteThatCannotLandReportsFailureAndLeavesNothingBehind) {
  auto missing = platform->OpenIni("c:\\Ralo\\no\\such\\t.ini");
  EXPECT_FALSE(missing->WriteString("S", "K", "v"));
  EXPECT_EQ(missing->ReadString("S", "K", "default"), "default");  // not read back as if written
  EXPECT_FALSE(Exists("no"));
  // The target is a folder: the rename fails and the temporary file is removed.
  std::filesystem::create_directories(root / "t.ini" / "inner");
  EXPECT_FALSE(platform->OpenIni("c:\\Ralo\\t.ini")->WriteString("S", "K", "v"));
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(root)) entries += 1 + 0 * e.is_regular_file();
  EXPECT_EQ(entries, 1);
  EXPECT_TRUE(std::filesystem::is_directory(root / "t.ini" / "inner"));
}

}  // namespace
