// The measuring tools of the built library end to end: the library is loaded with LoadLibraryW
// and reaches the simulated editor through COM (RaloHostCom.dll, in this process). The tools'
// windows are modeless, so this thread runs a message loop after the call while a second thread
// reads and drives the windows with window messages, as a user would.
#include "platform/win32/WinApi.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "Fixtures.h"
#include "E2eDriver.h"
#include "platform/win32/Handles.h"
#include "RaloHostCom.h"
#include "WindowProbe.h"

namespace {

using namespace e2e;

const wchar_t* const kLengthConfig = L"c:\\Ralo\\ini\\AI\\Length\\Config.ini";
const wchar_t* const kScaleConfig = L"c:\\Ralo\\ini\\AI\\Scale\\Config.ini";
const wchar_t* const kCostConfig = L"c:\\Ralo\\ini\\AI\\Cost\\Config.ini";
const wchar_t* const kCostSheet = L"c:\\Ralo\\ini\\AI\\Cost\\Sheet.ini";
const wchar_t* const kCostCut = L"c:\\Ralo\\ini\\AI\\Cost\\Cut.ini";
const wchar_t* const kCsv = L"c:\\Ralo\\cost-e2e.csv";


// The edit boxes of a window that are not part of a combo box, top to bottom.
std::vector<HWND> EditBoxes(HWND top) {
  std::vector<HWND> out;
  for (HWND h : probe::Children(top, L"Edit"))
    if (_wcsicmp(probe::ClassOf(GetParent(h)).c_str(), L"ComboBox") != 0 && IsWindowVisible(h)) out.push_back(h);
  std::stable_sort(out.begin(), out.end(), [](HWND a, HWND b) {
    RECT ra = ScreenRect(a), rb = ScreenRect(b);
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  return out;
}

HWND OnlyChild(HWND top, const wchar_t* cls) {
  std::vector<HWND> found = probe::Children(top, cls);
  return found.size() == 1 ? found[0] : nullptr;
}

int RowCount(HWND list) { return static_cast<int>(Send(list, LVM_GETITEMCOUNT, 0, 0)); }

// A cell of a list view; the buffer is in this process, as the list view is.
std::wstring Cell(HWND list, int row, int column) {
  wchar_t buf[512] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buf;
  item.cchTextMax = 512;
  const LRESULT n = Send(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return std::wstring(buf, static_cast<size_t>(n));
}

// The captions of a list view's column, top to bottom.
std::vector<std::wstring> Column(HWND list, int column) {
  std::vector<std::wstring> out;
  for (int r = 0; r < RowCount(list); ++r) out.push_back(Cell(list, r, column));
  return out;
}


// The user picks a row and double-clicks it: the row is selected first (the window reads the
// selection), then the double click is posted, as it opens a modal window.
void DoubleClickRow(HWND list, int row) {
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  RECT r{};
  r.left = LVIR_BOUNDS;
  Send(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  const LPARAM at = MAKELPARAM(r.left + 8, (r.top + r.bottom) / 2);
  PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
}

// Keys typed into an open pop-up menu, one at a time.
void MenuKeys(HWND menu, std::initializer_list<UINT> keys) {
  for (UINT key : keys) {
    PostMessageW(menu, WM_KEYDOWN, key, 0);
    probe::Settle(menu);
  }
}


std::vector<std::wstring> IniSections(const wchar_t* file) {
  wchar_t buf[4096] = {};
  const DWORD n = GetPrivateProfileSectionNamesW(buf, 4096, file);
  std::vector<std::wstring> out;
  for (DWORD i = 0; i < n; i += static_cast<DWORD>(wcslen(buf + i)) + 1) out.push_back(buf + i);
  return out;
}


void WriteAnsi(const wchar_t* file, const std::string& text) {
  HANDLE f = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

std::string ReadAll(const wchar_t* file) {
  HANDLE f = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "<no file>";
  std::string out(65536, '\0');
  DWORD got = 0;
  ReadFile(f, out.data(), static_cast<DWORD>(out.size()), &got, nullptr);
  CloseHandle(f);
  out.resize(got);
  return out;
}

// The clipboard's text, or "" while it holds none or another thread holds it open.
std::wstring ClipboardText() {
  win32::ClipboardScope clip(nullptr);
  if (!clip) return L"";
  win32::GlobalLockScope data(GetClipboardData(CF_UNICODETEXT));
  const auto* text = static_cast<const wchar_t*>(data.Data());
  return text ? text : L"";
}

void EmptyTheClipboard() {
  WaitFor([] {
    win32::ClipboardScope clip(nullptr);
    return clip && EmptyClipboard();
  });
}

// ------------------------------------------------------------------ the fixture

class MeasureToolsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Loaded().Start) << "the library or the COM server did not load";
    CreateDirectoryW(L"c:\\Ralo", nullptr);
    CreateDirectoryW(L"c:\\Ralo\\ini", nullptr);
    CleanFiles();
  }
  void TearDown() override {
    CleanFiles();
    Loaded().LoadFixture("none");
  }
  static void CleanFiles() {
    for (const wchar_t* f : {kLengthConfig, kScaleConfig, kCostConfig, kCostSheet, kCostCut, kCsv}) DeleteFileW(f);
    for (const wchar_t* d : {L"c:\\Ralo\\ini\\AI\\Length", L"c:\\Ralo\\ini\\AI\\Scale", L"c:\\Ralo\\ini\\AI\\Cost",
                             L"c:\\Ralo\\ini\\AI"})
      RemoveDirectoryW(d);
  }
  static void Open(const char* fixture) { ASSERT_EQ(Loaded().LoadFixture(fixture), 1) << fixture; }
  // A document of the given items, all selected, built into the server's editor.
  static void Open(std::vector<host::ItemPtr> items) {
    static_cast<host::Editor*>(Loaded().Editor())->document = host::fixtures::Selected(std::move(items));
  }
  static void Start(int32_t id) { Loaded().Start(id); }
};

// A closed square path has the length of its four sides; the numbers of the fixtures in points:
// SquareWithHole is 100 x 100 around 20 x 20 (480 points), RedAndBlueGroup two 10 x 10 squares
// (80 points), shown in millimetres (x 25.4 / 72) with four decimals.
TEST_F(MeasureToolsE2e, LengthShowsTheTotalUpdatesItInTheSameWindowAndSavesOnOk) {
  Open("SquareWithHole");
  RunModeless([] { Start(2); },
              [&](DWORD thread) {
                HWND w = probe::WaitForWindow(thread, L"TeLengthFm", L"Ralo");
                if (!w) return ADD_FAILURE() << "no Length window";
                std::vector<HWND> edits = EditBoxes(w);
                ASSERT_EQ(edits.size(), 3u) << "length, price, common price";
                EXPECT_EQ(probe::TextOf(edits[0]), L"169.3333");
                EXPECT_EQ(probe::TextOf(probe::Children(w, L"ComboBox").at(0)), L"mm");
                // A price per millimetre typed in: the common price follows.
                Send(edits[1], EM_SETSEL, 0, -1);
                probe::PostChar(edits[1], L'2');
                EXPECT_TRUE(WaitFor([&] { return probe::TextOf(edits[2]) == L"338.67"; }))
                    << "common price " << Narrow(probe::TextOf(edits[2]));
                TakeScreenshot(w, "length");

                // Another selection; Update recounts into the window that is open. The common
                // price is the last thing it sets: the window is left alone until then.
                OnTestThread(thread, [] { Open("RedAndBlueGroup"); });
                HWND update = probe::ChildWithText(w, L"Button", L"Update");
                if (!update) return ADD_FAILURE() << "no Update button";
                probe::PostClick(update);
                EXPECT_TRUE(WaitFor([&] { return probe::TextOf(edits[2]) == L"56.44"; }))
                    << "common price " << Narrow(probe::TextOf(edits[2]));
                EXPECT_EQ(probe::TextOf(edits[0]), L"28.2222");
                EXPECT_EQ(probe::TextOf(edits[1]), L"2.00");
                OnTestThread(thread, [] {});  // Update has returned
                EXPECT_TRUE(IsWindow(w));
                EXPECT_EQ(probe::VisibleWindows(thread).size(), 1u) << "Update opened another window";

                HWND ok = probe::ChildWithText(w, L"Button", L"OK");
                if (!ok) return ADD_FAILURE() << "no OK button";
                probe::PostClick(ok);
                EXPECT_TRUE(probe::WaitUntilGone(w));
              });
  // OK keeps the window's values for the next start.
  ASSERT_TRUE(Exists(kLengthConfig));
  EXPECT_NEAR(_wtof(IniValue(kLengthConfig, L"eLength", L"RaloNumericEdit1").c_str()), 80 * 25.4 / 72, 1e-3);
  EXPECT_EQ(IniValue(kLengthConfig, L"eLength", L"elCost"), L"2");
  EXPECT_NEAR(_wtof(IniValue(kLengthConfig, L"eLength", L"RaloNumericEdit3").c_str()), 2 * 80 * 25.4 / 72, 1e-3);
  EXPECT_EQ(IniValue(kLengthConfig, L"eLength", L"elUnits"), L"0");
}

// A click on OK that comes while Update still runs: Update pumps messages in the collector, the
// OK click is handled there and the window is released under Update. The window must close and
// the program must live on. Both clicks are queued while the window's thread stands still, so
// the OK click always arrives inside Update's pump.
TEST_F(MeasureToolsE2e, LengthClosedWhileUpdateRunsClosesCleanly) {
  Open("SquareWithHole");
  RunModeless([] { Start(2); },
              [&](DWORD thread) {
                HWND w = probe::WaitForWindow(thread, L"TeLengthFm", L"Ralo");
                if (!w) return ADD_FAILURE() << "no Length window";
                HWND update = probe::ChildWithText(w, L"Button", L"Update");
                HWND ok = probe::ChildWithText(w, L"Button", L"OK");
                if (!update || !ok) return ADD_FAILURE() << "no Update or OK button";
                HANDLE ui = OpenThread(THREAD_SUSPEND_RESUME, FALSE, thread);
                if (!ui) return ADD_FAILURE() << "cannot hold the window's thread";
                SuspendThread(ui);
                probe::PostClick(update);
                probe::PostClick(ok);
                ResumeThread(ui);
                CloseHandle(ui);
                EXPECT_TRUE(probe::WaitUntilGone(w));
              });
  EXPECT_TRUE(Exists(kLengthConfig));
}

TEST_F(MeasureToolsE2e, LengthOfNothingSelectedShowsTheMessageAndNoWindow) {
  Open("empty");
  RunModeless([] { Start(2); },
              [&](DWORD thread) {
                HWND box = probe::WaitForWindow(thread, L"TDialogFm", nullptr);
                if (!box) return ADD_FAILURE() << "no message";
                EXPECT_TRUE(probe::ChildWithText(box, L"Static", L"Select objects!"));
                if (HWND ok = probe::ChildWithText(box, L"Button", L"OK")) probe::PostClick(ok);
                EXPECT_TRUE(probe::WaitUntilGone(box));
                OnTestThread(thread, [] {});  // the start has returned
                EXPECT_FALSE(probe::FindVisible(thread, L"TeLengthFm", nullptr));
              });
}

// The area of SquareWithHole: 100 x 100 points outside, 20 x 20 inside; in square metres with
// four decimals cut: outer 0.00124452 -> 0.0012, inner 0.0000498 -> 0, net 0.00119474 -> 0.0011
// (a rounding would show 0.0012).
TEST_F(MeasureToolsE2e, AreaShowsTheSixRowsWithTheNetOuterAndInnerAreas) {
  Open("SquareWithHole");
  RunModeless([] { Start(3); },
              [&](DWORD thread) {
                HWND w = probe::WaitForWindow(thread, L"TScaleFm", L"Ralo");
                if (!w) return ADD_FAILURE() << "no Area window";
                HWND list = OnlyChild(w, WC_LISTVIEWW);
                if (!list) return ADD_FAILURE() << "no list view";
                EXPECT_EQ(Column(list, 0), (std::vector<std::wstring>{L"Object Area", L"", L"Outer Area",
                                                                       L"Inner Area", L"", L"Bitmap Area"}));
                EXPECT_EQ(Column(list, 1),
                          (std::vector<std::wstring>{L"0.0011", L"", L"0.0012", L"0", L"", L""}));
                TakeScreenshot(w, "area");
                HWND ok = probe::ChildWithText(w, L"Button", L"OK");
                if (!ok) return ADD_FAILURE() << "no OK button";
                probe::PostClick(ok);
                EXPECT_TRUE(probe::WaitUntilGone(w));
              });
  // OK stores the unit box: the first entry, "mm".
  EXPECT_EQ(IniValue(kScaleConfig, L"Units", L"esUnits"), L"0");
}

// Two named squares of 720 and 360 points (254 and 127 mm), a sheet price of 0.0025 and a
// service price of 1 per stored unit: all ten columns in metres, cut to 2 (4 for the service).
class CostToolE2e : public MeasureToolsE2e {
 protected:
  void SetUp() override {
    MeasureToolsE2e::SetUp();
    CreateDirectoryW(L"c:\\Ralo\\ini\\AI", nullptr);
    CreateDirectoryW(L"c:\\Ralo\\ini\\AI\\Cost", nullptr);
    WriteAnsi(kCostSheet, "[Vinyl]\r\nCost= 0.00250\r\n");
    WriteAnsi(kCostCut, "[Cut]\r\nCost=1\r\n");
    Open({host::fixtures::Square(0, 720, 720, "sign"), host::fixtures::Square(1000, 360, 360, "logo")});
  }
  static HWND WaitForCost(DWORD thread) {
    HWND w = probe::WaitForWindow(thread, L"TeCostFm", L"Ralo");
    EXPECT_TRUE(w) << "no Cost window";
    return w;
  }
  // Opens the window's menu from its bitmap button; null when no menu came.
  static HWND OpenMenu(DWORD thread, HWND w) {
    HWND button = nullptr;
    for (HWND h : probe::Children(w, L"Button"))
      if (probe::TextOf(h).empty()) button = h;
    if (!button) {
      ADD_FAILURE() << "no menu button";
      return nullptr;
    }
    probe::PostClick(button);
    HWND menu = probe::WaitForWindow(thread, L"#32768", nullptr);
    EXPECT_TRUE(menu) << "no menu on screen";
    if (menu) probe::Settle(menu);
    return menu;
  }
  static void Close(HWND w) {
    if (HWND ok = probe::ChildWithText(w, L"Button", L"OK")) probe::PostClick(ok);
    else ADD_FAILURE() << "no OK button";
    EXPECT_TRUE(probe::WaitUntilGone(w));
  }
};

TEST_F(CostToolE2e, RowsPerShapeTheEmptyRowAndTheTotals) {
  RunModeless([] { Start(4); },
              [&](DWORD thread) {
                HWND w = WaitForCost(thread);
                if (!w) return;
                HWND list = OnlyChild(w, WC_LISTVIEWW);
                if (!list) return ADD_FAILURE() << "no list view";
                ASSERT_EQ(RowCount(list), 4);
                EXPECT_EQ(Column(list, 0), (std::vector<std::wstring>{L"1", L"2", L"", L""}));
                EXPECT_EQ(Column(list, 1), (std::vector<std::wstring>{L"sign", L"logo", L"", L"Common"}));
                EXPECT_EQ(Column(list, 2), (std::vector<std::wstring>{L"0.25", L"0.12", L"", L"0.38"}));
                EXPECT_EQ(Column(list, 3), (std::vector<std::wstring>{L"2.5 | Vinyl", L"2.5 | Vinyl", L"", L""}));
                EXPECT_EQ(Column(list, 4), (std::vector<std::wstring>{L"0.63", L"0.31", L"", L"0.95"}));
                EXPECT_EQ(Column(list, 5), (std::vector<std::wstring>{L"0.0645", L"0.0161", L"", L"0.0806"}));
                EXPECT_EQ(Column(list, 7), (std::vector<std::wstring>{L"1000 | Cut", L"1000 | Cut", L"", L""}));
                EXPECT_EQ(Column(list, 8), (std::vector<std::wstring>{L"64.51", L"16.12", L"", L"80.64"}));
                EXPECT_EQ(Column(list, 9), (std::vector<std::wstring>{L"65.15", L"16.44", L"", L"81.59"}));
                // Ten columns: the window is as wide as their widths.
                EXPECT_EQ(probe::ClientSize(w).cx, 710);
                TakeScreenshot(w, "cost");
                Close(w);
              });
}

TEST_F(CostToolE2e, ThePriceEditorRepricesTheDoubleClickedRow) {
  RunModeless([] { Start(4); },
              [&](DWORD thread) {
                HWND w = WaitForCost(thread);
                if (!w) return;
                HWND list = OnlyChild(w, WC_LISTVIEWW);
                if (!list) return ADD_FAILURE() << "no list view";
                DoubleClickRow(list, 0);
                HWND editor = probe::WaitForWindow(thread, L"TCostEditFm", L"Ralo");
                if (!editor) return ADD_FAILURE() << "no price editor";
                EXPECT_FALSE(IsWindowEnabled(w)) << "the editor is modal";
                std::vector<HWND> prices = EditBoxes(editor);
                ASSERT_EQ(prices.size(), 2u) << "sheet price, service price";
                EXPECT_EQ(probe::TextOf(prices[0]), L"2.50");
                EXPECT_EQ(probe::TextOf(prices[1]), L"1000.00");
                TakeScreenshot(editor, "cost-price-editor");
                // A new sheet price of 4 per metre, typed over the old one.
                Send(prices[0], EM_SETSEL, 0, -1);
                probe::PostChar(prices[0], L'4');
                EXPECT_TRUE(WaitFor([&] { return probe::TextOf(prices[0]) == L"4"; }))
                    << "shows " << Narrow(probe::TextOf(prices[0]));
                HWND ok = probe::ChildWithText(editor, L"Button", L"OK");
                if (!ok) return ADD_FAILURE() << "no OK in the editor";
                probe::PostClick(ok);
                EXPECT_TRUE(probe::WaitUntilGone(editor));
                // 254 mm x 0.004 = 1.016; with the service 64.516 the row costs 65.532.
                EXPECT_TRUE(WaitFor([&] { return Cell(list, 0, 3) == L"4 | Vinyl"; }))
                    << "shows " << Narrow(Cell(list, 0, 3));
                EXPECT_EQ(Cell(list, 0, 4), L"1.01");
                EXPECT_EQ(Cell(list, 0, 9), L"65.53");
                EXPECT_EQ(Cell(list, 1, 3), L"2.5 | Vinyl") << "the other row keeps its price";
                EXPECT_EQ(Cell(list, 3, 9), L"81.97");

                // The empty row and the totals row open no editor.
                for (int row : {2, 3}) {
                  DoubleClickRow(list, row);
                  OnTestThread(thread, [] {});  // the double click has been handled
                  EXPECT_FALSE(probe::FindVisible(thread, L"TCostEditFm", nullptr)) << "row " << row;
                }
                Close(w);
              });
}

TEST_F(CostToolE2e, TheMenuSavesTheListCopiesTheTotalAndOpensTheSettings) {
  RunModeless([] { Start(4); },
              [&](DWORD thread) {
                HWND w = WaitForCost(thread);
                if (!w) return;

                // "Save to file (CSV)", the second item; the name typed in the save dialog.
                HWND menu = OpenMenu(thread, w);
                if (!menu) return;
                MenuKeys(menu, {VK_DOWN, VK_DOWN, VK_RETURN});
                HWND dlg = probe::WaitForWindow(thread, L"#32770", nullptr);
                if (!dlg) return ADD_FAILURE() << "no save dialog";
                HWND name = probe::WaitForFileNameBox(dlg);
                if (!name) name = GetDlgItem(dlg, 0x0480);
                if (!name) return ADD_FAILURE() << "no file name box";
                Send(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kCsv));
                PostMessageW(dlg, WM_COMMAND, IDOK, 0);
                EXPECT_TRUE(probe::WaitUntilGone(dlg));
                EXPECT_TRUE(WaitFor([] { return Exists(kCsv); }));  // written whole, then renamed
                const std::string csv = ReadAll(kCsv);
                EXPECT_NE(csv.find(";Name;Sheet;Sheet price;Price;Cutting;Mid.;Cutting Price;Price;Common;\r\n"),
                          std::string::npos)
                    << csv;
                EXPECT_NE(csv.find("\r\n1;sign;0.25;2.5 | Vinyl;0.63;0.0645;"), std::string::npos) << csv;
                EXPECT_NE(csv.find("\r\n2;logo;0.12;2.5 | Vinyl;0.31;0.0161;"), std::string::npos) << csv;
                EXPECT_NE(csv.find(";Common;0.38;;0.95;0.0806;;;80.64;81.59;"), std::string::npos) << csv;

                // "Copy to clipboard" > "Cost": the total, not cut.
                EmptyTheClipboard();
                menu = OpenMenu(thread, w);
                if (!menu) return;
                MenuKeys(menu, {VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
                EXPECT_TRUE(probe::WaitUntilGone(menu));
                EXPECT_TRUE(WaitFor([] { return !ClipboardText().empty(); })) << "nothing copied";
                const std::wstring copied = ClipboardText();
                // Not cut to two decimals (that would be 81.59); the geometry is on a 0.0001 mm grid.
                EXPECT_NEAR(_wtof(copied.c_str()), 0.635 + 0.3175 + 64.516 + 16.129, 1e-3) << Narrow(copied);
                EXPECT_GT(copied.size(), 5u) << Narrow(copied);

                // "Options": the settings window, on both of its pages.
                menu = OpenMenu(thread, w);
                if (!menu) return;
                MenuKeys(menu, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
                HWND settings = probe::WaitForWindow(thread, L"TCostConfigFm", L"Ralo");
                if (!settings) return ADD_FAILURE() << "no settings window";
                EXPECT_FALSE(IsWindowEnabled(w)) << "the settings window is modal";
                HWND tabs = OnlyChild(settings, WC_TABCONTROLW);
                if (!tabs) return ADD_FAILURE() << "no tab control";
                EXPECT_EQ(Send(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
                EXPECT_EQ(Send(tabs, TCM_GETCURSEL, 0, 0), 0);
                TakeScreenshot(settings, "cost-settings-main");
                RECT tab{};
                Send(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
                ClickAt(tabs, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
                EXPECT_EQ(Send(tabs, TCM_GETCURSEL, 0, 0), 1);
                // The prices page lists the entries of both price files, in stored units x 1000.
                std::vector<HWND> lists;
                for (HWND h : probe::Children(settings, WC_LISTVIEWW))
                  if (IsWindowVisible(h)) lists.push_back(h);
                ASSERT_EQ(lists.size(), 2u) << "the sheet and the service price lists are shown";
                std::sort(lists.begin(), lists.end(),
                          [](HWND a, HWND b) { return ScreenRect(a).top < ScreenRect(b).top; });
                EXPECT_EQ(Column(lists[0], 0), std::vector<std::wstring>{L"Vinyl"});
                EXPECT_EQ(Column(lists[0], 1), std::vector<std::wstring>{L"2.5"});
                EXPECT_EQ(Column(lists[1], 0), std::vector<std::wstring>{L"Cut"});
                EXPECT_EQ(Column(lists[1], 1), std::vector<std::wstring>{L"1000"});
                TakeScreenshot(settings, "cost-settings-prices");

                HWND ok = probe::ChildWithText(settings, L"Button", L"OK");
                if (!ok) return ADD_FAILURE() << "no OK in the settings window";
                probe::PostClick(ok);
                HWND box = probe::WaitForWindow(thread, L"TDialogFm", nullptr);
                if (!box) return ADD_FAILURE() << "no message box";
                EXPECT_TRUE(probe::ChildWithText(box, L"Static", L"Changes will be done after next function launch."));
                if (HWND boxOk = probe::ChildWithText(box, L"Button", L"OK")) probe::PostClick(boxOk);
                else ADD_FAILURE() << "no OK in the message box";
                EXPECT_TRUE(probe::WaitUntilGone(box));
                EXPECT_TRUE(probe::WaitUntilGone(settings));
                EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(w) != FALSE; }));
                Close(w);
              });
  // The settings as the window showed them, and both price lists written back in shortest form.
  EXPECT_EQ(IniValue(kCostConfig, L"eCOST", L"ecMW"), L"980");
  EXPECT_EQ(IniValue(kCostConfig, L"eCOST", L"ecUnits"), L"0");
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(IniValue(kCostConfig, L"eCOST", (L"ecOutput" + std::to_wstring(i)).c_str()), L"1") << i;
  EXPECT_EQ(IniSections(kCostSheet), std::vector<std::wstring>{L"Vinyl"});
  EXPECT_EQ(IniValue(kCostSheet, L"Vinyl", L"Cost"), L"0.0025");
  EXPECT_EQ(IniSections(kCostCut), std::vector<std::wstring>{L"Cut"});
  EXPECT_EQ(IniValue(kCostCut, L"Cut", L"Cost"), L"1");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new e2e::ToolsEnvironment);
  return RUN_ALL_TESTS();
}
