// The core's windows on real Win32 windows: translation from a language file, the message box
// driven by keys from a second thread, and typing into an edit through the model's filters.
#include <memory>
#include <string>

#include "Win32TestSupport.h"
#include "WindowProbe.h"
#include "peers/win32/Peers.h"
#include "platform/win32/WinText.h"
#include "ui/AboutForm.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"
#include "ui/RaloNumericEdit.h"
#include "ui/vcl/EventLoop.h"
#include "ui/vcl/Form.h"

namespace {

class WindowsTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    DeleteFileW(win32::Wide(ui::LanguageFilePath).c_str());
    DeleteFileW(win32::Wide(ui::HintFilePath).c_str());
    Owns(ui::LanguageFilePath);
  }
  static HWND Hwnd(const vcl::Component* c) {
    auto* peer = win32::WinPeer::Of(c);
    return peer ? peer->Hwnd() : nullptr;
  }
  // Lets the thread's window messages through.
  void Pump() {
    for (int i = 0; i < 5; ++i) vcl::EventLoop::Instance().ProcessMessages();
  }
};

TEST_F(WindowsTest, LanguageFileTranslatesTheWindowAndItsLiveControls) {
  // The language file is in the ANSI code page, as the translators' files are.
  WriteBytes(ui::LanguageFilePath, AnsiOf(L"[TConfFm]\r\n-1=Ralo \u00dcber\r\n" +
                                          win32::Wide(ui::NameKey("HelpButton")) + L"=Hilfe\r\n" +
                                          win32::Wide(ui::NameKey("Button1")) + L"=Schlie\u00dfen\r\n"));
  for (bool shownFirst : {false, true}) {
    SCOPED_TRACE(shownFirst ? "translated while on screen" : "translated before it is shown");
    auto form = std::make_unique<ui::TConfFm>(nullptr);
    if (shownFirst) form->Show();
    ui::TranslateForm(*form);
    if (!shownFirst) form->Show();
    Pump();
    HWND top = Hwnd(form.get());
    ASSERT_TRUE(top);
    EXPECT_EQ(probe::ClassOf(top), L"TConfFm");
    EXPECT_EQ(win32::WindowText(top), "Ralo Über");
    EXPECT_EQ(win32::WindowText(Hwnd(form->HelpButton)), "Hilfe");
    EXPECT_EQ(win32::WindowText(Hwnd(form->Button1)), "Schließen");
    EXPECT_EQ(probe::ClassOf(Hwnd(form->Label1)), L"Static");
    EXPECT_NE(win32::WindowText(Hwnd(form->Label1)).find("version: -1.-1.-1.-1"), std::string::npos);
    // The about window is a tool window that stays on top, without an owner.
    LONG_PTR ex = GetWindowLongPtrW(top, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(top, GW_OWNER), nullptr);
    EXPECT_EQ(probe::ClientSize(top).cx, 411);
    EXPECT_EQ(probe::ClientSize(top).cy, 473);  // the tool window set-up grows it by one
    form->Hide();
  }
}

TEST_F(WindowsTest, MessageBoxAnswersKeysAndFitsItsText) {
  struct Case {
    const char* text;
    wchar_t key;
    bool result;
    int clientHeight;  // 10 above the text, 13 a line, 20 to the button, 25 the button, 6 below
    const char* screenshot;
  };
  const Case cases[] = {
      {"One line of text", 27, false, 74, nullptr},
      {"One line of text", 13, true, 74, nullptr},
      {"The first line\rthe second line\rand the third line", 13, true, 100, "message-box-3-lines.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool result = !c.result;
    probe::RunWithDriver([&] { result = ui::ShowMessageBox(c.text); },
                         [&](DWORD thread) {
                           HWND box = probe::WaitForWindow(thread, L"TDialogFm", L"Ralo");
                           if (!box) return ADD_FAILURE() << "no message box";
                           SIZE client = probe::ClientSize(box);
                           EXPECT_EQ(client.cx, 300);
                           EXPECT_EQ(client.cy, c.clientHeight);
                           std::wstring expected = win32::Wide(c.text);
                           EXPECT_TRUE(probe::ChildWithText(box, L"Static", expected)) << "the text is a label";
                           HWND focus = probe::WaitForFocusIn(thread, box);
                           if (!focus) return ADD_FAILURE() << "nothing focused";
                           EXPECT_EQ(probe::ClassOf(focus), L"Button");
                           EXPECT_EQ(probe::TextOf(focus), L"OK");
                           if (c.screenshot) {
                             probe::LetPaint(box);
                             probe::TryScreenshot(std::string(RALO_SCREENSHOT_DIR) + "/" + c.screenshot, box);
                           }
                           probe::PostChar(focus, c.key);
                           EXPECT_TRUE(probe::WaitUntilGone(box));
                         });
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(WindowsTest, HostMessageLoopRunsCoreTimersAndReleasesForms) {
  // A form shown from the host's own loop (no modal loop of the core runs): the core's timer
  // ticks and the released form is freed through the platform's service window.
  auto* form = new vcl::Form(nullptr, "THostLoopFm");
  bool destroyed = false;
  int ticks = 0;
  form->OnDestroy = [&](vcl::Component&) { destroyed = true; };
  auto* timer = new vcl::Timer(form);
  timer->OnTimer = [&](vcl::Component&) {
    if (++ticks == 3) {
      timer->SetEnabled(false);
      form->Release();
    }
  };
  timer->SetInterval(30);
  timer->SetEnabled(true);
  form->Show();
  // The host's loop, with a thread timer as its way out should nothing come.
  UINT_PTR deadline = SetTimer(nullptr, 0, 15000, nullptr);
  bool timedOut = false;
  MSG msg;
  while (!destroyed && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == deadline) {
      timedOut = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, deadline);
  EXPECT_FALSE(timedOut);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(ticks, 3);
  if (!destroyed) delete form;
}

TEST_F(WindowsTest, ModalWindowBlocksTheThreadsOtherWindowsAndPassesAQuitOn) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"RaloTestHostWindow";
  RegisterClassW(&wc);
  HWND host = CreateWindowExW(0, wc.lpszClassName, L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 120,
                              nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(host);
  bool result = true, hostBlocked = false;
  probe::RunWithDriver([&] { result = ui::ShowMessageBox("Closed by the host's quit"); },
                       [&](DWORD thread) {
                         HWND box = probe::WaitForWindow(thread, L"TDialogFm", L"Ralo");
                         if (!box) return ADD_FAILURE() << "no message box";
                         hostBlocked = !IsWindowEnabled(host);
                         // The host ends its program while the message box is up.
                         PostThreadMessageW(thread, WM_QUIT, 5, 0);
                         EXPECT_TRUE(probe::WaitUntilGone(box));
                       });
  EXPECT_FALSE(result) << "a quit cancels the modal window";
  EXPECT_TRUE(hostBlocked) << "the host's window was usable under the modal window";
  EXPECT_TRUE(IsWindowEnabled(host));
  // The quit is there again for the host's own loop. The loop dispatches what comes before it: a
  // paint left undispatched (the host's window uncovered by the box) would come back forever.
  bool quit = false;
  MSG msg;
  for (int i = 0; i < 10000 && !quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      quit = true;
      EXPECT_EQ(msg.wParam, 5u);
    } else {
      DispatchMessageW(&msg);
    }
  }
  EXPECT_TRUE(quit);
  DestroyWindow(host);
  UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

TEST_F(WindowsTest, TypingGoesThroughTheModelsFilterAndTextChangesAreNotEchoed) {
  vcl::Form form(nullptr, "TTypingFm");
  form.SetCaption("Typing");
  auto* edit = new vcl::Edit(&form);
  edit->SetParent(&form);
  edit->SetBounds(8, 8, 120, 21);
  std::string seen;
  int changes = 0;
  // The filter drops digits and turns 'x' into 'y'.
  edit->OnKeyPress = [](vcl::Component&, char16_t& key) {
    if (key >= '0' && key <= '9') key = 0;
    if (key == 'x') key = 'y';
  };
  edit->OnChange = [&](vcl::Component&) {
    ++changes;
    seen = edit->Text();
  };
  form.Show();
  Pump();
  HWND h = Hwnd(edit);
  ASSERT_TRUE(h);
  SetFocus(h);
  for (wchar_t ch : std::wstring(L"a1x2b")) SendMessageW(h, WM_CHAR, ch, 1);
  EXPECT_EQ(win32::WindowText(h), "ayb");
  EXPECT_EQ(edit->Text(), "ayb");
  EXPECT_EQ(seen, "ayb");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(edit->SelStart(), 3);  // the caret stayed where the typing left it
  EXPECT_EQ(edit->SelLength(), 0);

  // A text written by the program changes once, and the window shows it.
  changes = 0;
  edit->SetText("Größe");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(win32::WindowText(h), "Größe");
  edit->SetSelection(1, 3);  // bytes of the model: "r" and "ö"
  DWORD s = 0, e = 0;
  SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  EXPECT_EQ(s, 1u);
  EXPECT_EQ(e, 3u);
  form.Hide();
}

TEST_F(WindowsTest, ANumericEditTypedIntoWithCharactersAndLeftKeepsItsLimits) {
  vcl::Form form(nullptr, "TNumericFm");
  form.SetCaption("Numeric");
  auto* edit = new ui::TRaloNumericEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(8, 8, 120, 21);
  edit->SetMinValue(10);
  edit->SetMaxValue(100);
  auto* other = new vcl::Button(&form);
  other->SetParent(&form);
  other->SetBounds(8, 40, 75, 25);
  form.Show();
  Pump();
  HWND h = Hwnd(edit);
  ASSERT_TRUE(h);
  SetFocus(h);
  SendMessageW(h, EM_SETSEL, 0, -1);
  for (wchar_t ch : std::wstring(L"5a")) SendMessageW(h, WM_CHAR, ch, 1);
  EXPECT_EQ(win32::WindowText(h), "5");  // too small waits, a letter never arrives
  EXPECT_EQ(edit->Value(), 10);
  SetFocus(Hwnd(other));  // a real focus change
  Pump();
  EXPECT_EQ(win32::WindowText(h), "10");
  SetFocus(h);
  SendMessageW(h, EM_SETSEL, 0, -1);
  for (wchar_t ch : std::wstring(L"150")) SendMessageW(h, WM_CHAR, ch, 1);
  EXPECT_EQ(win32::WindowText(h), "100");  // past the limit: cut at once
  EXPECT_EQ(edit->Value(), 100);
  edit->SetReadOnly(true);
  SendMessageW(h, WM_CHAR, L'7', 1);
  SendMessageW(h, WM_CHAR, 8, 1);
  EXPECT_EQ(win32::WindowText(h), "100");
  form.Hide();
}

}  // namespace
