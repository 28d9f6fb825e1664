// The translators' templates read back through the profile functions: as they are they change no
// text of any window, and with every value prefixed by "X" they change every text they list.
#include <string>
#include <vector>

#include "Win32TestSupport.h"
#include "entry/LanguageTemplate.h"
#include "entry/WindowRegistry.h"
#include "platform/win32/WinText.h"
#include "ui/LanguageKeys.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/EventLoop.h"
#include "ui/vcl/Form.h"

namespace {

class TemplateTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    for (const char* path : {ui::LanguageFilePath, ui::HintFilePath}) {
      DeleteFileW(win32::Wide(path).c_str());
      Owns(path);
    }
  }
  void TearDown() override {
    vcl::EventLoop::Instance().ProcessMessages();
    ui::ResetLanguageTables();
    Win32Test::TearDown();
  }
  // The caption and hint texts of every window, translated from the files as they are now.
  static std::vector<std::vector<std::string>> Texts() {
    std::vector<std::vector<std::string>> all;
    for (const entry::WindowEntry& w : entry::TranslatedWindows()) {
      auto form = w.Make();
      ui::TranslateForm(*form);
      std::vector<std::string> texts;
      for (const auto& k : ui::CaptionKeys(*form)) texts.push_back(k.Text);
      for (const auto& k : ui::HintKeys(*form)) texts.push_back(k.Text);
      all.push_back(texts);
    }
    return all;
  }
  // The profile functions drop the trailing blanks of a default text, so a window translated
  // without its key loses them ("Fill " of the strips dialog); compared without them.
  static std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  static std::vector<std::vector<std::string>> Trimmed(std::vector<std::vector<std::string>> all) {
    for (auto& texts : all)
      for (auto& t : texts) t = Trimmed(t);
    return all;
  }
  static void Write(std::vector<entry::TemplateSection> lang, std::vector<entry::TemplateSection> hints,
                    const std::string& prefix) {
    for (auto* sections : {&lang, &hints})
      for (auto& s : *sections)
        for (auto& e : s.Entries) e.Value = prefix + e.Value;
    WriteBytes(ui::LanguageFilePath, entry::RenderTemplate(lang, false));
    WriteBytes(ui::HintFilePath, entry::RenderTemplate(hints, true));
  }
};

TEST_F(TemplateTest, TheTemplatesReadBackThroughTheProfileFunctions) {
  const auto lang = entry::TemplateSections(false);
  const auto hints = entry::TemplateSections(true);
  const auto built = Texts();

  Write(lang, hints, "");
  ui::LoadLanguageTables();
  EXPECT_EQ(ui::Errors[29], "Lost object not in curves");
  EXPECT_EQ(Trimmed(Texts()), Trimmed(built));

  Write(lang, hints, "X");
  ui::LoadLanguageTables();
  EXPECT_EQ(ui::Errors[29], "XLost object not in curves");
  EXPECT_EQ(ui::ProgressCaptions[9][10], "XChanges will be done after next function launch.");
  const auto translated = Texts();
  ASSERT_EQ(translated.size(), built.size());
  for (size_t w = 0; w < built.size(); ++w) {
    ASSERT_EQ(translated[w].size(), built[w].size());
    for (size_t i = 0; i < built[w].size(); ++i) {
      // A text with line breaks is left out of the template, so the window keeps it.
      const bool listed = built[w][i].find_first_of("\r\n") == std::string::npos;
      EXPECT_EQ(Trimmed(translated[w][i]), (listed ? "X" : "") + Trimmed(built[w][i]))
          << entry::TranslatedWindows()[w].ClassName;
    }
  }
}

}  // namespace
