// The translators' templates read back as language and hint files, and the checker's findings.
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Describe.h"
#include "Session.h"
#include "entry/ToolRegistry.h"
#include "LanguageTemplate.h"
#include "TestSupport.h"
#include "entry/LanguageTemplate.h"
#include "entry/WindowRegistry.h"
#include "platform/headless/PortableIni.h"
#include "ui/LanguageKeys.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/Form.h"

namespace {

using entry::TemplateSection;

// Every text of a window, by its place in the description.
nlohmann::json Texts(vcl::Form& form) {
  // Flattening turns the nested description into one level of path keys such as
  // "/components/3/caption", so two states of a window can be compared place by place. Hint keys
  // start with "hint " and not with a slash, so they cannot collide with a path.
  nlohmann::json j = nlohmann::json::parse(cli::FormJson(form)).flatten();
  for (const ui::TextKey& k : ui::HintKeys(form)) j["hint " + k.Component] = k.Text;
  return j;
}

// Each window as it is built, and as it is after a translation from the files in the root.
struct Window {
  std::string name;
  // Both are flat objects from Texts, so the same key names the same place in each.
  nlohmann::json built, translated;
};
std::vector<Window> Windows() {
  std::vector<Window> out;
  for (const entry::WindowEntry& w : entry::TranslatedWindows()) {
    // Each call builds new forms, so the translation of one round cannot carry over into the next.
    auto form = w.Make();
    Window x{w.ClassName, Texts(*form), {}};
    // TranslateForm changes the form in place, which is why the built texts are taken before it.
    ui::TranslateForm(*form);
    x.translated = Texts(*form);
    out.push_back(std::move(x));
  }
  return out;
}

// Whether the text at this place of a window's description is one that TranslateForm replaces.
bool Translatable(const nlohmann::json& texts, const std::string& place) {
  if (place == "/caption" || place.rfind("hint ", 0) == 0) return true;
  // The search starts behind the 12 characters of "/components/", so it finds the slash that ends
  // the component's index. In "/components/3/items/0" that is position 13, which gives the class
  // key "/components/3/class" and the field "items/0". A shorter place finds nothing and is turned
  // down on the next line.
  const size_t slash = place.find('/', std::string("/components/").size());
  if (place.rfind("/components/", 0) != 0 || slash == std::string::npos) return false;
  // The object is flat, so the whole path is one literal key. A component without a class yields
  // an empty name, which matches none of the classes below.
  const std::string cls = texts.value(place.substr(0, slash) + "/class", "");
  const std::string field = place.substr(slash + 1);
  if (field == "caption")
    return cls == "TLabel" || cls == "TButton" || cls == "TCheckBox" || cls == "TGroupBox" || cls == "TRadioButton" ||
           cls == "TTabSheet" || cls == "TSpeedButton" || cls == "TMenuItem";
  // List entries were flattened to "items/0", "items/1" and so on, so a prefix test covers them
  // whatever their index.
  if (field.rfind("items/", 0) == 0) return cls == "TComboBox" || cls == "TCheckListBox";
  if (field.rfind("columns/", 0) == 0) return cls == "TListView";
  return false;
}

// Takes the sections by value: the caller's lists stay unprefixed and can still be used for
// counting afterwards.
std::vector<TemplateSection> Prefixed(std::vector<TemplateSection> sections) {
  for (auto& s : sections)
    for (auto& e : s.Entries) e.Value = "X" + e.Value;
  return sections;
}

class LanguageTemplateTest : public HeadlessTest {};

// Runs three rounds over the same windows: without language files, with the plain templates, and
// with every value prefixed by "X". The plain round must equal the first, and the prefixed one
// must differ from it by exactly that "X".
TEST_F(LanguageTemplateTest, TheTemplatesChangeNothingAndAPrefixedCopyChangesEveryTextTheyList) {
  const auto lang = entry::TemplateSections(false);
  const auto hints = entry::TemplateSections(true);
  // Has to come before the first WriteFile, as it is the untranslated state that both later rounds
  // are held against.
  const std::vector<Window> design = Windows();  // no language files yet

  WriteFile("ini/LangAI.ini", entry::RenderTemplate(lang, false));
  WriteFile("ini/HintAI.ini", entry::RenderTemplate(hints, true));
  // The tables are loaded from the files on request, so each rewrite of the files needs another
  // call before the tables or windows are looked at.
  ui::LoadLanguageTables();
  EXPECT_EQ(ui::Errors[29], "Lost object not in curves");
  EXPECT_EQ(ui::ProgressCaptions[9][10], "Changes will be done after next function launch.");
  const std::vector<Window> same = Windows();
  for (size_t i = 0; i < design.size(); ++i) EXPECT_EQ(same[i].translated, design[i].built) << design[i].name;

  WriteFile("ini/LangAI.ini", entry::RenderTemplate(Prefixed(lang), false));
  WriteFile("ini/HintAI.ini", entry::RenderTemplate(Prefixed(hints), true));
  ui::LoadLanguageTables();
  EXPECT_EQ(ui::Errors[29], "XLost object not in curves");
  EXPECT_EQ(ui::Errors[50], "X");
  EXPECT_EQ(ui::ProgressCaptions[32][23], "XSet master-shape!");
  const std::vector<Window> translated = Windows();
  // The loop below uses one index for both lists, so a difference in length must end the test
  // here.
  ASSERT_EQ(translated.size(), design.size());
  for (size_t i = 0; i < design.size(); ++i) {
    const Window& w = translated[i];
    SCOPED_TRACE(w.name);
    // Keys the template could write (texts without line breaks), captions and hints.
    size_t listed = 0;
    // A window can have a section in both templates, one for its captions and items and one for
    // its hints, so the entries of both are added up.
    for (const auto* sections : {&lang, &hints})
      for (const TemplateSection& s : *sections)
        if (s.Name == w.name)
          for (const auto& e : s.Entries) listed += e.Value.find_first_of("\r\n") == std::string::npos;
    size_t changed = 0;
    for (const auto& [place, text] : w.translated.items()) {
      // at() throws when the key is absent, so a place that exists only after the translation
      // fails the test too.
      const nlohmann::json& before = design[i].built.at(place);
      if (text == before) continue;
      ++changed;
      // Asserted before the get calls below, which throw on a value that is not a string.
      ASSERT_TRUE(text.is_string() && before.is_string()) << place;
      const std::string shown = text.get<std::string>(), was = before.get<std::string>();
      // A hint's "#" comes back as a line break.
      EXPECT_EQ(shown, "X" + was) << place;
    }
    // The per-place check above cannot notice an entry that changed nothing; comparing the totals
    // does.
    EXPECT_EQ(changed, listed);
    // And every text of the classes TranslateForm serves is among them.
    for (const auto& [place, text] : w.translated.items()) {
      const std::string was = design[i].built.at(place).is_string() ? design[i].built.at(place).get<std::string>() : "";
      // An ini value ends with its line, so a text holding a carriage return has no entry to be
      // translated from.
      if (!Translatable(design[i].built, place) || was.find('\r') != std::string::npos) continue;
      EXPECT_EQ(text, "X" + was) << place;
    }
  }
}

TEST_F(LanguageTemplateTest, TheCheckerFindsTheFourKindsOfFault) {
  auto sections = entry::TemplateSections(false);
  // "ab" and "ba" give the same key.
  vcl::Form twin(nullptr, "TTwinFm");
  vcl::Make<vcl::Label>(&twin, &twin, "ab", 0, 0, 10, 10);
  vcl::Make<vcl::Label>(&twin, &twin, "ba", 0, 20, 10, 10);
  vcl::Make<vcl::Label>(&twin, &twin, "alone", 0, 40, 10, 10);
  // The checker knows only the sections it is handed, so the made-up window has to be added to
  // them to be recognised.
  sections.push_back(entry::WindowSection(twin, false));
  const std::string twinKey = ui::NameKey("ab");
  ASSERT_EQ(twinKey, ui::NameKey("ba"));

  // Valid and faulty lines are mixed. "[errors]" is accepted despite its case and sets three real
  // keys, 000, 001 and 029, while "1" is not taken for 001. The key -1 stands three times in
  // [TeLengthFm] but yields one finding. The label "alone" gets no value, and no finding is
  // expected for it.
  WriteFile("check.ini",
            "[errors]\r\n000=a\r\n001=b\r\n029=c\r\n1=one\r\n"
            "[Nowhere]\r\nx=1\r\n"
            "[ProgressCaptions7]\r\n000=never read\r\n"
            "[TeLengthFm]\r\n; a comment\r\n-1=Length\r\n9999999=nothing\r\n" +
                ui::NameKey("Button3") + "=Again\r\n-1=Length again\r\n-1=and again\r\n"
            "[TTwinFm]\r\n-1=Twins\r\n"
            "[telengthfm]\r\n-1=a second copy\r\n");
  headless::PortableIni ini((root / "check.ini").string());
  const auto findings = entry::CheckLanguageFile(ini, sections, false);
  std::vector<std::string> other;
  size_t missing = 0;
  for (const auto& f : findings) {
    // Missing entries are only counted, as there is one for nearly each table text. The rest are
    // compared as a list, so their order matters as well.
    if (f.find(": missing; the program shows \"") != std::string::npos) ++missing;
    else other.push_back(f);
  }
  EXPECT_EQ(other, (std::vector<std::string>{
                       "[errors] 1: no entry of the table has this key",
                       "[Nowhere]: no table and no window reads this section",
                       "[ProgressCaptions7]: no table and no window reads this section",
                       "[TeLengthFm] 9999999: no component or item of the window has this key",
                       "[TeLengthFm] -1: set more than once in this section; the program reads only the first value",
                       "[TTwinFm] " + twinKey + ": ab and ba give the same key; one text serves both",
                       "[telengthfm]: a second copy of this section; the program reads only the first copy and "
                       "ignores every key of this one",
                   }));
  // Only non-empty texts of tables count: the checker is expected to report neither an empty table
  // text nor an unset window text as missing.
  size_t shown = 0;
  for (const TemplateSection& s : sections)
    if (!s.Window)
      for (const auto& e : s.Entries) shown += !e.Value.empty();
  EXPECT_EQ(missing, shown - 3);  // all but the three of Errors
  // [Units] does not occur in the file at all, so a wholly absent table is still reported entry by
  // entry.
  EXPECT_NE(std::find(findings.begin(), findings.end(), "[Units] 005: missing; the program shows \"inch\""),
            findings.end());

  // Label2 is a valid hint key and must give no finding. [Errors] is a table of the language file,
  // so it is unknown among the hint sections. The exact list below also shows that hints left out
  // are not reported.
  WriteFile("hints.ini", "[TeLengthFm]\r\n" + ui::NameKey("Label2") + "=Price a unit\r\n" +
                             ui::NameKey("elCost") + "=a numeric edit takes no hint\r\n[Errors]\r\n000=x\r\n");
  headless::PortableIni hintIni((root / "hints.ini").string());
  EXPECT_EQ(entry::CheckLanguageFile(hintIni, entry::TemplateSections(true), true),
            (std::vector<std::string>{
                "[TeLengthFm] " + ui::NameKey("elCost") + ": no component or item of the window has this key",
                "[Errors]: no table and no window reads this section"}));
}

// Covers the three results of the check command: 0 without findings, 1 with findings, 2 when the
// file cannot be read. Findings go to the first stream and read failures to the second.
TEST_F(LanguageTemplateTest, TheCommandsPrintTheTemplateAndCheckItClean) {
  for (bool hints : {false, true}) {
    std::ostringstream out, err;
    ASSERT_EQ(cli::PrintLanguageTemplate(hints, out, err), 0);
    WriteFile("template.ini", out.str());
    std::ostringstream checked;
    EXPECT_EQ(cli::CheckLanguageFile((root / "template.ini").string(), hints, checked, err), 0) << checked.str();
    EXPECT_EQ(checked.str(), "");
  }
  std::ostringstream out, err;
  WriteFile("odd.ini", "[Odd]\r\n[\x1b[31mred\x1b[2J]\r\n");
  EXPECT_EQ(cli::CheckLanguageFile((root / "odd.ini").string(), true, out, err), 1);
  // A section name that would colour and clear the terminal is printed as visible escapes.
  EXPECT_EQ(out.str(), "[Odd]: no table and no window reads this section\n"
                       "[\\e[31mred\\e[2J]: no table and no window reads this section\n");
  EXPECT_EQ(cli::CheckLanguageFile((root / "missing.ini").string(), false, out, err), 2);
  EXPECT_EQ(err.str(), "ralo: " + (root / "missing.ini").string() + ": cannot be read\n");
}

// The file as the program will read it: what is not a regular file is refused at once, and text
// that a missing byte-order mark makes the program read in the ANSI code page is a finding.
TEST_F(LanguageTemplateTest, TheCheckerRefusesWhatIsNoFileAndNamesTheEncodingTheProgramReads) {
  // Opening a pipe for reading normally blocks until a writer appears, so a checker that opened it
  // before looking at its type would hang this test.
  const std::string fifo = (root / "pipe.ini").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ostringstream out, err;
  EXPECT_EQ(cli::CheckLanguageFile(fifo, false, out, err), 2);  // returns at once: no writer ever comes
  EXPECT_EQ(err.str(), "ralo: " + fifo + ": not a regular file\n");

  // Widens each character to two bytes, low byte first, with a zero high byte. That is correct for
  // ASCII only: "L" becomes 4C 00.
  auto utf16 = [](const std::string& ascii, bool bom) {
    std::string bytes = bom ? "\xFF\xFE" : "";
    for (char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
  };
  const std::string clean = "[TeLengthFm]\r\n-1=L\xC3\xA4nge\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    const char* finding;  // the start of the first finding, or null for none
  };
  const Case cases[] = {
      {"UTF-16 with its mark", utf16("[TeLengthFm]\r\n-1=Length\r\n", true), nullptr},
      {"UTF-16 without a mark", utf16("[TeLengthFm]\r\n-1=Length\r\n", false),
       "the file has no byte-order mark, so the program reads it in the system's ANSI code page, but its NUL bytes "
       "say it is UTF-16"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + clean, "the file starts with a UTF-8 byte-order mark, which the program does not take"},
      {"UTF-8 in a comment only", "; L\xC3\xA4nge\r\n[TeLengthFm]\r\n-1=Length\r\n", nullptr},
      {"UTF-8 without a mark", clean,
       "the file has no byte-order mark, so the program reads it in the system's ANSI code page, but its text "
       "beyond ASCII is UTF-8"},
      {"ANSI (Latin-1)", "[TeLengthFm]\r\n-1=L\xE4nge\r\n", nullptr},
  };
  for (const Case& c : cases) {
    WriteFile("encoded.ini", c.bytes);
    out.str("");
    const int code = cli::CheckLanguageFile((root / "encoded.ini").string(), true, out, err);
    // Checked as hints, where missing entries are not reported, so an encoding finding comes first
    // in the output. Without an expected finding the exit code is left open, and only the absence
    // of an encoding message is checked.
    if (c.finding) {
      EXPECT_EQ(code, 1) << c.what;
      EXPECT_EQ(out.str().rfind(c.finding, 0), 0u) << c.what << ": " << out.str();
    } else {
      EXPECT_EQ(out.str().find("byte-order mark"), std::string::npos) << c.what << ": " << out.str();
    }
  }
}

// The templates hold the windows of the list; a tool whose window is missing from it fails here.
TEST(WindowListTest, EveryToolWindowIsInTheList) {
  const auto dir = std::filesystem::temp_directory_path() / "ralo-window-list";
  // Clears what an interrupted earlier run may have left under the same name.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The unnamed stream is destroyed at the end of this statement, so the document is flushed and
  // closed before a tool opens it.
  std::ofstream(dir / "doc.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                                    "viewBox=\"0 0 100 100\"><rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"10\"/>"
                                    "<rect id=\"b\" x=\"50\" y=\"40\" width=\"30\" height=\"30\"/></svg>";
  std::set<std::string> listed;
  for (const entry::WindowEntry& w : entry::TranslatedWindows()) listed.insert(w.ClassName);
  size_t seen = 0;
  for (const entry::ToolEntry& t : entry::Tools()) {
    cli::Options o;
    o.root = (dir / "root").string();
    o.doc = (dir / "doc.svg").string();
    o.tool = std::to_string(t.FunctionId);
    o.json = true;
    o.value = 1;
    std::ostringstream out, err;
    cli::Run(o, out, err);
    // A run that prints nothing has no windows to check, and parsing an empty text would throw.
    if (out.str().empty()) continue;
    // Message boxes and progress windows are not among the windows printed.
    const nlohmann::json run = nlohmann::json::parse(out.str());
    for (const auto& w : run["windows"]) {
      // The one-value input dialog is built in code and never translated.
      if (w["class"] == "TDialogFm") continue;
      EXPECT_TRUE(listed.count(w["class"])) << w["class"] << " of tool " << t.FunctionId;
      ++seen;
    }
  }
  // Keeps the test from passing when hardly any tool opened a window. It counts windows and not
  // distinct classes, so one class shown by two tools counts twice.
  EXPECT_GE(seen, 4u);
  std::filesystem::remove_all(dir);
}

}  // namespace
