// The fault matrix at the real boundary: the built library drives the simulated editor's COM
// server under Wine, with the first, a middle and the last automation call of each tool failing.
// The scenarios are the headless matrix's (ToolScenarios.h). A second thread acts as the user:
// it makes the scenario's selections and clicks its buttons where their steps say they are on
// screen, answers a window with no step left with its OK button, stops following the scenario
// once the failure happened, and closes every window that is left. Each run must return, leave
// no window shown, and leave the document as it was before the failing call.
#include "platform/win32/WinApi.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "Document.h"
#include "RaloHostCom.h"
#include "ToolScenarios.h"
#include "WindowProbe.h"
#include "entry/ToolRegistry.h"
#include "Fixtures.h"

namespace {

using StarterFn = void (*)(int32_t);

std::wstring NextToTheProgram(const wchar_t* file) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L"\\/") + 1) + file;
}

struct Modules {
  RaloHostEditorFn Editor = nullptr;
  RaloHostLoadFixtureFn LoadFixture = nullptr;
  RaloHostResetFn Reset = nullptr;
  RaloHostSetFailAtCallFn SetFailAtCall = nullptr;
  RaloHostCallsMadeFn CallsMade = nullptr;
  RaloHostRecordDumpsFn RecordDumps = nullptr;
  RaloHostDumpFn Dump = nullptr;
  RaloHostRegisterFn Unregister = nullptr;
  StarterFn Start = nullptr;
};
Modules& Loaded() {
  static Modules m;
  return m;
}

class FaultEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    Modules& m = Loaded();
    HMODULE host = LoadLibraryW(NextToTheProgram(L"RaloHostCom.dll").c_str());
    ASSERT_TRUE(host) << "cannot load RaloHostCom.dll: " << GetLastError();
    auto find = [&](auto& fn, HMODULE from, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(GetProcAddress(from, name)));
      EXPECT_TRUE(fn) << "no export " << name;
    };
    RaloHostRegisterFn reg = nullptr;
    find(reg, host, "DllRegisterServer");
    find(m.Unregister, host, "DllUnregisterServer");
    find(m.Editor, host, "RaloHost_Editor");
    find(m.LoadFixture, host, "RaloHost_LoadFixture");
    find(m.Reset, host, "RaloHost_Reset");
    find(m.SetFailAtCall, host, "RaloHost_SetFailAtCall");
    find(m.CallsMade, host, "RaloHost_CallsMade");
    find(m.RecordDumps, host, "RaloHost_RecordDumps");
    find(m.Dump, host, "RaloHost_Dump");
    ASSERT_TRUE(reg && reg() == S_OK) << "DllRegisterServer";
    HMODULE starter = LoadLibraryW(NextToTheProgram(L"RaloZEDU2018_Starter.dll").c_str());
    ASSERT_TRUE(starter) << "cannot load the library: " << GetLastError();
    find(m.Start, starter, "Ralo_Starter");
  }
  void TearDown() override {
    Modules& m = Loaded();
    if (m.LoadFixture) m.LoadFixture("none");
    if (m.Unregister) {
      EXPECT_EQ(m.Unregister(), S_OK);
    }
  }
};

host::Editor& ServerEditor() { return *static_cast<host::Editor*>(Loaded().Editor()); }

// The user selects top-level items of the first layer, in the order given.
void SelectItems(const std::vector<size_t>& items) {
  host::Document& d = *ServerEditor().document;
  d.selection.clear();
  for (size_t i : items)
    if (i < d.layers[0].items.size()) d.selection.push_back(d.layers[0].items[i]);
}

std::string Dump(int index) {
  const int n = Loaded().Dump(index, nullptr, 0);
  if (n < 0) return "<no dump " + std::to_string(index) + ">";
  std::string s(static_cast<size_t>(n) + 1, '\0');
  Loaded().Dump(index, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

// Removes a folder and everything in it.
void RemoveTree(const std::wstring& dir) {
  const DWORD attributes = GetFileAttributesW(dir.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(dir.c_str());
    return;
  }
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
}

const wchar_t* const kCrashLog = L"c:\\Ralo\\log.txt";

std::string ReadAll(const wchar_t* file) {
  HANDLE f = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string out(65536, '\0');
  DWORD got = 0;
  ReadFile(f, out.data(), static_cast<DWORD>(out.size()), &got, nullptr);
  CloseHandle(f);
  out.resize(got);
  return out;
}

bool IsProgressWindow(HWND h) {
  const std::wstring cls = probe::ClassOf(h);
  return cls == L"TCollectorFm" || cls == L"TCostProgressFm" || cls == L"TReplaceProgressFm";
}

// The window the user can act on: shown, enabled (a modal window disables the others), and not
// a progress window, which closes itself.
HWND ActiveWindow(DWORD thread) {
  for (HWND h : probe::VisibleWindows(thread))
    if (IsWindowEnabled(h) && !IsProgressWindow(h)) return h;
  return nullptr;
}

// A thread message that tells the driver the test's thread is back in its own loop.
const UINT kSync = WM_APP + 78;

// The button a step's on-screen place names in the window, or null: a push button by its
// caption, "speed:CAPTION" a speed button by its caption, "speed@X,Y" the speed button at that
// place in its parent. Only a control the user can see is found.
HWND FindButton(HWND w, const std::string& place, bool& speed) {
  const std::wstring spec(place.begin(), place.end());
  speed = spec.rfind(L"speed", 0) == 0;
  HWND found = nullptr;
  if (!speed) {
    found = probe::ChildWithText(w, L"Button", spec);
  } else if (spec.rfind(L"speed:", 0) == 0) {
    found = probe::ChildWithText(w, L"TSpeedButton", spec.substr(6));
  } else {
    const size_t comma = spec.find(L',');
    const int x = _wtoi(spec.substr(6, comma - 6).c_str()), y = _wtoi(spec.substr(comma + 1).c_str());
    for (HWND h : probe::Children(w, L"TSpeedButton")) {
      POINT p{0, 0};
      MapWindowPoints(h, GetParent(h), &p, 1);
      if (p.x == x && p.y == y && IsWindowVisible(h)) found = h;
    }
  }
  return found && IsWindowVisible(found) ? found : nullptr;
}

// A thread message that asks the test's thread to make the pending selection.
const UINT kSelect = WM_APP + 79;

struct Outcome {
  bool returned = false;
  std::vector<std::wstring> seen;  // the classes of the windows the user acted on
  std::vector<std::string> problems;
  int calls = 0;
};

// One call of the export with call `failAt` failing (0: none), driven as described above.
// answerOk: a window with no step of its own left is answered with its OK button, as the
// headless user answers it; otherwise it is closed.
Outcome RunTool(const sweep::Scenario& sc, int failAt, bool record, const std::function<void()>& prepare = {},
                bool answerOk = true) {
  Modules& m = Loaded();
  RemoveTree(L"c:\\Ralo\\ini\\AI");
  if (prepare) prepare();
  DeleteFileW(kCrashLog);
  m.Reset();
  ServerEditor().document = sc.document();
  std::deque<sweep::Step> steps(sc.steps.begin(), sc.steps.end());
  // The selection the scenario starts from is made before the tool starts.
  while (!steps.empty() && steps.front().kind == sweep::Step::Kind::Select) {
    SelectItems(steps.front().items);
    steps.pop_front();
  }
  m.SetFailAtCall(failAt);
  m.RecordDumps(record ? 1 : 0);

  Outcome out;
  const DWORD self = GetCurrentThreadId();
  std::atomic<bool> returned{false}, done{false};
  std::atomic<int> syncAsked{0}, syncSeen{0}, selectAsked{0}, selectSeen{0};
  std::vector<size_t> pendingSelection;
  std::thread user([&] {
    auto failed = [&] { return failAt > 0 && m.CallsMade() >= failAt; };
    // The scenario's next selection, made on the test's thread once the export has returned
    // (the document is the server's, used on that thread); while a modal window of the export
    // runs, that thread waits for input and the selection is made from here.
    auto select = [&](const std::vector<size_t>& items) {
      if (!returned) {
        SelectItems(items);
        return;
      }
      pendingSelection = items;
      const int want = ++selectAsked;
      PostThreadMessageW(self, kSelect, static_cast<WPARAM>(want), 0);
      probe::WaitFor([&] { return selectSeen >= want; }, 20000);
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      HWND w = ActiveWindow(self);
      if (!w) {
        if (returned && probe::VisibleWindows(self).empty()) break;
        Sleep(20);
        continue;
      }
      if (std::find(out.seen.begin(), out.seen.end(), probe::ClassOf(w)) == out.seen.end())
        out.seen.push_back(probe::ClassOf(w));
      HWND button = nullptr;
      bool speed = false;
      // The steps the window takes: selections, the presses found on screen; typing and the
      // presses that have no place on screen are the headless sweep's.
      while (!steps.empty() && !failed()) {
        const sweep::Step& step = steps.front();
        if (step.kind == sweep::Step::Kind::Select) {
          select(step.items);
        } else if (step.kind == sweep::Step::Kind::Press && !step.onScreen.empty()) {
          button = FindButton(w, step.onScreen, speed);
          if (button) steps.pop_front();
          break;
        }
        steps.pop_front();
      }
      // A window with no step of its own left is answered as the headless user answers it: OK.
      if (!button && answerOk && !failed() && steps.empty()) button = probe::ChildWithText(w, L"Button", L"OK");
      if (button) {
        if (speed) {
          // A speed button takes the mouse, not BM_CLICK.
          PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
          PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        } else {
          probe::PostClick(button);
        }
      } else {
        PostMessageW(w, WM_CLOSE, 0, 0);
      }
      // The click or the close has been handled: after the export returned, once the test's
      // thread has come back to its own loop; while a modal window runs, once that window went
      // or another came up over it.
      if (returned) {
        const int want = ++syncAsked;
        const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A modal window that the click opened (a message box) comes first: it is answered in
        // the next round, and the click's handler returns after it.
        while (syncSeen < want && std::chrono::steady_clock::now() < wait && ActiveWindow(self) == w) {
          PostThreadMessageW(self, kSync, static_cast<WPARAM>(want), 0);
          Sleep(30);
        }
      } else {
        const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < wait && ActiveWindow(self) == w && IsWindowVisible(w)) Sleep(10);
      }
    }
    done = true;
    PostThreadMessageW(self, WM_NULL, 0, 0);
  });
  m.Start(sc.functionId);
  returned = true;
  out.returned = true;
  MSG msg;
  while (!done) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!msg.hwnd && msg.message == kSync) {
        syncSeen = std::max(syncSeen.load(), static_cast<int>(msg.wParam));
        continue;
      }
      if (!msg.hwnd && msg.message == kSelect) {
        SelectItems(pendingSelection);
        selectSeen = static_cast<int>(msg.wParam);
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  user.join();
  for (HWND h : probe::VisibleWindows(self)) {
    out.problems.push_back("a window was left shown");
    PostMessageW(h, WM_CLOSE, 0, 0);
  }
  // A failure caught by a window procedure or the export is written to the crash log; an injected
  // automation failure that ends a collection is logged as such and is no fault.
  std::istringstream lines(ReadAll(kCrashLog));
  for (std::string line; std::getline(lines, line);)
    if (line.find("  Automation failure") == std::string::npos) out.problems.push_back("crash log: " + line);
  out.calls = m.CallsMade();
  return out;
}

TEST(FaultMatrixE2e, TheFirstAMiddleAndTheLastCallOfEveryToolFailThroughCom) {
  ASSERT_TRUE(Loaded().Start) << "the library or the COM server did not load";
  CreateDirectoryW(L"c:\\Ralo", nullptr);
  std::printf("%-6s %6s  %s\n", "tool", "N", "failing calls survived");
  for (const entry::ToolEntry& tool : entry::Tools()) {
    const sweep::Scenario* sc = sweep::FindScenario(tool.FunctionId);
    if (!sc) {
      ADD_FAILURE() << "tool " << tool.FunctionId << " has no scenario in the sweeps' table (ToolScenarios.cpp)";
      continue;
    }
    SCOPED_TRACE("tool " + std::to_string(tool.FunctionId));
    const Outcome clean = RunTool(*sc, 0, true);
    for (const auto& p : clean.problems) ADD_FAILURE() << "clean run: " << p;
    const int n = clean.calls;
    const std::string cleanFinal = Dump(-1);
    std::vector<int> ks;
    for (int k : {1, (n + 1) / 2, n})
      if (k >= 1 && k <= n && (ks.empty() || ks.back() != k)) ks.push_back(k);
    std::map<int, std::string> before;
    for (int k : ks) before[k] = Dump(k - 1);
    std::string survived;
    for (int k : ks) {
      const Outcome run = RunTool(*sc, k, false);
      std::vector<std::string> problems = run.problems;
      if (run.calls < k) problems.push_back("the failing call was never made");
      const std::string now = Dump(-1);
      if (now != before[k] && !(sc->softCollection && now == cleanFinal)) problems.push_back("the document differs from the one before the failing call:\n" + now);
      for (const auto& p : problems) ADD_FAILURE() << "call " << k << " of " << n << " failing: " << p;
      if (problems.empty()) survived += " " + std::to_string(k);
    }
    std::printf("%-6d %6d %s\n", tool.FunctionId, n, survived.c_str());
  }
  std::fflush(stdout);
  RemoveTree(L"c:\\Ralo\\ini\\AI");
}


// The settings file of a tool locked by another handle (a sharing violation), read-only, a
// folder, or its folder not creatable: the tool opens with the design values, its OK tries to save,
// logs each setting it cannot write, and the file is as it was.
TEST(HostileSettingsE2e, ASettingsFileThatCannotBeUsedLeavesTheToolWorkingAndTheFileAsItWas) {
  ASSERT_TRUE(Loaded().Start) << "the library or the COM server did not load";
  const wchar_t* const dir = L"c:\\Ralo\\ini\\AI\\Length";
  const wchar_t* const file = L"c:\\Ralo\\ini\\AI\\Length\\Config.ini";
  const std::string old = "[eLength]\r\nelUnits=2\r\nelCost=7\r\n";
  auto writeOld = [&] {
    CreateDirectoryW(L"c:\\Ralo\\ini", nullptr);
    CreateDirectoryW(L"c:\\Ralo\\ini\\AI", nullptr);
    CreateDirectoryW(dir, nullptr);
    HANDLE f = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, old.data(), static_cast<DWORD>(old.size()), &written, nullptr);
    CloseHandle(f);
  };
  HANDLE lock = INVALID_HANDLE_VALUE;
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"locked by another handle",
       [&] {
         writeOld();
         lock = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         ASSERT_NE(lock, INVALID_HANDLE_VALUE);
       },
       [&] {
         CloseHandle(lock);
         EXPECT_EQ(ReadAll(file), old);
       }},
      {"read-only",
       [&] {
         writeOld();
         SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY);
       },
       [&] {
         EXPECT_TRUE(GetFileAttributesW(file) & FILE_ATTRIBUTE_READONLY);
         EXPECT_EQ(ReadAll(file), old);
       }},
      {"a folder",
       [&] {
         CreateDirectoryW(L"c:\\Ralo\\ini\\AI", nullptr);
         CreateDirectoryW(dir, nullptr);
         CreateDirectoryW(file, nullptr);
       },
       [&] { EXPECT_TRUE(GetFileAttributesW(file) & FILE_ATTRIBUTE_DIRECTORY); }},
      {"its folder not creatable",
       [&] {
         CreateDirectoryW(L"c:\\Ralo\\ini", nullptr);
         HANDLE f = CreateFileW(L"c:\\Ralo\\ini\\AI", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
         CloseHandle(f);
       },
       [&] { EXPECT_FALSE(GetFileAttributesW(L"c:\\Ralo\\ini\\AI") & FILE_ATTRIBUTE_DIRECTORY); }},
  };
  std::printf("%-28s %s\n", "settings file", "outcome");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const sweep::Scenario ok{2, "mixed selection; OK", host::fixtures::MixedSelection, {sweep::Press("OKButton", "OK")}};
    const Outcome run = RunTool(ok, 0, false, c.prepare);
    size_t notWritten = 0;
    for (const auto& p : run.problems) {
      if (p.rfind("crash log:", 0) == 0 && p.find("A setting could not be written: [eLength]") != std::string::npos)
        ++notWritten;
      else
        ADD_FAILURE() << p;
    }
    EXPECT_GT(notWritten, 0u) << "OK saved nothing, or said nothing of it";
    EXPECT_NE(std::find(run.seen.begin(), run.seen.end(), L"TeLengthFm"), run.seen.end()) << "the Length window";
    c.check();
    std::printf("%-28s %s\n", c.what,
                ::testing::Test::HasFailure() ? "FAILED" : "window shown, OK pressed, settings not written and logged, file as it was");
  }
  RemoveTree(L"c:\\Ralo\\ini\\AI");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new FaultEnvironment);
  return RUN_ALL_TESTS();
}
