// The built library as the host uses it: loaded with LoadLibraryW, its one export called on this
// thread while a second thread looks at the windows and answers them as a user would.
#include "platform/win32/WinApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "WindowProbe.h"
#include "ui/LanguageTables.h"

namespace {

using StarterFn = void (*)(int32_t);

const wchar_t* const kInstalledCopy = L"c:\\Ralo\\RaloROZU_Starter.dll";
const wchar_t* const kLanguageFile = L"c:\\Ralo\\ini\\LangAI.ini";
const wchar_t* const kHintFile = L"c:\\Ralo\\ini\\HintAI.ini";
const wchar_t* const kHelpAddress = L"https://help.example.com/ralo/starter";

std::wstring BuiltDll() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L'\\') + 1) + L"RaloZEDU2018_Starter.dll";
}

std::wstring Key(const char* componentName) {
  std::string k = ui::NameKey(componentName);
  return std::wstring(k.begin(), k.end());
}

// A language file as translators write it: in the ANSI code page.
void WriteLanguageFile(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  HANDLE f = CreateFileW(kLanguageFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

class StarterDll : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryW(L"c:\\Ralo", nullptr);
    CreateDirectoryW(L"c:\\Ralo\\ini", nullptr);
    for (const wchar_t* f : {kInstalledCopy, kLanguageFile, kHintFile}) DeleteFileW(f);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    for (const wchar_t* f : {kInstalledCopy, kLanguageFile, kHintFile}) DeleteFileW(f);
  }
  // Loads the library (its language tables are read now) and finds the export.
  StarterFn Load() {
    module_ = LoadLibraryW(BuiltDll().c_str());
    EXPECT_TRUE(module_) << "LoadLibraryW failed: " << GetLastError();
    if (!module_) return nullptr;
    auto fn = reinterpret_cast<StarterFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Ralo_Starter")));
    EXPECT_TRUE(fn) << "no export named Ralo_Starter";
    return fn;
  }

  // The about window of this thread, once it is on screen with its caption.
  static HWND WaitForAbout(DWORD thread, const wchar_t* caption = L"Ralo") {
    HWND about = probe::WaitForWindow(thread, L"TConfFm", caption);
    EXPECT_TRUE(about) << "no about window";
    return about;
  }
  // The label with the product line and the version.
  static std::wstring VersionLine(HWND about) {
    for (HWND h : probe::Children(about, L"Static")) {
      std::wstring t = probe::TextOf(h);
      if (t.find(L"version: ") != std::wstring::npos) return t;
    }
    return L"<no label with the version>";
  }
  static bool EndsWith(const std::wstring& s, const std::wstring& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }
  // Escape, typed into whatever has the focus in the window.
  static void PressKey(DWORD thread, HWND top, wchar_t key) {
    HWND focus = probe::WaitForFocusIn(thread, top);
    EXPECT_TRUE(focus) << "nothing focused";
    probe::PostChar(focus ? focus : top, key);
  }

  HMODULE module_ = nullptr;
};

TEST_F(StarterDll, ExportsRaloStarterByName) {
  StarterFn fn = Load();
  ASSERT_TRUE(fn);
  EXPECT_FALSE(GetProcAddress(module_, "_Ralo_Starter@4"));
  EXPECT_FALSE(GetProcAddress(module_, "DllMain"));
}

TEST_F(StarterDll, IdentifiersWithoutAWindowReturnAtOnce) {
  StarterFn fn = Load();
  ASSERT_TRUE(fn);
  for (int32_t id : {0, 1, 5, 40, 54}) {
    SCOPED_TRACE("function " + std::to_string(id));
    // "No window" is watched for as long as the call runs, which is the only time a window of
    // the call can come up on its own: a modal one would hold the call, a shown one is there when
    // it returns. So the watch ends on the call's return (or a deadline, should it never return)
    // rather than after a fixed time; what the call left in the queue is then let through here.
    probe::Signal returned;
    probe::RunWithDriver([&] {
                           fn(id);
                           returned.Set();
                         },
                         [&](DWORD thread) {
                           // Any window that shows up is a failure; it is closed so the call ends.
                           const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                           while (!returned.WaitFor(std::chrono::milliseconds(20)) &&
                                  std::chrono::steady_clock::now() < end) {
                             for (HWND h : probe::VisibleWindows(thread)) {
                               std::wstring cls = probe::ClassOf(h);
                               ADD_FAILURE() << "a window appeared: " << std::string(cls.begin(), cls.end());
                               PostMessageW(h, WM_CLOSE, 0, 0);
                             }
                           }
                         });
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    EXPECT_TRUE(probe::VisibleWindows(GetCurrentThreadId()).empty());
  }
}

enum class CloseBy { Escape, OkButton, SystemClose, CloseMessage };

TEST_F(StarterDll, AboutWindowShowsTheMissingModulesVersionAndClosesEveryWay) {
  StarterFn fn = Load();
  ASSERT_TRUE(fn);
  struct Case {
    int32_t id;
    CloseBy how;
  };
  const Case cases[] = {{50, CloseBy::Escape},
                        {51, CloseBy::OkButton},
                        {52, CloseBy::SystemClose},
                        {53, CloseBy::CloseMessage}};
  for (const Case& c : cases) {
    SCOPED_TRACE("function " + std::to_string(c.id));
    HWND seen = nullptr;
    probe::RunWithDriver([&] { fn(c.id); },
                         [&](DWORD thread) {
                           HWND about = WaitForAbout(thread);
                           if (!about) return;
                           seen = about;
                           // "c:\Ralo\RaloROZU_Starter.dll" is missing: no version to show.
                           EXPECT_TRUE(EndsWith(VersionLine(about), L"version: -1.-1.-1.-1"));
                           switch (c.how) {
                             case CloseBy::Escape:
                               PressKey(thread, about, 27);
                               break;
                             case CloseBy::OkButton:
                               if (HWND ok = probe::ChildWithText(about, L"Button", L"OK"))
                                 probe::PostClick(ok);
                               else
                                 ADD_FAILURE() << "no OK button";
                               break;
                             case CloseBy::SystemClose:
                               PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
                               break;
                             case CloseBy::CloseMessage:
                               PostMessageW(about, WM_CLOSE, 0, 0);
                               break;
                           }
                           EXPECT_TRUE(probe::WaitUntilGone(about));
                         });
    EXPECT_TRUE(seen);
    EXPECT_FALSE(IsWindow(seen)) << "the window outlived the call";
  }
}

TEST_F(StarterDll, AboutWindowShowsTheInstalledModulesVersion) {
  ASSERT_TRUE(CopyFileW(BuiltDll().c_str(), kInstalledCopy, FALSE));
  StarterFn fn = Load();
  ASSERT_TRUE(fn);
  probe::RunWithDriver([&] { fn(50); },
                       [&](DWORD thread) {
                         HWND about = WaitForAbout(thread);
                         if (!about) return;
                         std::wstring line = VersionLine(about);
                         EXPECT_TRUE(EndsWith(line, L"version: 1.0.0.1")) << std::string(line.begin(), line.end());
                         EXPECT_EQ(probe::ClientSize(about).cx, 411);
                         // The library's own manifest gives its windows the version 6 controls,
                         // whatever the host program's manifest says (this one has none).
                         HWND ok = probe::ChildWithText(about, L"Button", L"OK");
                         SIZE ideal{};
                         DWORD_PTR answer = 0;
                         SendMessageTimeoutW(ok, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal),
                                             SMTO_ABORTIFHUNG, 5000, &answer);
                         EXPECT_TRUE(answer) << "not a version 6 button";
                         probe::LetPaint(about);
                         probe::TryScreenshot(std::string(RALO_SCREENSHOT_DIR) + "/about.png", about);
                         if (ok) probe::PostClick(ok);
                         EXPECT_TRUE(probe::WaitUntilGone(about));
                       });
}

TEST_F(StarterDll, HelpShowsTheMessageBoxThatEscapeAndEnterClose) {
  StarterFn fn = Load();
  ASSERT_TRUE(fn);
  probe::RunWithDriver([&] { fn(50); },
                       [&](DWORD thread) {
                         HWND about = WaitForAbout(thread);
                         if (!about) return;
                         for (wchar_t key : {L'\x1b', L'\r'}) {
                           SCOPED_TRACE(key == 27 ? "Escape" : "Enter");
                           HWND help = probe::ChildWithText(about, L"Button", L"Help");
                           if (!help) return ADD_FAILURE() << "no Help button";
                           probe::PostClick(help);
                           HWND box = probe::WaitForWindow(thread, L"TDialogFm", L"Ralo");
                           if (!box) return ADD_FAILURE() << "no message box";
                           EXPECT_TRUE(probe::ChildWithText(box, L"Static", kHelpAddress));
                           EXPECT_TRUE(probe::ChildWithText(box, L"Button", L"OK"));
                           EXPECT_FALSE(IsWindowEnabled(about)) << "the about window is blocked meanwhile";
                           PressKey(thread, box, key);
                           EXPECT_TRUE(probe::WaitUntilGone(box));
                           // Back in the about window, which still runs.
                           EXPECT_TRUE(IsWindowVisible(about));
                           EXPECT_TRUE(probe::WaitForFocusIn(thread, about));
                         }
                         PressKey(thread, about, 27);
                         EXPECT_TRUE(probe::WaitUntilGone(about));
                       });
}

TEST_F(StarterDll, LanguageFileTranslatesWindowsWhenMadeAndTablesWhenLoaded) {
  WriteLanguageFile(L"[TConfFm]\r\n-1=Ralo \u00dcber\r\n" + Key("HelpButton") +
                    L"=Hilfe\r\n"
                    L"[ButtonCapAItions]\r\n002=Gut\r\n");
  StarterFn fn = Load();
  ASSERT_TRUE(fn);
  struct Round {
    const wchar_t* caption;     // from the file as it is when the window is made
    const wchar_t* boxButton;   // from the tables as they were read at load time
  };
  const Round rounds[] = {{L"Ralo \u00dcber", L"Gut"}, {L"Ralo Neu", L"Gut"}};
  for (const Round& r : rounds) {
    probe::RunWithDriver([&] { fn(51); },
                         [&](DWORD thread) {
                           HWND about = WaitForAbout(thread, r.caption);
                           if (!about) return;
                           HWND help = probe::ChildWithText(about, L"Button", L"Hilfe");
                           if (!help) return ADD_FAILURE() << "the Help button is not translated";
                           probe::PostClick(help);
                           HWND box = probe::WaitForWindow(thread, L"TDialogFm", nullptr);
                           if (!box) return ADD_FAILURE() << "no message box";
                           EXPECT_TRUE(probe::ChildWithText(box, L"Button", r.boxButton));
                           PressKey(thread, box, 13);
                           EXPECT_TRUE(probe::WaitUntilGone(box));
                           PressKey(thread, about, 27);
                           EXPECT_TRUE(probe::WaitUntilGone(about));
                         });
    // The next window reads the file anew; the tables stay as they were loaded.
    WriteLanguageFile(L"[TConfFm]\r\n-1=Ralo Neu\r\n" + Key("HelpButton") +
                      L"=Hilfe\r\n"
                      L"[ButtonCapAItions]\r\n002=Anders\r\n");
  }
}

}  // namespace
