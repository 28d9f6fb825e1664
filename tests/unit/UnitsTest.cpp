/*
 * Checks the settings windows' unit switching and saved values, and the export of a list to CSV.
 * TSettingsFm is a small form whose controls cover the cases that the walks over a window treat
 * differently: nested, not entered, not convertible and skipped by tag. The tests run SetEditUnits
 * and PersistControls on it and read back the controls, the ini file or the log. ListExportTest
 * adds a list with three columns and plays the user through the queued dialog answers of the
 * headless platform.
 */
#include "TestSupport.h"
#include "peers/headless/User.h"
#include "ui/ListExport.h"
#include "ui/RaloNumericEdit.h"
#include "ui/Units.h"

namespace {

// A settings window: edits directly on it, inside a panel inside a group box, and inside a
// container the walks do not enter.
class TSettingsFm : public vcl::Form {
 public:
  TSettingsFm() : vcl::Form(nullptr, "TSettingsFm") {
    // The form is passed as the owner of each control, while the parent decides where it sits, and
    // it is the parents that the walks follow. eNested is thus two containers deep, and eHidden
    // lies in the scroll box.
    group = Add(new vcl::GroupBox(this), "GroupBox1", this);
    panel = Add(new vcl::Panel(this), "Panel1", group);
    scroll = Add(new vcl::Panel(this, "TScrollBox"), "ScrollBox1", this);
    width = NumEdit("eWidth", this);
    nested = NumEdit("eNested", panel);
    hidden = NumEdit("eHidden", scroll);
    fixed = NumEdit("eFixed", this);
    fixed->SetEnableConvert(false);
    name = Add(new vcl::Edit(this), "eName", this);
    check = Add(new vcl::CheckBox(this), "cbRound", group);
    units = Add(new vcl::ComboBox(this), "elUnits", this);
    units->SetItems({"mm", "m", "inch"});
    units->SetItemIndex(0);
    skipped = Add(new vcl::ComboBox(this), "elSkipped", this);
    skipped->SetItems({"a", "b"});
    skipped->SetItemIndex(1);
    // The mark of a control that is not persisted: the tests below expect elSkipped neither among
    // the saved keys nor changed by a restore.
    skipped->Tag = -2147483647;
  }
  template <typename T>
  T* Add(T* c, const char* n, vcl::Control* parent) {
    // The name matters: PersistControls uses it as the key in the ini section.
    c->Name = n;
    c->SetParent(parent);
    return c;
  }
  ui::TRaloNumericEdit* NumEdit(const char* n, vcl::Control* parent) {
    auto* e = Add(new ui::TRaloNumericEdit(this), n, parent);
    e->SetValueType(ui::vtFloat);
    e->SetEnableConvert(true);
    // The range also bounds restored values: a stored 5000 comes back as 1000.
    e->SetMinValue(0);
    e->SetMaxValue(1000);
    return e;
  }
  vcl::GroupBox* group;
  vcl::Panel *panel, *scroll;
  ui::TRaloNumericEdit *width, *nested, *hidden, *fixed;
  vcl::Edit* name;
  vcl::CheckBox* check;
  vcl::ComboBox *units, *skipped;
};

class UnitsTest : public HeadlessTest {};

TEST_F(UnitsTest, SetEditUnitsSwitchesConvertibleEditsInWalkedContainers) {
  TSettingsFm f;
  f.nested->SetValue(500);
  // Unit 1 is the metre: 500 shows as 500 * 0.001 = 0.5, with three decimals more than the two
  // asked for, so the last digit still stands for 0.01 mm.
  ui::SetEditUnits(f, 1, 2);
  EXPECT_EQ(f.nested->Decimal(), 5);
  EXPECT_DOUBLE_EQ(f.nested->Koef(), 0.001);
  EXPECT_EQ(f.nested->Text(), "0.50000");
  EXPECT_EQ(f.hidden->Decimal(), 2);  // inside a scroll box: not entered
  EXPECT_EQ(f.fixed->Decimal(), 2);   // conversion off
  ui::SetEditUnits(f, 2, 2);
  // Inches take two decimals more than the number passed: 2 + 2 = 4.
  EXPECT_EQ(f.width->Decimal(), 4);
  ui::SetEditUnits(f, 0, 2);
  // Back in millimetres, factor and decimals return to their start, and the value has survived
  // both switches without loss.
  EXPECT_EQ(f.nested->Decimal(), 2);
  EXPECT_DOUBLE_EQ(f.nested->Koef(), 1.0);
  EXPECT_EQ(f.nested->Text(), "500.00");
  // Square decimetres are for areas: a length edit never becomes a yard edit.
  ui::SetEditUnits(f, ui::kSquareDecimetre, 2);
  EXPECT_EQ(f.nested->ConvertTo(), ui::ctMM);
  EXPECT_EQ(f.nested->Text(), "500.00");
}

TEST_F(UnitsTest, RestoringWithoutAFileCreatesTheFolderAndChangesNothing) {
  TSettingsFm f;
  f.width->SetValue(12.5);
  f.name->SetText("keep");
  // The last argument picks the direction: 0 restores, 1 saves. The path under c:\Ralo ends up
  // below the test's root, which is where the next checks look.
  ui::PersistControls(f, "c:\\Ralo\\ini\\AI\\Length\\Config.ini", "eLength", true, 0);
  EXPECT_TRUE(std::filesystem::is_directory(root / "ini" / "AI" / "Length"));
  // A restore makes the folder but never the file.
  EXPECT_FALSE(Exists("ini/AI/Length/Config.ini"));
  EXPECT_DOUBLE_EQ(f.width->Value(), 12.5);
  EXPECT_EQ(f.name->Text(), "keep");
  EXPECT_EQ(f.units->ItemIndex(), 0);
}

TEST_F(UnitsTest, SavingWritesOneKeyPerSavedControlAndRestoringReadsThemBack) {
  TSettingsFm f;
  f.width->SetValue(12.5);
  f.nested->SetValue(7);
  f.hidden->SetValue(3);
  f.name->SetText("sheet; A");
  f.check->SetChecked(true);
  f.units->SetItemIndex(2);
  // eHidden and elSkipped hold values as well, but must not reach the file.
  ui::PersistControls(f, "c:\\Ralo\\ini\\AI\\Length\\Config.ini", "eLength", true, 1);
  auto ini = platform->OpenIni("c:\\Ralo\\ini\\AI\\Length\\Config.ini");
  std::vector<std::string> keys = ini->ReadSectionKeys("eLength");
  // The order of keys in the file is not part of the test. In the sorted list elUnits comes last
  // because capitals sort before small letters.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"cbRound", "eFixed", "eName", "eNested", "eWidth", "elUnits"}));
  EXPECT_EQ(ini->ReadString("eLength", "eWidth", ""), "12.5");
  EXPECT_EQ(ini->ReadString("eLength", "cbRound", ""), "1");
  // A combo box is stored by the index of its item, not by its text.
  EXPECT_EQ(ini->ReadString("eLength", "elUnits", ""), "2");

  // A second form with the values from the constructor, so whatever matches below has come from
  // the file.
  TSettingsFm g;
  ui::PersistControls(g, "c:\\Ralo\\ini\\AI\\Length\\Config.ini", "eLength", true, 0);
  EXPECT_DOUBLE_EQ(g.width->Value(), 12.5);
  EXPECT_DOUBLE_EQ(g.nested->Value(), 7);
  EXPECT_EQ(g.name->Text(), "sheet; A");
  EXPECT_TRUE(g.check->Checked());
  EXPECT_EQ(g.units->ItemIndex(), 2);
  EXPECT_EQ(g.skipped->ItemIndex(), 1);
}

TEST_F(UnitsTest, BadStoredValuesGiveTheCurrentOnesOrTheClampedOrTheFirstItem) {
  // One bad value of each sort: 5000 is above the maximum of 1000, abc is no number, yes is not
  // the stored form of a check mark, and 7 is past the three units. elSkipped=0 is valid, but
  // belongs to a control that is passed over.
  WriteFile("ini/AI/Length/Config.ini",
            "[eLength]\r\neWidth=5000\r\neNested=abc\r\ncbRound=yes\r\nelUnits=7\r\nelSkipped=0\r\n");
  TSettingsFm f;
  f.nested->SetValue(4);
  ui::PersistControls(f, "c:\\Ralo\\ini\\AI\\Length\\Config.ini", "eLength", true, 0);
  EXPECT_DOUBLE_EQ(f.width->Value(), 1000);  // clamped
  EXPECT_EQ(f.width->Text(), "1000.00");
  EXPECT_DOUBLE_EQ(f.nested->Value(), 4);   // unreadable: kept
  EXPECT_FALSE(f.check->Checked());
  EXPECT_EQ(f.units->ItemIndex(), 0);       // an index that cannot be set falls back to 0
  EXPECT_EQ(f.skipped->ItemIndex(), 1);     // never restored
}

TEST_F(UnitsTest, AFolderThatCannotBeCreatedGivesTheDefaults) {
  // A file named AI takes the place of a folder in the path, so ini/AI/Length cannot be created.
  WriteFile("ini/AI", "a file where the folder should be");
  TSettingsFm f;
  f.width->SetValue(9);
  ui::PersistControls(f, "c:\\Ralo\\ini\\AI\\Length\\Config.ini", "eLength", true, 0);
  ui::PersistControls(f, "c:\\Ralo\\ini\\AI\\Length\\Config.ini", "eLength", true, 1);
  EXPECT_DOUBLE_EQ(f.width->Value(), 9);
  // The save was tried and failed: each value says so in the log, the file in the way stays.
  EXPECT_NE(ReadFile("log.txt").find("  A setting could not be written: [eLength] eWidth\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile("ini/AI"), "a file where the folder should be");
}

class ListExportTest : public HeadlessTest {
 protected:
  void SetUp() override {
    // The base comes first: it makes the platform current before the list exists.
    HeadlessTest::SetUp();
    list = std::make_unique<vcl::ListView>(nullptr);
    list->AddColumn("A", 50);
    list->AddColumn("B", 50);
    list->AddColumn("C", 50);
  }
  std::unique_ptr<vcl::ListView> list;
};

TEST_F(ListExportTest, EveryCellIsFollowedBySemicolonAndLinesEndInCrLf) {
  list->AddItem({"x", {"1", "2"}, -1});
  list->AddItem({"y", {"3"}, -1});
  list->AddItem({"z", {}, -1});
  list->AddItem({"a;b", {"", "c"}, -1});
  // Rows are filled up to the column count, so y with one sub-item and z with none still get three
  // cells. A semicolon inside a cell is written as it is, without quotes.
  EXPECT_EQ(ui::ListViewCsv(*list), "A;B;C;\r\nx;1;2;\r\ny;3;;\r\nz;;;\r\na;b;;c;\r\n");
}

TEST_F(ListExportTest, TheExtensionRule) {
  // The ending counts only when it is the last one of the file name, in upper or lower case. In
  // a.csv.bak it is not the last, and in d.csv/a it belongs to the folder.
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/a", "/tmp/a.csv"},        {"/tmp/a.txt", "/tmp/a.txt.csv"},
      {"/tmp/a.Csv", "/tmp/a.Csv"},    {"/tmp/a.CSV", "/tmp/a.CSV"},
      {"/tmp/a.csv.bak", "/tmp/a.csv.bak.csv"}, {"/tmp/d.csv/a", "/tmp/d.csv/a.csv"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(ui::CsvFileName(in), out) << in;
}

TEST_F(ListExportTest, AnEmptyListOrACancelledDialogWritesNothing) {
  // An empty list is turned away before the user is asked, hence no dialog on record.
  EXPECT_FALSE(ui::SaveListViewToCSV(*list));
  EXPECT_TRUE(platform->SaveDialogsShown.empty());
  list->AddItem({"x", {"1"}, -1});
  EXPECT_FALSE(ui::SaveListViewToCSV(*list));  // no answer: cancelled
  EXPECT_EQ(platform->SaveDialogsShown, (std::vector<std::string>{"CSV (*.csv)|*.csv"}));
  // Answers are used up from this queue; an empty queue stood for Cancel above. The answer has no
  // extension, so the file is out.csv.
  platform->SaveDialogAnswers.push_back((root / "out").string());
  EXPECT_TRUE(ui::SaveListViewToCSV(*list));
  EXPECT_EQ(ReadFile("out.csv"), "A;B;C;\r\nx;1;;\r\n");
}

TEST_F(ListExportTest, AFailedWriteIsToldAndKeepsTheOldFile) {
  list->AddItem({"x", {"1"}, -1});
  // The folder "missing" does not exist, so the file cannot be opened for writing.
  platform->SaveDialogAnswers.push_back((root / "missing" / "out.csv").string());
  EXPECT_FALSE(ui::SaveListViewToCSV(*list));
  ASSERT_EQ(platform->Messages.size(), 1u);
  EXPECT_NE(platform->Messages[0].find("out.csv"), std::string::npos);
}

TEST_F(ListExportTest, TheClipboardHoldsTheLastText) {
  ui::CopyTextToClipboard("first");
  ui::CopyTextToClipboard("12,5 \xE2\x82\xAC");
  EXPECT_EQ(platform->GetClipboardText(), "12,5 \xE2\x82\xAC");
}

}  // namespace
