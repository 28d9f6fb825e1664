// The drawing tools of the built library end to end: the library is loaded with LoadLibraryW and
// draws into the simulated editor through COM (RaloHostCom.dll, in this process; the colour
// objects are created through COM from the editor's RGB colour class). Each tool's dialog is
// modal: this thread sits in the call while a second thread types into the dialog, picks the
// method and presses OK or Escape with window messages, as a user would. Afterwards the document
// must be the one the same scenario gives headless (the dumps under tests/fixtures/drawing).
#include "platform/win32/WinApi.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "Dump.h"
#include "E2eDriver.h"
#include "RaloHostCom.h"
#include "WindowProbe.h"

namespace {

const wchar_t* const kStripsConfig = L"c:\\Ralo\\ini\\AI\\Lapsha\\Config.ini";
const wchar_t* const kGridConfig = L"c:\\Ralo\\ini\\AI\\Grid\\Config.ini";
const wchar_t* const kCropConfig = L"c:\\Ralo\\ini\\AI\\CropMark\\Config.ini";

using e2e::Exists;
using e2e::Loaded;
using e2e::Narrow;
using e2e::ScreenRect;
using e2e::Send;
using e2e::WaitFor;

// The windows of a class inside the dialog, top to bottom (combo boxes' own edits left out).
std::vector<HWND> InOrder(HWND top, const wchar_t* cls) {
  std::vector<HWND> out;
  for (HWND h : probe::Children(top, cls))
    if (_wcsicmp(probe::ClassOf(GetParent(h)).c_str(), L"ComboBox") != 0 && IsWindowVisible(h)) out.push_back(h);
  std::stable_sort(out.begin(), out.end(), [](HWND a, HWND b) {
    RECT ra = ScreenRect(a), rb = ScreenRect(b);
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  return out;
}

// Types the text over the whole field and waits until the field shows it.
void TypeOver(HWND edit, const std::wstring& text) {
  Send(edit, EM_SETSEL, 0, -1);
  for (wchar_t c : text) probe::PostChar(edit, c);
  EXPECT_TRUE(WaitFor([&] { return probe::TextOf(edit) == text; }))
      << "typed " << Narrow(text) << ", the field shows " << Narrow(probe::TextOf(edit));
}

// Picks an item of a drop-down list as the mouse does: the selection changes, then the parent
// hears of it.
void Pick(HWND combo, int index) {
  Send(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Send(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(Send(combo, CB_GETCURSEL, 0, 0), index);
}

void Press(HWND dialog, const wchar_t* caption) {
  HWND b = probe::ChildWithText(dialog, L"Button", caption);
  if (!b) {
    ADD_FAILURE() << "no button " << Narrow(caption);
    return;
  }
  probe::PostClick(b);
  EXPECT_TRUE(probe::WaitUntilGone(dialog));
}

void Escape(HWND dialog, HWND edit) {
  probe::PostChar(edit, 27);
  EXPECT_TRUE(probe::WaitUntilGone(dialog));
}

void TakeScreenshot(HWND window, const char* name) {
  probe::LetPaint(window);
  probe::TryScreenshot(std::string(RALO_SCREENSHOT_DIR) + "/" + name + ".png", window);
}

std::wstring IniValue(const wchar_t* file, const wchar_t* key) {
  wchar_t buf[512] = {};
  GetPrivateProfileStringW(L"Main", key, L"<missing>", buf, 512, file);
  return buf;
}

host::Document* Document() { return static_cast<host::Editor*>(Loaded().Editor())->document.get(); }

// The dump the headless run of the scenario stored.
std::string StoredDump(const char* scenario) {
  std::ifstream in(std::string("Z:") + RALO_FIXTURES + "/drawing/" + scenario + ".txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DrawingToolsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Loaded().Start) << "the library or the COM server did not load";
    CreateDirectoryW(L"c:\\Ralo", nullptr);
    CreateDirectoryW(L"c:\\Ralo\\ini", nullptr);
    CleanFiles();
    ASSERT_EQ(Loaded().LoadFixture("DrawingSheet"), 1);
    Loaded().Reset();
  }
  void TearDown() override {
    CleanFiles();
    Loaded().LoadFixture("none");
  }
  static void CleanFiles() {
    for (const wchar_t* f : {kStripsConfig, kGridConfig, kCropConfig}) DeleteFileW(f);
    for (const wchar_t* d : {L"c:\\Ralo\\ini\\AI\\Lapsha", L"c:\\Ralo\\ini\\AI\\Grid", L"c:\\Ralo\\ini\\AI\\CropMark",
                             L"c:\\Ralo\\ini\\AI"})
      RemoveDirectoryW(d);
  }
  // Calls the library with the identifier while `script` drives its dialog from a second thread.
  static void Run(int32_t id, const std::function<void(DWORD thread)>& script) {
    probe::RunWithDriver([id] { Loaded().Start(id); }, script);
  }
};

TEST_F(DrawingToolsE2e, StripsAsLinesTypedIntoTheDialog) {
  Run(25, [](DWORD thread) {
    HWND w = probe::WaitForWindow(thread, L"TLapshFm", L"Ralo");
    if (!w) return ADD_FAILURE() << "no Strips dialog";
    std::vector<HWND> edits = InOrder(w, L"Edit"), combos = InOrder(w, L"ComboBox");
    ASSERT_EQ(edits.size(), 4u) << "width, height, quantity, fill";
    ASSERT_EQ(combos.size(), 2u) << "method, units";
    EXPECT_EQ(probe::TextOf(edits[3]), L"250.00") << "fill follows quantity x height";
    EXPECT_FALSE(IsWindowEnabled(edits[3])) << "fill is off in Quantity mode";
    Pick(combos[0], 2);
    TypeOver(edits[0], L"100");
    TypeOver(edits[1], L"5");
    TypeOver(edits[2], L"2");
    EXPECT_TRUE(WaitFor([&] { return probe::TextOf(edits[3]) == L"10.00"; })) << Narrow(probe::TextOf(edits[3]));
    TakeScreenshot(w, "strips");
    Press(w, L"OK");
  });
  EXPECT_EQ(host::DumpDocument(Document()), StoredDump("strips-lines"));
  EXPECT_EQ(Loaded().CallCount("REFR"), 1);
  EXPECT_EQ(IniValue(kStripsConfig, L"Method"), L"2");
  EXPECT_EQ(IniValue(kStripsConfig, L"LC"), L"2");
  EXPECT_EQ(IniValue(kStripsConfig, L"Label3"), L"1");
}

TEST_F(DrawingToolsE2e, GridTypedIntoTheDialog) {
  Run(26, [](DWORD thread) {
    HWND w = probe::WaitForWindow(thread, L"TGridFm", L"Ralo");
    if (!w) return ADD_FAILURE() << "no Grid dialog";
    std::vector<HWND> edits = InOrder(w, L"Edit");
    ASSERT_EQ(edits.size(), 4u) << "cell width, cell height, columns, rows";
    EXPECT_EQ(probe::TextOf(edits[0]), L"50");
    EXPECT_EQ(probe::TextOf(edits[2]), L"10");
    TypeOver(edits[0], L"10");
    TypeOver(edits[1], L"20");
    TypeOver(edits[2], L"3");
    TypeOver(edits[3], L"2");
    TakeScreenshot(w, "grid");
    Press(w, L"OK");
  });
  EXPECT_EQ(host::DumpDocument(Document()), StoredDump("grid"));
  EXPECT_EQ(IniValue(kGridConfig, L"GC"), L"3");
}

TEST_F(DrawingToolsE2e, RolandCropMarksWithTheGapsTyped) {
  Run(27, [](DWORD thread) {
    HWND w = probe::WaitForWindow(thread, L"TCropFm", L"Ralo");
    if (!w) return ADD_FAILURE() << "no Crop marks dialog";
    std::vector<HWND> edits = InOrder(w, L"Edit"), combos = InOrder(w, L"ComboBox");
    ASSERT_EQ(edits.size(), 6u) << "four gaps, two arms";
    ASSERT_EQ(combos.size(), 2u) << "method, units";
    Pick(combos[0], 1);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(edits[4]) && !IsWindowEnabled(edits[5]); }))
        << "the arms are off for Roland";
    TypeOver(edits[0], L"2");
    TypeOver(edits[1], L"3");
    TypeOver(edits[2], L"4");
    TypeOver(edits[3], L"5");
    TakeScreenshot(w, "cropmarks");
    Press(w, L"OK");
  });
  EXPECT_EQ(host::DumpDocument(Document()), StoredDump("cropmarks-roland"));
  // The black of the marks and circles came from the colour class, over COM.
  EXPECT_EQ(Loaded().CallCount("RED "), 1);
  EXPECT_EQ(Loaded().CallCount("GREN"), 1);
  EXPECT_EQ(Loaded().CallCount("BLUE"), 1);
  EXPECT_EQ(IniValue(kCropConfig, L"Method"), L"1");
  EXPECT_EQ(IniValue(kCropConfig, L"PT"), L"5");
}

TEST_F(DrawingToolsE2e, BoundBoxesFromTheInputDialog) {
  Run(38, [](DWORD thread) {
    HWND w = probe::WaitForWindow(thread, L"TDialogFm", L"Ralo");
    if (!w) return ADD_FAILURE() << "no input dialog";
    EXPECT_TRUE(probe::ChildWithText(w, L"Static", L"Gap, mm"));
    std::vector<HWND> edits = InOrder(w, L"Edit");
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(probe::TextOf(edits[0]), L"0.00");
    TypeOver(edits[0], L"5");
    TakeScreenshot(w, "boundbox-input");
    Press(w, L"OK");
  });
  EXPECT_EQ(host::DumpDocument(Document()), StoredDump("boundbox-gap5"));
  EXPECT_EQ(Loaded().CallCount("REFR"), 0);
}

TEST_F(DrawingToolsE2e, EscapeDrawsNothingAndSavesNothing) {
  struct Case {
    int32_t id;
    const wchar_t* window;
  };
  for (const Case& c : {Case{25, L"TLapshFm"}, Case{26, L"TGridFm"}, Case{27, L"TCropFm"}, Case{38, L"TDialogFm"}}) {
    const std::string before = host::DumpDocument(Document());
    Run(c.id, [&](DWORD thread) {
      HWND w = probe::WaitForWindow(thread, c.window, L"Ralo");
      if (!w) return ADD_FAILURE() << "no dialog " << Narrow(c.window);
      std::vector<HWND> edits = InOrder(w, L"Edit");
      if (edits.empty()) return ADD_FAILURE() << "no edit in " << Narrow(c.window);
      TypeOver(edits[0], L"7");
      Escape(w, edits[0]);
    });
    EXPECT_EQ(host::DumpDocument(Document()), before) << Narrow(c.window);
  }
  for (const wchar_t* f : {kStripsConfig, kGridConfig, kCropConfig}) EXPECT_FALSE(Exists(f)) << Narrow(f);
  EXPECT_EQ(Loaded().CallCount("REFR"), 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new e2e::ToolsEnvironment);
  return RUN_ALL_TESTS();
}
