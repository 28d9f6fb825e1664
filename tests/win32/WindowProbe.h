// What the Windows tests use to watch and drive windows from a second thread, as a user would:
// finding a thread's windows, reading their text, posting keys and clicks, screenshots of the X
// display. Header-only: the platform tests and the end-to-end tests share it.
#pragma once

#include "platform/win32/WinApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace probe {

// Waits until the condition holds; false when it did not within the deadline. What the tests
// wait for lives in another thread's windows, in files or in another process, none of which
// tells when it changes, so the condition is looked at again every 20 ms until the deadline.
inline bool WaitFor(const std::function<bool()>& condition, int deadlineMs = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// A one-way flag another thread waits on: set once, seen at once by the waiter.
class Signal {
 public:
  void Set() {
    std::lock_guard<std::mutex> lock(m_);
    set_ = true;
    changed_.notify_all();
  }
  bool IsSet() {
    std::lock_guard<std::mutex> lock(m_);
    return set_;
  }
  // Waits until the flag is set or the time is up; true when it is set.
  bool WaitFor(std::chrono::milliseconds ms) {
    std::unique_lock<std::mutex> lock(m_);
    return changed_.wait_for(lock, ms, [this] { return set_; });
  }

 private:
  std::mutex m_;
  std::condition_variable changed_;
  bool set_ = false;
};

inline std::wstring ClassOf(HWND h) {
  wchar_t buf[256] = {};
  GetClassNameW(h, buf, 256);
  return buf;
}

// The text of a window of another thread; the owner thread answers while it runs its loop.
inline std::wstring TextOf(HWND h) {
  wchar_t buf[2048] = {};
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 5000, &got))
    return L"<no answer>";
  return std::wstring(buf, got);
}

// The visible top-level windows of a thread.
inline std::vector<HWND> VisibleWindows(DWORD thread) {
  std::vector<HWND> out;
  EnumThreadWindows(
      thread,
      [](HWND h, LPARAM lp) -> BOOL {
        if (IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

// A visible top-level window of the thread with the class (and caption, unless null).
inline HWND FindVisible(DWORD thread, const wchar_t* cls, const wchar_t* caption) {
  for (HWND h : VisibleWindows(thread))
    if (ClassOf(h) == cls && (!caption || TextOf(h) == caption)) return h;
  return nullptr;
}

// Waits until such a window is on screen; null when none came within the deadline.
inline HWND WaitForWindow(DWORD thread, const wchar_t* cls, const wchar_t* caption, int deadlineMs = 20000) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindVisible(thread, cls, caption)) != nullptr; }, deadlineMs);
  return found;
}

// Waits until the window is gone or hidden.
inline bool WaitUntilGone(HWND h, int deadlineMs = 20000) {
  return WaitFor([&] { return !IsWindow(h) || !IsWindowVisible(h); }, deadlineMs);
}

inline std::vector<HWND> Children(HWND parent, const wchar_t* cls) {
  struct Search {
    const wchar_t* cls;
    std::vector<HWND> found;
  } s{cls, {}};
  EnumChildWindows(
      parent,
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (!s->cls || _wcsicmp(ClassOf(h).c_str(), s->cls) == 0) s->found.push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

inline HWND ChildWithText(HWND parent, const wchar_t* cls, const std::wstring& text) {
  for (HWND h : Children(parent, cls))
    if (TextOf(h) == text) return h;
  return nullptr;
}

// The window that has the keyboard focus in a thread.
inline HWND FocusOf(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// Waits until the thread's focus is inside the window (a form focuses its control when shown).
inline HWND WaitForFocusIn(DWORD thread, HWND top, int deadlineMs = 10000) {
  HWND f = nullptr;
  return WaitFor([&] { return (f = FocusOf(thread)) && (f == top || IsChild(top, f)); }, deadlineMs) ? f : nullptr;
}

inline SIZE ClientSize(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// A typed character, as the thread's message loop delivers it after TranslateMessage.
inline void PostChar(HWND h, wchar_t ch) { PostMessageW(h, WM_CHAR, ch, 1); }

// A click on a button: posted, as the click may open a modal window of its own.
inline void PostClick(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// Returns once the window's thread has handled everything sent before (or the deadline passed):
// a key posted to a menu before it has been read, then this, and the key has been seen.
inline bool Settle(HWND h, int deadlineMs = 5000) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(deadlineMs), &ignored) != 0;
}

// The save dialog's file name box once the dialog has made it (it fills itself after it shows).
inline HWND WaitForFileNameBox(HWND dlg, int deadlineMs = 10000) {
  HWND name = nullptr;
  auto shown = [&] {
    name = GetDlgItem(dlg, 0x047c);
    if (!name) name = GetDlgItem(dlg, 0x0480);
    return name && IsWindowVisible(name);
  };
  // A dialog that went away ends the wait too.
  if (!WaitFor([&] { return shown() || !IsWindow(dlg); }, deadlineMs) || !shown()) return nullptr;
  Settle(dlg);
  return name;
}

// Whether the window or one of its children still has something to paint.
inline bool NeedsPaint(HWND h) {
  if (GetUpdateRect(h, nullptr, FALSE)) return true;
  bool any = false;
  EnumChildWindows(
      h,
      [](HWND child, LPARAM lp) -> BOOL {
        if (!GetUpdateRect(child, nullptr, FALSE)) return TRUE;
        *reinterpret_cast<bool*>(lp) = true;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&any));
  return any;
}

// Paints the window and its children now and waits until none of them has anything left to paint
// and the owner thread has answered after that (or the deadline passed): then the screen shows
// them. Works from the owner thread too, where the redraw paints at once.
inline bool LetPaint(HWND h, int deadlineMs = 5000) {
  Settle(h, deadlineMs);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
  return WaitFor([&] { return !NeedsPaint(h); }, deadlineMs) && Settle(h, deadlineMs);
}

// Saves the whole X screen (ImageMagick's import, a program of the host system) as a PNG, and a
// second picture "<name>-window.png" cropped to the window; returns true when both were written.
// Wine does not wait for host programs, so a shell runs them in turn and leaves a marker file
// that is polled for.
inline bool Screenshot(const std::string& unixPath, HWND cropTo) {
  auto dos = [](const std::string& unix) {
    std::wstring w = L"Z:" + std::wstring(unix.begin(), unix.end());
    for (wchar_t& c : w)
      if (c == L'/') c = L'\\';
    return w;
  };
  std::string base = unixPath.substr(0, unixPath.size() - 4);
  std::string window = base + "-window.png", marker = base + ".done";
  for (const std::string& f : {unixPath, window, marker}) DeleteFileW(dos(f).c_str());
  RECT r{};
  GetWindowRect(cropTo, &r);
  std::string crop = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                     std::to_string(r.left) + "+" + std::to_string(r.top);
  std::string script = "import -window root " + unixPath + " && import -window root -crop " + crop + " +repage " +
                       window + "; touch " + marker;
  std::string cmd = "/bin/sh -c \"" + script + "\"";
  std::wstring wcmd(cmd.begin(), cmd.end());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, wcmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (!WaitFor([&] { return GetFileAttributesW(dos(marker).c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000))
    return false;
  DeleteFileW(dos(marker).c_str());
  return GetFileAttributesW(dos(unixPath).c_str()) != INVALID_FILE_ATTRIBUTES &&
         GetFileAttributesW(dos(window).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A screenshot is a record for people, not a check: a failure to take one is told and fails nothing.
inline void TryScreenshot(const std::string& unixPath, HWND cropTo) {
  if (!Screenshot(unixPath, cropTo)) fprintf(stderr, "note: no screenshot %s\n", unixPath.c_str());
}

// From a driver thread, once its script is done: waits until the call on `thread` has returned
// (`returned` is set). Past the deadline the failure is told once and the thread's windows are
// closed until the call returns, so a failing test ends instead of hanging.
inline void CloseUntilReturned(Signal& returned, DWORD thread, int deadlineMs, const char* failure) {
  if (returned.WaitFor(std::chrono::milliseconds(deadlineMs))) return;
  ADD_FAILURE() << failure;
  do {
    for (HWND h : VisibleWindows(thread)) PostMessageW(h, WM_CLOSE, 0, 0);
  } while (!returned.WaitFor(std::chrono::milliseconds(50)));
}

// Runs `call` on this thread while `script` drives its windows from a second thread. Once the
// script is done the call must end; if it does not, its windows are closed until it does.
inline void RunWithDriver(const std::function<void()>& call, const std::function<void(DWORD thread)>& script,
                          int returnDeadlineMs = 20000) {
  DWORD self = GetCurrentThreadId();
  Signal returned;
  std::thread driver([&] {
    script(self);
    CloseUntilReturned(returned, self, returnDeadlineMs, "the call did not return after its windows were handled");
  });
  call();
  returned.Set();
  driver.join();
}

}  // namespace probe
