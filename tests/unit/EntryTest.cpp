/*
 * Tests the way into the library: the table that maps a function number to a tool, the call that
 * starts a tool by that number, and the about window reached through it. The tests run on a
 * headless platform, where a script registered under a window's class name plays the user once
 * that window is shown. Scripts and files must therefore be in place before the tool starts,
 * because the call returns only after the modal window has closed.
 */
#include <fstream>
#include <memory>
#include <set>

#include "TestSupport.h"
#include "entry/Entry.h"
#include "entry/ToolRegistry.h"
#include "entry/WindowRegistry.h"
#include "tools/edit/AlignForm.h"
#include "tools/edit/ReplaceForm.h"
#include "tools/edit/SetSizeForm.h"
#include "tools/edit/StripsForm.h"
#include "tools/measure/CostProcedures.h"
#include "tools/measure/LengthForm.h"
#include "ui/vcl/Form.h"
#include "peers/headless/User.h"
#include "ui/AboutForm.h"
#include "ui/LanguageTables.h"

namespace {

// A file whose fixed version information reads major.minor.release.build.
std::string VersionFile(int major, int minor, int release, int build) {
  // The filler is 30 bytes long, so the block after it does not start on a four-byte boundary and
  // a reader that looks only at multiples of four would miss it.
  std::string bytes = "MZ padding before the resource";
  auto dword = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  dword(0xFEEF04BD);
  dword(0x00010000);
  // Two numbers share one dword, the first in the high half: 2 and 3 give 0x00020003, stored low
  // byte first as 03 00 02 00. Each number must fit in 16 bits, or the minor number would spill
  // into the major one.
  dword((static_cast<uint32_t>(major) << 16) | static_cast<uint32_t>(minor));
  dword((static_cast<uint32_t>(release) << 16) | static_cast<uint32_t>(build));
  bytes += std::string(32, '\0');
  return bytes;
}

class EntryTest : public HeadlessTest {};

TEST_F(EntryTest, TheRegistryKnowsExactlyTheToolIdentifiers) {
  std::vector<int> ids;
  for (const auto& t : entry::Tools()) {
    ids.push_back(t.FunctionId);
    EXPECT_NE(t.Start, nullptr) << t.FunctionId;
    // Addresses are compared, so the lookup by name has to return the row of the table itself and
    // not a copy.
    if (t.CliName) EXPECT_EQ(entry::FindTool(std::string_view(t.CliName)), &t);
  }
  // The comparison covers order as well as content, so a new tool must be added here at its place
  // in the table.
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 25, 26, 27, 38, 39, 41, 47, 50, 51, 52, 53}));
  // Most of these border on or fall between known numbers, such as 24 and 28 around 25 to 27; the
  // extremes check that no number is used as an index.
  for (int id : {0, 1, 5, 24, 28, 40, 42, 49, 54, -1, INT32_MIN, INT32_MAX})
    EXPECT_EQ(entry::FindTool(id), nullptr) << id;
  EXPECT_EQ(entry::FindTool(50)->Start, entry::FindTool(53)->Start);
  // Only the tools with one window at a time carry a guard.
  for (int id : {39, 41, 47}) EXPECT_NE(entry::FindTool(id)->Guard, nullptr) << id;
  EXPECT_EQ(entry::FindTool(2)->Guard, nullptr);
}

// A row carries what its tool keeps between calls: the reset puts every tool back as at load,
// and the unload lets the kept automation objects go without releasing them into the editor.
TEST_F(EntryTest, TheRowsReachEveryFlagAndObjectATookKeeps) {
  struct Object : base::AutoObject {
    base::Variant Invoke(const base::Member&, base::InvokeKind, const std::vector<base::Variant>&) override { return {}; }
  };
  const auto object = std::make_shared<Object>();
  const std::weak_ptr<Object> watch = object;
  // This list is kept by hand, so a new flag is covered only once it is added. A failure names the
  // position: flag 3 is LengthReentry.
  const std::vector<bool*> flags = {&tools::AlignOpen, &tools::SetSizeOpen, &tools::ReplaceOpen,
                                    &tools::LengthReentry, &tools::StripsLoading, &tools::CostCancelled};
  auto keep = [&] {
    for (bool* f : flags) *f = true;
    tools::MasterShape = base::Variant(base::ObjectRef(object));
  };
  keep();
  entry::ResetTools();
  for (size_t i = 0; i < flags.size(); ++i) EXPECT_FALSE(*flags[i]) << "flag " << i;
  EXPECT_TRUE(tools::MasterShape.IsEmpty());

  keep();
  entry::AbandonKeptObjects();
  EXPECT_TRUE(tools::MasterShape.IsEmpty());
  EXPECT_FALSE(watch.expired()) << "the kept object was released at unload";
  // The second keep() raised the flags again, and they are globals that later tests share, so they
  // are lowered here.
  entry::ResetTools();
}

// Every window a row lists is made by its factory under its class name, and the language
// template's list is the rows' windows, each once.
TEST_F(EntryTest, EachRowMakesTheWindowsItNames) {
  std::set<std::string> fromRows;
  for (const entry::ToolEntry& t : entry::Tools())
    for (const entry::WindowEntry& w : t.Windows) {
      EXPECT_EQ(w.Make()->ClassName(), w.ClassName) << t.FunctionId;
      // Rows may share a window, so a set gathers the names; the template's list below may not
      // repeat one, which the failed insert would show.
      fromRows.insert(w.ClassName);
    }
  std::set<std::string> listed;
  for (const entry::WindowEntry& w : entry::TranslatedWindows()) EXPECT_TRUE(listed.insert(w.ClassName).second) << w.ClassName;
  EXPECT_EQ(listed, fromRows);
  EXPECT_TRUE(entry::FindTool(38)->Windows.empty()) << "bound box has no window of its own";
}

TEST_F(EntryTest, IdentifiersOutsideTheTableShowNothing) {
  for (int id : {0, 1, 5, 40, 54}) {
    // True means that no failure was caught, so an unknown number counts as a quiet success.
    EXPECT_TRUE(entry::RunStarter(id));
    EXPECT_TRUE(platform->Messages.empty());
  }
}

TEST_F(EntryTest, TheModulePathIsFixedAndAMissingFileHasNoVersion) {
  EXPECT_EQ(entry::ModuleFilePath(), "c:\\Ralo\\RaloROZU_Starter.dll");
  entry::FileVersionNumbers v;
  EXPECT_EQ(entry::FileVersionText(entry::ModuleFilePath(), v), "-1.-1.-1.-1");
  EXPECT_EQ(v.Major, -1);
  // The test's root directory stands for c:\Ralo, so this file is the one read below. A file
  // without version information gives the same text as a missing one.
  WriteFile("plain.txt", "no version here");
  EXPECT_EQ(entry::FileVersionText("c:\\Ralo\\plain.txt", v), "-1.-1.-1.-1");
  WriteFile("RaloROZU_Starter.dll", VersionFile(1, 0, 0, 12));
  EXPECT_EQ(entry::FileVersionText(entry::ModuleFilePath(), v), "1.0.0.12");
  // The same structure held -1 from the calls before, so this shows that a successful read
  // overwrites it.
  EXPECT_EQ(v.Build, 12);
}

TEST_F(EntryTest, AFailureInsideAToolIsCaughtAndLogged) {
  platform->Script("TConfFm", [](vcl::Form&) { throw std::runtime_error("boom"); });
  EXPECT_FALSE(entry::RunStarter(50));
  std::string log = ReadFile("log.txt");
  EXPECT_NE(log.find("   "), std::string::npos);
  EXPECT_NE(log.find("boom"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

TEST_F(EntryTest, ACrashLogThatCannotBeWrittenIsIgnored) {
  // A directory under the log's name makes opening the log fail, and that second failure must
  // neither escape nor change the result.
  std::filesystem::create_directories(root / "log.txt");
  platform->Script("TConfFm", [](vcl::Form&) { throw std::runtime_error("boom"); });
  EXPECT_FALSE(entry::RunStarter(51));
  EXPECT_TRUE(std::filesystem::is_directory(root / "log.txt"));
}

class AboutTest : public HeadlessTest {
 protected:
  // Opens the about window through the export and hands it to `look` while it is shown.
  void Open(int id, std::function<void(ui::TConfFm&)> look) {
    // The script runs inside RunStarter, while the window is modal. Each look passed in closes the
    // window, which lets the call return.
    platform->Script("TConfFm", [look](vcl::Form& f) { look(static_cast<ui::TConfFm&>(f)); });
    EXPECT_TRUE(entry::RunStarter(id));
  }
};

TEST_F(AboutTest, ShowsTheBannerProductLineVersionAndContacts) {
  for (int id : {50, 51, 52, 53}) {
    // Without this flag the checks in the callback would pass unnoticed if the window never
    // appeared.
    bool seen = false;
    Open(id, [&](ui::TConfFm& f) {
      seen = true;
      EXPECT_TRUE(f.IsModal());
      EXPECT_EQ(f.Caption(), "Ralo");
      EXPECT_EQ(f.ClientWidth(), 411);
      EXPECT_EQ(f.ClientHeight(), 473);
      EXPECT_TRUE(f.Image1->Visible());
      EXPECT_FALSE(f.Image1->Picture().Empty());
      for (auto* other : {f.Image2, f.Image3, f.Image4, f.Image5}) EXPECT_FALSE(other->Visible());
      const std::string& text = f.Label1->Caption();
      EXPECT_EQ(text.rfind("Ralo\u2122", 0), 0u);
      // No module file has been written in this test, so each part of the version is -1.
      EXPECT_NE(text.find("\r\rversion: -1.-1.-1.-1"), std::string::npos);
      EXPECT_EQ(f.eaRegLB->Items().size(), 5u);
      EXPECT_EQ(f.eaRegLB->TabWidth(), 80);
      f.Close();
    });
    EXPECT_TRUE(seen) << id;
  }
}

TEST_F(AboutTest, TheVersionLineReadsTheModuleFile) {
  WriteFile("RaloROZU_Starter.dll", VersionFile(2, 3, 4, 5));
  Open(50, [](ui::TConfFm& f) {
    EXPECT_NE(f.Label1->Caption().find("version: 2.3.4.5"), std::string::npos);
    f.Close();
  });
}

TEST_F(AboutTest, EscapeOkAndTheCloseBoxEachCloseIt) {
  struct Case {
    const char* how;
    std::function<void(ui::TConfFm&)> act;
    int result;
  };
  // Escape is pressed in the list box, not on the form, so the window has to act on a key that its
  // child receives.
  const Case cases[] = {
      {"Escape", [](ui::TConfFm& f) { headless::PressKey(*f.eaRegLB, 27); }, vcl::mrCancel},
      {"OK", [](ui::TConfFm& f) { headless::Click(*f.Button1); }, vcl::mrOk},
      {"close box", [](ui::TConfFm& f) { headless::ClickCloseBox(f); }, vcl::mrCancel},
  };
  for (const auto& c : cases) {
    // The form is made directly because RunStarter does not hand back the modal result. It
    // outlives ShowModal, so its visibility can still be asked.
    ui::TConfFm form(nullptr);
    platform->Script("TConfFm", [&](vcl::Form& f) { c.act(static_cast<ui::TConfFm&>(f)); });
    EXPECT_EQ(form.ShowModal(), c.result) << c.how;
    EXPECT_FALSE(form.Visible()) << c.how;
  }
}

TEST_F(AboutTest, HelpShowsTheAddressInTheMessageBox) {
  // The message box opens modally inside the click on the help button, so the key that answers it
  // must be scripted beforehand.
  platform->Script("TDialogFm", [](vcl::Form& f) { headless::PressKey(f, 13); });
  Open(52, [](ui::TConfFm& f) {
    headless::Click(*f.HelpButton);
    f.Close();
  });
  ASSERT_EQ(platform->Messages.size(), 1u);
  EXPECT_EQ(platform->Messages[0], ui::HelpAddress);
}

TEST_F(AboutTest, TheLanguageFileTranslatesTheWindow) {
  // Key -1 holds the window's caption, the others are made from component names. Button1 has no
  // entry and keeps its built-in text, while the entry for Label1 replaces the whole text, version
  // line included.
  WriteFile("ini/LangAI.ini", "[TConfFm]\r\n-1=About Ralo\r\n" + ui::NameKey("HelpButton") + "=Hilfe\r\n" +
                                  ui::NameKey("Label1") + "=Translated line\r\n");
  Open(50, [](ui::TConfFm& f) {
    EXPECT_EQ(f.Caption(), "About Ralo");
    EXPECT_EQ(f.HelpButton->Caption(), "Hilfe");
    EXPECT_EQ(f.Label1->Caption(), "Translated line");
    EXPECT_EQ(f.Button1->Caption(), "OK");
    f.Close();
  });
}

}  // namespace
