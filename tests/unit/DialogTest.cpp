/*
 * Checks the modal message box by scripting what happens while it is on screen. Show() registers a
 * script for the box's window class and then opens the box; the script copies the geometry and
 * captions into the shared layout record before it runs the test's own answer, which closes the
 * window. Tests therefore read layout only after Show() has returned. The last test builds the
 * dialog form directly to check its close guard.
 */
#include "TestSupport.h"
#include "peers/headless/User.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"

namespace {

class MessageBoxTest : public HeadlessTest {
 protected:
  // Runs the box and records its layout while it is shown.
  bool Show(const std::string& text, std::function<void(vcl::Form&)> answer) {
    // Registered before the box opens, because ShowMessageBox returns only once the box has been
    // answered. The measurements come before answer(f), which closes the form.
    platform->Script("TDialogFm", [this, answer](vcl::Form& f) {
      layout.clientWidth = f.ClientWidth();
      layout.clientHeight = f.ClientHeight();
      layout.caption = f.Caption();
      for (int i = 0; i < f.ComponentCount(); ++i) {
        if (auto* l = dynamic_cast<vcl::Label*>(f.Components(i))) layout.label = {l->Left(), l->Top(), l->Width(), l->Height()};
        if (auto* b = dynamic_cast<vcl::Button*>(f.Components(i))) {
          layout.button = {b->Left(), b->Top(), b->Width(), b->Height()};
          layout.buttonCaption = b->Caption();
          layout.buttonFocused = b->Focused();
        }
      }
      layout.toolWindow = static_cast<vcl::Form&>(f).ToolWindowStyle;
      answer(f);
    });
    return ui::ShowMessageBox(text);
  }
  struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
  };
  // Plain values rather than pointers to controls, since they are read after the box has closed. A
  // second Show() in the same test overwrites them.
  struct {
    int clientWidth = 0, clientHeight = 0;
    std::string caption, buttonCaption;
    Rect label, button;
    bool buttonFocused = false;
    bool toolWindow = false;
  } layout;

  // Gives the first button among the components, or null when there is none; the answers above all
  // dereference it, so they need a form with a button.
  static vcl::Button* OkButton(vcl::Form& f) {
    for (int i = 0; i < f.ComponentCount(); ++i)
      if (auto* b = dynamic_cast<vcl::Button*>(f.Components(i))) return b;
    return nullptr;
  }
};

TEST_F(MessageBoxTest, OnlyTheOkButtonGivesTrue) {
  struct Case {
    const char* how;
    std::function<void(vcl::Form&)> answer;
    bool result;
  };
  const Case cases[] = {
      {"Escape", [](vcl::Form& f) { headless::PressKey(*OkButton(f), 27); }, false},
      {"Enter on the focused button", [](vcl::Form& f) { headless::PressKey(*OkButton(f), 13); }, true},
      {"click", [](vcl::Form& f) { headless::Click(*OkButton(f)); }, true},
      {"close box", [](vcl::Form& f) { headless::ClickCloseBox(f); }, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Show("Select objects!", c.answer), c.result) << c.how;
  EXPECT_EQ(ui::DialogFm, nullptr);
  // One recorded message for each of the four cases, whichever way the box was closed.
  EXPECT_EQ(platform->Messages.size(), 4u);
}

TEST_F(MessageBoxTest, OneLineGivesA300By74ClientWithTheButtonBelowTheText) {
  Show("Select objects!", [](vcl::Form& f) { headless::ClickCloseBox(f); });
  EXPECT_EQ(layout.caption, "Ralo");
  EXPECT_EQ(layout.clientWidth, 300);
  // 13 for the text line + 30 to the button's top + 25 for the button + 6 below = 74.
  EXPECT_EQ(layout.clientHeight, 74);
  EXPECT_EQ(layout.label.left, 20);
  EXPECT_EQ(layout.label.top, 10);
  EXPECT_EQ(layout.label.width, 260);
  EXPECT_EQ(layout.label.height, 13);
  EXPECT_EQ(layout.button.left, 113);
  EXPECT_EQ(layout.button.top, 43);
  EXPECT_EQ(layout.button.width, 75);
  EXPECT_EQ(layout.button.height, 25);
  EXPECT_TRUE(layout.buttonFocused);
  EXPECT_TRUE(layout.toolWindow);
  EXPECT_EQ(layout.buttonCaption, "OK");
}

TEST_F(MessageBoxTest, LinesGrowTheWindowAndLongTextWrapsInsideTheLabel) {
  Show("one\rtwo\rthree", [](vcl::Form& f) { headless::ClickCloseBox(f); });
  EXPECT_EQ(layout.clientHeight, 74 + 2 * 13);
  EXPECT_EQ(layout.button.top, layout.label.height + 30);
  std::string longText(400, 'x');
  // A space at every sixth position makes five-letter words, giving the wrapping places to break.
  for (size_t i = 5; i < longText.size(); i += 6) longText[i] = ' ';
  Show(longText, [](vcl::Form& f) { headless::ClickCloseBox(f); });
  EXPECT_EQ(layout.clientWidth, 300);
  EXPECT_EQ(layout.label.width, 260);
  EXPECT_GT(layout.label.height, 13 * 3);
  EXPECT_EQ(layout.clientHeight, layout.label.height + 30 + 25 + 6);
}

TEST_F(MessageBoxTest, TheButtonCaptionComesFromTheLanguageTable) {
  WriteFile("ini/LangAI.ini", "[ButtonCapAItions]\r\n002=Fine\r\n");
  // The file has to exist before this load, and the load has to come before the box is built.
  ui::LoadLanguageTables();
  Show("x", [](vcl::Form& f) { headless::ClickCloseBox(f); });
  EXPECT_EQ(layout.buttonCaption, "Fine");
}

TEST_F(MessageBoxTest, ADialogThatMayNotCloseRefusesEveryClose) {
  ui::TDialogFm form(nullptr);
  EXPECT_FALSE(form.CanCloseForm);
  form.Show();
  // Ignored while CanCloseForm is false; once the flag is set, Escape hides the same form.
  form.Close();
  EXPECT_TRUE(form.Visible());
  form.CanCloseForm = true;
  headless::PressKey(form, 27);
  EXPECT_FALSE(form.Visible());
}

}  // namespace
