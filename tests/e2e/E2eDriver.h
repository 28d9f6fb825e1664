// What the end-to-end tests of the tools share: the library and the simulated editor's COM server
// loaded once for the run, and the driver that runs the library on the test's thread while a
// second thread reads and drives its windows with window messages, as a user would.
#pragma once

#include "platform/win32/WinApi.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "RaloHostCom.h"
#include "WindowProbe.h"

namespace e2e {

using StarterFn = void (*)(int32_t);

inline std::wstring NextToTheProgram(const wchar_t* file) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L"\\/") + 1) + file;
}

inline std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
  return s;
}

// The COM server and the library, loaded once for the whole run; the server is registered
// around it (it writes HKLM too: Wine ignores class registrations under HKCU).
struct Modules {
  HMODULE host = nullptr;
  HMODULE starter = nullptr;
  RaloHostLoadFixtureFn LoadFixture = nullptr;
  RaloHostEditorFn Editor = nullptr;
  RaloHostCallCountFn CallCount = nullptr;
  RaloHostResetFn Reset = nullptr;
  RaloHostRegisterFn Unregister = nullptr;
  StarterFn Start = nullptr;
};
inline Modules& Loaded() {
  static Modules m;
  return m;
}

class ToolsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    Modules& m = Loaded();
    m.host = LoadLibraryW(NextToTheProgram(L"RaloHostCom.dll").c_str());
    ASSERT_TRUE(m.host) << "cannot load RaloHostCom.dll: " << GetLastError();
    auto find = [&](auto& fn, HMODULE from, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(reinterpret_cast<void*>(GetProcAddress(from, name)));
      EXPECT_TRUE(fn) << "no export " << name;
    };
    RaloHostRegisterFn reg = nullptr;
    find(reg, m.host, "DllRegisterServer");
    find(m.Unregister, m.host, "DllUnregisterServer");
    find(m.LoadFixture, m.host, "RaloHost_LoadFixture");
    find(m.Editor, m.host, "RaloHost_Editor");
    find(m.CallCount, m.host, "RaloHost_CallCount");
    find(m.Reset, m.host, "RaloHost_Reset");
    ASSERT_TRUE(reg && m.Unregister && m.LoadFixture && m.Editor && m.CallCount && m.Reset);
    ASSERT_EQ(reg(), S_OK) << "DllRegisterServer";
    m.starter = LoadLibraryW(NextToTheProgram(L"RaloZEDU2018_Starter.dll").c_str());
    ASSERT_TRUE(m.starter) << "cannot load the library: " << GetLastError();
    find(m.Start, m.starter, "Ralo_Starter");
    ASSERT_TRUE(m.Start);
  }
  void TearDown() override {
    Modules& m = Loaded();
    if (m.LoadFixture) m.LoadFixture("none");
    if (m.Unregister) {
      EXPECT_EQ(m.Unregister(), S_OK) << "DllUnregisterServer";
    }
    // Both modules stay loaded: the library keeps its COM reference for the thread's life.
  }
};

// ------------------------------------------------------------------ driving from a second thread

// A step that the driver has the test's thread run in the test's own message loop, never inside
// a handler of the library: the editor's document belongs to that thread, and a step that ran
// tells that the library's handlers have returned. The library's own pumps drop thread
// messages, so the request is posted again until it is served.
inline const UINT kRunStep = WM_APP + 77;
struct Step {
  std::function<void()> fn;
  probe::Signal done;
};
inline std::atomic<Step*> pendingStep{nullptr};

inline void Dispatch(MSG& msg) {
  if (!msg.hwnd && msg.message == kRunStep) {
    if (Step* step = pendingStep.exchange(nullptr)) {
      step->fn();
      step->done.Set();
    }
    return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

// From the driver thread: runs the step on the test's thread and waits for it.
inline void OnTestThread(DWORD thread, std::function<void()> fn) {
  Step step;
  step.fn = std::move(fn);
  pendingStep = &step;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The thread may be between pumps: the request is posted again until the step has run.
  while (!step.done.IsSet() && std::chrono::steady_clock::now() < end) {
    PostThreadMessageW(thread, kRunStep, 0, 0);
    step.done.WaitFor(std::chrono::milliseconds(30));
  }
  Step* expected = &step;
  if (!pendingStep.compare_exchange_strong(expected, nullptr))
    step.done.WaitFor(std::chrono::seconds(20));  // taken: it runs now
  ASSERT_TRUE(step.done.IsSet()) << "the test's thread did not run the step";
}

// Pumps this thread's messages for a while (the driver thread waits on its own).
inline void Pump(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  MSG msg;
  while (std::chrono::steady_clock::now() < end) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) Dispatch(msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// Calls the library on this thread, which then runs the message loop its modeless windows need,
// while `script` drives them from a second thread. Windows left open after the script are a
// failure and are closed, so that the next test starts clean; a modal window that does not end
// is closed by the driver, so a failing test ends instead of hanging.
inline void RunModeless(const std::function<void()>& call, const std::function<void(DWORD thread)>& script) {
  const DWORD self = GetCurrentThreadId();
  std::atomic<bool> scriptDone{false};
  probe::Signal settled;
  std::thread driver([&] {
    script(self);
    scriptDone = true;
    PostThreadMessageW(self, WM_NULL, 0, 0);
    probe::CloseUntilReturned(settled, self, 20000, "a window of the call did not end after the script");
  });
  call();
  MSG msg;
  while (!scriptDone) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) Dispatch(msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  Pump(100);
  std::vector<HWND> left = probe::VisibleWindows(self);
  for (HWND h : left) {
    ADD_FAILURE() << "a window was left open: " << Narrow(probe::ClassOf(h));
    PostMessageW(h, WM_CLOSE, 0, 0);
  }
  for (int i = 0; i < 100 && !probe::VisibleWindows(self).empty(); ++i) Pump(50);
  settled.Set();
  driver.join();
}

using probe::WaitFor;

inline LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &answer);
  return static_cast<LRESULT>(answer);
}

inline RECT ScreenRect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

// A click at a point of a control's client area.
inline void ClickAt(HWND h, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  Send(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Send(h, WM_LBUTTONUP, 0, at);
}

inline std::string Shot(const char* name) { return std::string(RALO_SCREENSHOT_DIR) + "/" + name + ".png"; }

inline void TakeScreenshot(HWND window, const char* name) {
  probe::LetPaint(window);
  probe::TryScreenshot(Shot(name), window);
}

inline std::wstring IniValue(const wchar_t* file, const wchar_t* section, const wchar_t* key) {
  wchar_t buf[512] = {};
  GetPrivateProfileStringW(section, key, L"<missing>", buf, 512, file);
  return buf;
}

inline bool Exists(const wchar_t* file) { return GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES; }

}  // namespace e2e
