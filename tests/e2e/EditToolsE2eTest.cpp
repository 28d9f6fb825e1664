// The editing tools that move and resize, end to end: the built library drives the simulated
// editor through COM (RaloHostCom.dll, in this process) while a second thread clicks their
// windows with window messages, as a user would. Each scenario must leave the document exactly as
// the headless run of the same scenario does (the dumps of tests/shared/EditScenarios.h).
#include "platform/win32/WinApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "E2eDriver.h"
#include "EditScenarios.h"
#include "RaloHostCom.h"
#include "WindowProbe.h"

namespace {

using namespace e2e;

const wchar_t* const kAlignConfig = L"c:\\Ralo\\ini\\AI\\Align\\Config.ini";

// The counters and the object count of the server, found by name.
struct HostCounters {
  RaloHostCallCountFn CallCount = nullptr;
  RaloHostResetFn Reset = nullptr;
  RaloHostLiveObjectsFn LiveObjects = nullptr;
};
HostCounters& Counters() {
  static HostCounters c = [] {
    HostCounters h;
    HMODULE m = Loaded().host;
    h.CallCount = reinterpret_cast<RaloHostCallCountFn>(reinterpret_cast<void*>(GetProcAddress(m, "RaloHost_CallCount")));
    h.Reset = reinterpret_cast<RaloHostResetFn>(reinterpret_cast<void*>(GetProcAddress(m, "RaloHost_Reset")));
    h.LiveObjects =
        reinterpret_cast<RaloHostLiveObjectsFn>(reinterpret_cast<void*>(GetProcAddress(m, "RaloHost_LiveObjects")));
    return h;
  }();
  return c;
}

host::Editor& ServerEditor() { return *static_cast<host::Editor*>(Loaded().Editor()); }

// The child of a window's class at a place of its parent's client area (speed buttons have no
// text to be found by).
HWND ChildAt(HWND top, const wchar_t* cls, int left, int topY) {
  for (HWND h : probe::Children(top, cls)) {
    POINT p{0, 0};
    MapWindowPoints(h, GetParent(h), &p, 1);
    if (p.x == left && p.y == topY) return h;
  }
  return nullptr;
}

// A click on a speed button: posted, as the click may open a modal window of its own.
void PostMouseClick(HWND h) {
  PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

void PressKey(DWORD thread, HWND top, wchar_t key) {
  HWND focus = probe::WaitForFocusIn(thread, top);
  EXPECT_TRUE(focus) << "nothing focused";
  probe::PostChar(focus ? focus : top, key);
}

int Windows(DWORD thread, const wchar_t* cls) {
  int n = 0;
  for (HWND h : probe::VisibleWindows(thread))
    if (probe::ClassOf(h) == cls) ++n;
  return n;
}

class EditToolsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Loaded().Start) << "the library or the COM server did not load";
    CreateDirectoryW(L"c:\\Ralo", nullptr);
    CreateDirectoryW(L"c:\\Ralo\\ini", nullptr);
    DeleteFileW(kAlignConfig);
    Counters().Reset();
  }
  void TearDown() override { Loaded().LoadFixture("none"); }
  static void Open(std::unique_ptr<host::Document> doc) { ServerEditor().document = std::move(doc); }
  static void Start(int32_t id) { Loaded().Start(id); }
  // The server's document as the canonical dump, read on the test's thread.
  static std::string Dump(DWORD thread) {
    std::string dump;
    OnTestThread(thread, [&] { dump = host::DumpDocument(*ServerEditor().document); });
    return dump;
  }
  // Escape closes the window; a start then opens a new one, while a second start does nothing;
  // the close box closes that one.
  static void CloseByEscapeAndCloseBox(DWORD thread, HWND w, int id, const wchar_t* cls) {
    PressKey(thread, w, 27);
    EXPECT_TRUE(probe::WaitUntilGone(w)) << "Escape";
    OnTestThread(thread, [id] { Start(id); });
    HWND again = probe::WaitForWindow(thread, cls, L"Ralo");
    if (!again) return ADD_FAILURE() << "no new window after Escape";
    EXPECT_NE(again, w);
    OnTestThread(thread, [id] { Start(id); });
    EXPECT_EQ(Windows(thread, cls), 1) << "a second start while the window is open does nothing";
    PostMessageW(again, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(probe::WaitUntilGone(again)) << "close box";
    OnTestThread(thread, [id] { Start(id); });
    HWND third = probe::WaitForWindow(thread, cls, L"Ralo");
    if (!third) return ADD_FAILURE() << "no new window after the close box";
    PostMessageW(third, WM_CLOSE, 0, 0);
    EXPECT_TRUE(probe::WaitUntilGone(third));
  }
};

TEST_F(EditToolsE2e, AlignButtonThirteenCentresTheMovedItemOnTheReference) {
  Open(scenarios::AlignPair());
  RunModeless([] { Start(39); },
              [&](DWORD thread) {
                HWND w = probe::WaitForWindow(thread, L"TAlignFm", L"Ralo");
                if (!w) return ADD_FAILURE() << "no Align window";
                EXPECT_EQ(probe::ClientSize(w).cx, 306);
                EXPECT_EQ(probe::ClientSize(w).cy, 196) << "the client grows by one pixel";
                EXPECT_TRUE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
                std::vector<HWND> buttons;
                for (HWND h : probe::Children(w, L"TSpeedButton"))
                  if (IsWindowVisible(h)) buttons.push_back(h);
                EXPECT_EQ(buttons.size(), 33u) << "the Align page's buttons";
                TakeScreenshot(w, "align");
                HWND b13 = ChildAt(w, L"TSpeedButton", 55, 56);
                if (!b13) return ADD_FAILURE() << "no button 13";
                PostMouseClick(b13);
                OnTestThread(thread, [] {});  // the click's handler has returned
                EXPECT_EQ(Dump(thread), scenarios::kAlign13);
                EXPECT_EQ(Counters().CallCount("REFR"), 1);

                // The Distribute page.
                HWND tabs = probe::Children(w, WC_TABCONTROLW).at(0);
                RECT tab{};
                Send(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
                ClickAt(tabs, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
                EXPECT_EQ(Send(tabs, TCM_GETCURSEL, 0, 0), 1);
                TakeScreenshot(w, "align-distribute");
                CloseByEscapeAndCloseBox(thread, w, 39, L"TAlignFm");
              });
  // Closing saved the distance in millimetres and the unit's index.
  EXPECT_EQ(IniValue(kAlignConfig, L"Main", L"T_PanelDistrOffset"), L"0");
  EXPECT_EQ(IniValue(kAlignConfig, L"Main", L"ecUnits"), L"0");
}

TEST_F(EditToolsE2e, SetSizeWidthButtonGivesBothShapesTheLargestWidth) {
  Open(scenarios::SizePair());
  RunModeless([] { Start(41); },
              [&](DWORD thread) {
                HWND w = probe::WaitForWindow(thread, L"TSetSizeFm", L"Ralo");
                if (!w) return ADD_FAILURE() << "no Set size window";
                HWND max = probe::ChildWithText(w, L"Button", L"Maximum size");
                if (!max) return ADD_FAILURE() << "no Maximum size";
                EXPECT_EQ(Send(max, BM_GETCHECK, 0, 0), BST_CHECKED);
                TakeScreenshot(w, "setsize");
                HWND width = ChildAt(w, L"TSpeedButton", 10, 17);
                if (!width) return ADD_FAILURE() << "no width button";
                PostMouseClick(width);
                EXPECT_TRUE(WaitFor([] { return Counters().CallCount("REFR") == 1; })) << "no redraw";
                OnTestThread(thread, [] {});
                EXPECT_EQ(Dump(thread), scenarios::kSetSizeWidthMax);
                CloseByEscapeAndCloseBox(thread, w, 41, L"TSetSizeFm");
              });
}

TEST_F(EditToolsE2e, ReplaceSetsTheMasterThenReplacesTheNextSelection) {
  Open(scenarios::ReplaceScene());
  RunModeless([] { Start(47); },
              [&](DWORD thread) {
                HWND w = probe::WaitForWindow(thread, L"TReplaceFm", L"Ralo");
                if (!w) return ADD_FAILURE() << "no Replace window";
                TakeScreenshot(w, "replace");
                HWND setMaster = probe::ChildWithText(w, L"TSpeedButton", L"Set Master-shape");
                HWND replace = probe::ChildWithText(w, L"TSpeedButton", L"Replace with Master-Shape");
                if (!setMaster || !replace) return ADD_FAILURE() << "no speed buttons";
                PostMouseClick(setMaster);
                OnTestThread(thread, [] {});
                OnTestThread(thread, [] { scenarios::SelectReplaced(*ServerEditor().document); });
                PostMouseClick(replace);
                EXPECT_TRUE(WaitFor([] { return Counters().CallCount("REFR") == 1; })) << "no redraw";
                OnTestThread(thread, [] {});
                EXPECT_EQ(Windows(thread, L"TReplaceProgressFm"), 0) << "the progress window closed itself";
                EXPECT_EQ(Dump(thread), scenarios::kReplace);

                // The master deleted in the editor: the next replacement asks for a master.
                OnTestThread(thread, [] {
                  host::Document& d = *ServerEditor().document;
                  d.Remove(d.layers[0].items[0].get());
                  d.selection = {d.layers[0].items[0]};
                });
                PostMouseClick(replace);
                HWND box = probe::WaitForWindow(thread, L"TDialogFm", nullptr);
                if (!box) return ADD_FAILURE() << "no message";
                EXPECT_TRUE(probe::ChildWithText(box, L"Static", L"Set master-shape!"));
                if (HWND ok = probe::ChildWithText(box, L"Button", L"OK")) probe::PostClick(ok);
                EXPECT_TRUE(probe::WaitUntilGone(box));
                CloseByEscapeAndCloseBox(thread, w, 47, L"TReplaceFm");
              });
}

// ------------------------------------------------------------------ the progress window on screen

// A hidden window of the test's thread that, when the driver asks, holds that thread while the
// replacement's collection lets messages run, until the screenshot is taken. The collector's
// window lies exactly over the progress window, so it is moved aside for the picture and put
// back afterwards.
const UINT kHold = WM_APP + 78;
std::atomic<int> holdState{0};  // 1 asked, 2 held, 0 not the moment (ask again), 3 released
HANDLE holdRelease = nullptr;

HWND VisibleOfThisThread(const wchar_t* cls) { return probe::FindVisible(GetCurrentThreadId(), cls, nullptr); }

LRESULT CALLBACK HoldProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kHold) return DefWindowProcW(h, msg, wp, lp);
  HWND progress = VisibleOfThisThread(L"TReplaceProgressFm");
  HWND collector = VisibleOfThisThread(L"TCollectorFm");
  if (!progress) {
    holdState = 0;
    return 0;
  }
  RECT was{};
  const UINT move = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (collector) {
    GetWindowRect(collector, &was);
    SetWindowPos(collector, nullptr, was.left, was.bottom + 30, 0, 0, move);
  }
  for (HWND w : {progress, collector})
    if (w) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  holdState = 2;
  // Waiting without taking messages; Wine still hands the painted windows to the X server.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (MsgWaitForMultipleObjects(1, &holdRelease, FALSE, 50, 0) != WAIT_OBJECT_0 &&
         std::chrono::steady_clock::now() < end) {
  }
  if (collector) SetWindowPos(collector, nullptr, was.left, was.top, 0, 0, move);
  holdState = 3;
  return 0;
}

TEST_F(EditToolsE2e, AReplacementOfManyShapesShowsTheProgressWindow) {
  // A master and 2000 small squares, all replaced.
  std::vector<host::ItemPtr> items = {scenarios::Rect(10, 800, 6, 6, "master")};
  for (int i = 0; i < 2000; ++i)
    items.push_back(scenarios::Rect(20 + (i % 200) * 2.5, 700 - (i / 200) * 2.5, 4, 4, "s" + std::to_string(i)));
  Open(host::fixtures::Selected(items));
  ServerEditor().document->selection = {items[0]};

  WNDCLASSW wc{};
  wc.lpfnWndProc = HoldProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"RaloE2eHold";
  RegisterClassW(&wc);
  HWND hold = CreateWindowExW(0, L"RaloE2eHold", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(hold);
  holdRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool shot = false;
  RunModeless([] { Start(47); },
              [&](DWORD thread) {
                HWND w = probe::WaitForWindow(thread, L"TReplaceFm", L"Ralo");
                if (!w) return ADD_FAILURE() << "no Replace window";
                HWND setMaster = probe::ChildWithText(w, L"TSpeedButton", L"Set Master-shape");
                HWND replace = probe::ChildWithText(w, L"TSpeedButton", L"Replace with Master-Shape");
                if (!setMaster || !replace) return ADD_FAILURE() << "no speed buttons";
                PostMouseClick(setMaster);
                OnTestThread(thread, [&] {
                  host::Document& d = *ServerEditor().document;
                  d.selection = d.layers[0].items;
                });
                PostMouseClick(replace);
                auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (std::chrono::steady_clock::now() < end && Counters().CallCount("REFR") == 0) {
                  if (HWND progress = probe::FindVisible(thread, L"TReplaceProgressFm", nullptr)) {
                    holdState = 1;
                    PostMessageW(hold, kHold, 0, 0);
                    while (holdState == 1 && std::chrono::steady_clock::now() < end)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    if (holdState == 2) {
                      shot = probe::Screenshot(Shot("replace-progress"), progress);
                      break;
                    }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                SetEvent(holdRelease);
                EXPECT_TRUE(WaitFor([] { return Counters().CallCount("REFR") == 1; }, 60000)) << "no redraw";
                OnTestThread(thread, [] {});
                PostMessageW(w, WM_CLOSE, 0, 0);
                EXPECT_TRUE(probe::WaitUntilGone(w));
              });
  DestroyWindow(hold);
  CloseHandle(holdRelease);
  holdRelease = nullptr;
  // Every square was replaced by a copy of the master; the master stays.
  const host::Document& d = *ServerEditor().document;
  ASSERT_EQ(d.layers[0].items.size(), 2001u);
  for (const auto& it : d.layers[0].items) EXPECT_EQ(it->name, "master");
  if (!shot) std::printf("note: the progress window was not caught on screen (best effort)\n");
}

// ------------------------------------------------------------------ the master at unload

// Last: unloads the library. The master holds a COM reference of the editor; the library lets it
// go without calling into COM while the loader unloads it, so the server's objects stay as they
// were. (A new master releases the old one normally: the object count does not grow.)
TEST_F(EditToolsE2e, ZzTheMasterIsNotReleasedInsideTheUnload) {
  Open(scenarios::ReplaceScene());
  int afterFirst = 0, afterSecond = 0;
  RunModeless([] { Start(47); },
              [&](DWORD thread) {
                HWND w = probe::WaitForWindow(thread, L"TReplaceFm", L"Ralo");
                if (!w) return ADD_FAILURE() << "no Replace window";
                HWND setMaster = probe::ChildWithText(w, L"TSpeedButton", L"Set Master-shape");
                if (!setMaster) return ADD_FAILURE() << "no speed button";
                PostMouseClick(setMaster);
                OnTestThread(thread, [&] { afterFirst = Counters().LiveObjects(); });
                OnTestThread(thread, [] {
                  host::Document& d = *ServerEditor().document;
                  d.selection = {d.layers[0].items[1]};
                });
                PostMouseClick(setMaster);
                OnTestThread(thread, [&] { afterSecond = Counters().LiveObjects(); });
                PostMessageW(w, WM_CLOSE, 0, 0);
                EXPECT_TRUE(probe::WaitUntilGone(w));
              });
  EXPECT_EQ(afterSecond, afterFirst) << "the old master was released when the new one came";
  // Another collection (Set size on two shapes), so that the master alone holds its object.
  Open(scenarios::SizePair());
  RunModeless([] { Start(41); },
              [&](DWORD thread) {
                HWND w = probe::WaitForWindow(thread, L"TSetSizeFm", L"Ralo");
                if (!w) return ADD_FAILURE() << "no Set size window";
                if (HWND width = ChildAt(w, L"TSpeedButton", 10, 17)) PostMouseClick(width);
                EXPECT_TRUE(WaitFor([] { return Counters().CallCount("REFR") == 1; }));
                OnTestThread(thread, [] {});
                PostMessageW(w, WM_CLOSE, 0, 0);
                EXPECT_TRUE(probe::WaitUntilGone(w));
              });
  Pump(100);
  const int before = Counters().LiveObjects();
  Modules& m = Loaded();
  ASSERT_TRUE(FreeLibrary(m.starter));
  m.starter = nullptr;
  m.Start = nullptr;
  EXPECT_EQ(Counters().LiveObjects(), before) << "a COM reference was released while the library unloaded";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new e2e::ToolsEnvironment);
  return RUN_ALL_TESTS();
}
