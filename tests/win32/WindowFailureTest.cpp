// Windows that fail on real Win32 windows: a window the system refuses to create leaves nothing of
// its tool behind and the tool starts again; a paint that throws still ends the paint.
#include <chrono>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Win32TestSupport.h"
#include "WindowProbe.h"
#include "base/CrashLog.h"
#include "entry/ToolRegistry.h"
#include "peers/win32/Peers.h"
#include "tools/edit/AlignForm.h"
#include "ui/vcl/EventLoop.h"
#include "ui/vcl/Form.h"

namespace {

// Every top-level window of the thread, shown or not.
std::set<HWND> ThreadWindows() {
  std::set<HWND> out;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM lp) -> BOOL {
        reinterpret_cast<std::set<HWND>*>(lp)->insert(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

std::string Classes(const std::set<HWND>& windows) {
  std::string out;
  for (HWND h : windows) {
    std::wstring c = probe::ClassOf(h);
    out += std::string(c.begin(), c.end()) + " ";
  }
  return out;
}

class WindowFailureTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    Owns(tools::AlignConfigPath);
    before_ = ThreadWindows();
  }
  void TearDown() override {
    for (vcl::Form* f : std::vector<vcl::Form*>(vcl::AllForms())) delete f;
    tools::AlignOpen = false;
    Win32Test::TearDown();
  }
  // The crash log's lines written since the test began.
  std::vector<std::string> NewLogLines() {
    const std::string log = ReadBytes(base::CrashLogPath);
    std::vector<std::string> lines;
    for (size_t at = logSize_; at < log.size();) {
      size_t end = log.find("\r\n", at);
      if (end == std::string::npos) end = log.size();
      lines.push_back(log.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  void MarkLog() { logSize_ = ReadBytes(base::CrashLogPath).size(); }
  // The windows of the thread that the test's platform left behind.
  std::set<HWND> LeftBehind() {
    std::set<HWND> now = ThreadWindows(), out;
    for (HWND h : now)
      if (!before_.count(h)) out.insert(h);
    return out;
  }
  // Lets the thread's messages through until the tool's forms are gone (a closed tool window is
  // freed from the loop) or the deadline passes.
  static bool PumpUntilNoForms(int deadlineMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (!vcl::AllForms().empty()) {
      if (std::chrono::steady_clock::now() > end) return false;
      vcl::EventLoop::Instance().ProcessMessages();
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
  }

  std::set<HWND> before_;
  size_t logSize_ = 0;
};

struct ToolCase {
  int32_t id;
  const wchar_t* windowClass;
  bool modal;  // the start returns once its window is closed
};

// Starts the tool. A modal window that comes up is closed by a second thread; a non-modal one is
// closed here after the start returned. Returns whether the tool's window was seen on screen.
bool StartAndClose(const ToolCase& tool) {
  bool seen = false;
  probe::RunWithDriver([&] { EXPECT_TRUE(entry::RunStarter(tool.id)); },
                       [&](DWORD thread) {
                         if (!tool.modal) return;
                         HWND w = probe::WaitForWindow(thread, tool.windowClass, nullptr);
                         if (!w) return;
                         seen = true;
                         PostMessageW(w, WM_CLOSE, 0, 0);
                       });
  if (!tool.modal) {
    HWND w = probe::FindVisible(GetCurrentThreadId(), tool.windowClass, nullptr);
    if (w) {
      seen = true;
      PostMessageW(w, WM_CLOSE, 0, 0);
    }
  }
  return seen;
}

TEST_F(WindowFailureTest, AWindowTheSystemRefusesLeavesNoWindowOfItsToolAndTheToolStartsAgain) {
  // The about window is modal, the Align window stays after the start and allows one at a time.
  const ToolCase tools[] = {{50, L"TConfFm", true}, {39, L"TAlignFm", false}};
  for (const ToolCase& tool : tools) {
    SCOPED_TRACE("tool " + std::to_string(tool.id));
    platform->WindowsMade = 0;
    ASSERT_TRUE(StartAndClose(tool)) << "the clean start showed no window";
    ASSERT_TRUE(PumpUntilNoForms());
    const int windows = platform->WindowsMade;
    ASSERT_GT(windows, 1);
    for (int n = 1; n <= windows; ++n) {
      SCOPED_TRACE("window " + std::to_string(n) + " of " + std::to_string(windows) + " refused");
      MarkLog();
      platform->WindowsMade = 0;
      platform->FailWindowAt = n;
      // A modal window shown by mistake would hold the call: the driver closes it at its deadline.
      probe::RunWithDriver([&] { EXPECT_TRUE(entry::RunStarter(tool.id)); }, [](DWORD) {}, 5000);
      platform->FailWindowAt = 0;
      EXPECT_EQ(platform->WindowsMade, n) << "windows were asked for after the refused one";
      EXPECT_TRUE(LeftBehind().empty()) << "left behind: " << Classes(LeftBehind());
      EXPECT_TRUE(vcl::AllForms().empty());
      EXPECT_EQ(vcl::EventLoop::Instance().TimerCount(), 0u);
      EXPECT_EQ(vcl::EventLoop::Instance().ModalDepth(), 0);
      EXPECT_FALSE(tools::AlignOpen);
      const std::vector<std::string> lines = NewLogLines();
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("  A window could not be created: "), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find("(error 14"), std::string::npos) << lines[0];  // the system named the unknown class
      // The next start shows the whole window again.
      platform->WindowsMade = 0;
      EXPECT_TRUE(StartAndClose(tool)) << "the next start showed no window";
      EXPECT_TRUE(PumpUntilNoForms());
      EXPECT_EQ(platform->WindowsMade, windows);
      EXPECT_TRUE(LeftBehind().empty()) << "left behind: " << Classes(LeftBehind());
      if (HasFailure()) return;  // the first window that goes wrong tells enough
    }
  }
}

TEST_F(WindowFailureTest, AWindowRefusedToAUsersClickEndsTheClickAndTheWindowGoesOn) {
  // The about window's Help button opens a message box; its first window is refused.
  platform->WindowsMade = 0;
  ASSERT_TRUE(StartAndClose({50, L"TConfFm", true}));
  ASSERT_TRUE(PumpUntilNoForms());
  const int aboutWindows = platform->WindowsMade;
  MarkLog();
  platform->WindowsMade = 0;
  platform->FailWindowAt = aboutWindows + 1;
  bool closed = false;
  probe::RunWithDriver([&] { EXPECT_TRUE(entry::RunStarter(50)); },
                       [&](DWORD thread) {
                         HWND about = probe::WaitForWindow(thread, L"TConfFm", nullptr);
                         if (!about) return ADD_FAILURE() << "no about window";
                         HWND help = probe::ChildWithText(about, L"Button", L"Help");
                         if (!help) return ADD_FAILURE() << "no help button";
                         probe::PostClick(help);
                         // The click is over once its failure is logged and the window answers again.
                         probe::WaitFor([&] { return !NewLogLines().empty(); }, 20000);
                         EXPECT_TRUE(probe::Settle(about));
                         EXPECT_FALSE(probe::FindVisible(thread, L"TDialogFm", nullptr)) << "a message box showed";
                         EXPECT_TRUE(IsWindowVisible(about));
                         PostMessageW(about, WM_CLOSE, 0, 0);
                         closed = probe::WaitUntilGone(about);
                       });
  platform->FailWindowAt = 0;
  EXPECT_TRUE(closed);
  EXPECT_EQ(platform->WindowsMade, aboutWindows + 1);
  const std::vector<std::string> lines = NewLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("A window could not be created: TDialogFm"), std::string::npos) << lines[0];
  EXPECT_TRUE(PumpUntilNoForms());
  EXPECT_TRUE(LeftBehind().empty()) << "left behind: " << Classes(LeftBehind());
}

// Lets the thread's messages through until no window of the thread waits to be painted or the
// deadline passes; a window that is never validated keeps asking and runs into the deadline.
void PumpPaints(int deadlineMs = 2000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else if (!(HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT)) {
      return;
    }
  }
}

TEST_F(WindowFailureTest, APaintThatThrowsIsLoggedEndsThePaintAndTheWindowPaintsAgain) {
  auto form = std::make_unique<vcl::Form>(nullptr, "TPaintFailFm");
  form->Position = vcl::FormPosition::Designed;
  form->SetBounds(40, 40, 200, 120);
  auto* panel = vcl::Make<vcl::Panel>(form.get(), form.get(), "Panel1", 10, 10, 120, 60);
  int paints = 0;
  HDC firstDc = nullptr;
  platform->PaintProbe = [&](const vcl::Control& c, HDC dc) {
    if (&c != panel) return;
    if (++paints == 1) {
      firstDc = dc;
      throw std::runtime_error("the first paint fails");
    }
  };
  MarkLog();
  form->Show();
  HWND h = win32::WinPeer::Of(panel)->Hwnd();
  ASSERT_TRUE(h);
  UpdateWindow(h);
  PumpPaints();
  // One paint, and the window was validated by it: no storm of WM_PAINT.
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
  // The paint's device context was handed back: releasing it again finds nothing to release.
  ASSERT_TRUE(firstDc);
  EXPECT_EQ(ReleaseDC(h, firstDc), 0) << "the paint never ended";
  const std::vector<std::string> lines = NewLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Crash in a window message: the first paint fails"), std::string::npos) << lines[0];

  // The window still paints, once per invalidation.
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  PumpPaints();
  EXPECT_EQ(paints, 2);
  EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
  platform->PaintProbe = nullptr;
  form->Hide();
}

}  // namespace
