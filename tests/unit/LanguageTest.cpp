/*
 * Checks the lookup keys, the text tables and the window translation of the ui language code.
 * IndexKey and NameKey are pure functions and are tested against fixed results, and the later
 * tests build their ini files from NameKey instead of writing the numbers out. The table and form
 * tests write ini/LangAI.ini or ini/HintAI.ini first and only then call LoadLanguageTables or
 * TranslateForm, because the files are read by those calls. Whatever a file leaves out shows the
 * fallback: the built-in entry for a table, the design text for a caption.
 */
#include "TestSupport.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/Form.h"

namespace {

// Three digits are a minimum width, not a limit: 7 becomes "007", while 1234 keeps all four
// digits.
TEST(IndexKey, PadsToThreeDigits) {
  const std::pair<int, const char*> cases[] = {{0, "000"}, {5, "005"}, {7, "007"}, {10, "010"},
                                               {99, "099"}, {100, "100"}, {1234, "1234"}};
  for (auto [i, key] : cases) EXPECT_EQ(ui::IndexKey(i), key) << i;
}

// The number is the length, plus the products of complete pairs among the first twelve units, plus
// the sum of all units, plus the first and the last unit. In "abc" the c has no partner and is not
// multiplied: 3 + 9506 + 294 + 196 = 9999. A single letter counts as both first and last, so "a"
// gives 1 + 97 + 194 = 292.
TEST(NameKey, HashesUtf16CodeUnitsIntoSevenDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "0009999"},   // 3 + 97*98 + (97+98+99) + (97+99)
      {"", "0000000"},
      {"a", "0000292"},     // 1 + 97 + 97 + 97
      {"ab", "0009898"},    // 2 + 97*98 + 195 + 195
      // Only the first twelve characters are multiplied in pairs; all are summed.
      {"aaaaaaaaaaaaaa", "0058020"},  // 14 + 6*97*97 + 14*97 + 2*97
      {"\xC3\xA9", "0000700"},        // one UTF-16 unit, 233: 1 + 233 + 466
      {"OKButton", "0040300"},
  };
  for (auto [name, key] : cases) EXPECT_EQ(ui::NameKey(name), key) << name;
}

// For two units of 46341 the product wraps to -2147479015; adding 2 + 92682 + 92682 gives
// -2147293649, with six zeros in front. Two units of 10000 give 100000000 + 2 + 20000 + 20000 =
// 100040002, which is longer than seven digits and stays whole. Keys in existing language files
// depend on both results.
TEST(NameKey, WrapsIn32BitsAndKeepsLargeOrNegativeNumbersWhole) {
  // 46341 * 46341 passes 2^31 and wraps negative; every limit is then above it.
  EXPECT_EQ(ui::NameKey("\xEB\x94\x85\xEB\x94\x85"), "000000-2147293649");
  // A number of eight digits is not cut.
  EXPECT_EQ(ui::NameKey("\xE2\x9C\x90\xE2\x9C\x90"), "100040002");  // two U+2710
}

class LanguageTablesTest : public HeadlessTest {};

TEST_F(LanguageTablesTest, WithoutAFileEveryEntryIsItsDefault) {
  ui::LoadLanguageTables();
  EXPECT_EQ(ui::Errors.size(), 101u);
  EXPECT_EQ(ui::ButtonCapAItions.size(), 11u);
  EXPECT_EQ(ui::Units.size(), 11u);
  EXPECT_EQ(ui::Functions.size(), 51u);
  EXPECT_EQ(ui::ProgressCaptions.size(), 47u);
  EXPECT_EQ(ui::Errors[29], "Lost object not in curves");
  EXPECT_EQ(ui::ButtonCapAItions[2], "OK");
  EXPECT_EQ(ui::Functions[47], "Replace");
  EXPECT_EQ(ui::ProgressCaptions[3][2], "Inner Area");
  EXPECT_EQ(ui::ProgressCaptions[9][10], "Changes will be done after next function launch.");
  EXPECT_EQ(ui::ProgressCaptions[32][23], "Set master-shape!");
  // The rows differ in length and some are empty, so the length of each row has to be asked for
  // before it is indexed. Row 9 has eleven entries, which makes the index 10 used above its last
  // one.
  const std::pair<int, size_t> lengths[] = {{0, 11}, {1, 26}, {7, 0}, {32, 35}, {44, 2}, {46, 0}};
  for (auto [row, len] : lengths) EXPECT_EQ(ui::ProgressCaptions[row].size(), len) << row;
}

TEST_F(LanguageTablesTest, TheFileReplacesEntriesAndAnEmptyValueEmptiesThem) {
  // Each row of ProgressCaptions has its own section, the row number being part of the section
  // name, and the keys are the three-digit form that IndexKey gives. The built-in table fixes how
  // many keys count: row 9 ends at 010, so 011 adds nothing, and row 7 has no entries at all. A
  // key with nothing after the equals sign differs from a missing key: the first empties the
  // entry, the second leaves the default.
  WriteFile("ini/LangAI.ini",
            "[Errors]\r\n029=Objekt nicht in Kurven\r\n001=\r\n"
            "[buttoncapaitions]\r\n002=Gut\r\n"
            "[ProgressCaptions3]\r\n002=Innen\r\n"
            "[ProgressCaptions7]\r\n000=never read\r\n"
            "[ProgressCaptions9]\r\n011=beyond the row\r\n");
  ui::LoadLanguageTables();
  EXPECT_EQ(ui::Errors[29], "Objekt nicht in Kurven");
  EXPECT_EQ(ui::Errors[1], "");
  EXPECT_EQ(ui::Errors[0], "Create document!");
  EXPECT_EQ(ui::ButtonCapAItions[2], "Gut");
  EXPECT_EQ(ui::ProgressCaptions[3][2], "Innen");
  EXPECT_TRUE(ui::ProgressCaptions[7].empty());
  EXPECT_EQ(ui::ProgressCaptions[9].size(), 11u);
}

// A window with one component of every class the translation knows, and some it does not.
class TTestFm : public vcl::Form {
 public:
  // The class name is a parameter because TranslateForm looks up the section of that name; the
  // last test passes "TForm" to get a window that is not translated.
  explicit TTestFm(std::string cls = "TTestFm") : vcl::Form(nullptr, std::move(cls)) {
    SetCaption("Design");
    // Names the component, since its key is computed from the name. Only controls get the form as
    // parent; menus and menu items are plain components, and the constexpr test keeps SetParent
    // from being compiled for them.
    auto make = [this](auto* c, const char* name) {
      c->Name = name;
      if constexpr (std::is_base_of_v<vcl::Control, std::remove_pointer_t<decltype(c)>>) c->SetParent(this);
      return c;
    };
    button = make(new vcl::Button(this), "OKButton");
    button->SetCaption("OK");
    button->SetHint("design hint");
    label = make(new vcl::Label(this), "Label1");
    label->SetCaption("L");
    edit = make(new vcl::Edit(this), "Edit1");
    edit->SetHint("edit hint");
    combo = make(new vcl::ComboBox(this), "elUnits");
    combo->SetItems({"mm", "m", "inch"});
    // The second item is selected so that the test can tell whether replacing the item texts loses
    // the selection.
    combo->SetItemIndex(1);
    // Attached after the selection is made, so the counter stays at 0 unless the translation
    // itself raises a change.
    combo->OnChange = [this](vcl::Component&) { ++comboChanges; };
    list = make(new vcl::ListView(this), "ListView1");
    list->AddColumn("Name", 100);
    list->AddColumn("Price", 60);
    checks = make(new vcl::CheckListBox(this), "ecOutput");
    checks->AddItem("one");
    checks->AddItem("two", true);
    popup = make(new vcl::PopupMenu(this), "PopupMenu1");
    // The menu is nested three deep, Copy, Cost and deep, one level more than the translation
    // reaches.
    auto* copy = make(new vcl::MenuItem(this), "N4");
    copy->Caption = "Copy";
    popup->Items().Add(copy);
    auto* sub = make(new vcl::MenuItem(this), "N5");
    sub->Caption = "Cost";
    copy->Add(sub);
    auto* deeper = make(new vcl::MenuItem(this), "N6");
    deeper->Caption = "deep";
    sub->Add(deeper);
    toolbar = make(new vcl::ToolBar(this), "ToolBar1");
    for (const char* n : {"ToolButton1", "ToolButton2"}) {
      auto* tb = make(new vcl::ToolButton(this), n);
      // Moves the button from the form, where make put it, to the toolbar, so that it is found
      // through Buttons().
      tb->SetParent(toolbar);
    }
    tree = make(new vcl::TreeView(this), "TreeView1");
    // Tree keys count the nodes in display order across levels: root is 0, child is 1 and second
    // is 2.
    tree->Nodes() = {{"root", {{"child", {}}}}, {"second", {}}};
    bitbtn = make(new vcl::BitBtn(this), "BitBtn1");
    bitbtn->SetCaption("glyph");
    DoCreate();
  }
  vcl::Button* button;
  vcl::Label* label;
  vcl::Edit* edit;
  vcl::ComboBox* combo;
  vcl::ListView* list;
  vcl::CheckListBox* checks;
  vcl::PopupMenu* popup;
  vcl::ToolBar* toolbar;
  vcl::TreeView* tree;
  vcl::BitBtn* bitbtn;
  int comboChanges = 0;
};

class TranslateFormTest : public HeadlessTest {};

TEST_F(TranslateFormTest, ReplacesCaptionsOfEveryKnownClassByItsKeys) {
  using ui::NameKey;
  // The key -1 holds the caption of the window itself.
  std::string s = "[TTestFm]\r\n-1=Window\r\n";
  s += NameKey("OKButton") + "=Fine\r\n";
  s += NameKey("Label1") + "=Text\r\n";
  s += NameKey("Edit1") + "=not a captioned class\r\n";
  s += NameKey("elUnits") + "_0=Millimetre\r\n" + NameKey("elUnits") + "_1=Metre\r\n";
  s += NameKey("ListView1") + "_1=Cost\r\n";
  s += NameKey("ecOutput") + "_0=First\r\n";
  s += NameKey("PopupMenu1") + "_0=Copy to clipboard\r\n" + NameKey("PopupMenu1") + "_0_0=Total\r\n";
  s += NameKey("PopupMenu1") + "_0_0_0=too deep\r\n";
  s += NameKey("ToolBar1") + "_1=Delete\r\n";
  s += NameKey("TreeView1") + "_1=Kind\r\n" + NameKey("TreeView1") + "_2=Second\r\n";
  s += NameKey("BitBtn1") + "=a subclass is not matched\r\n";
  WriteFile("ini/LangAI.ini", s);
  TTestFm form;
  ui::TranslateForm(form);
  EXPECT_EQ(form.Caption(), "Window");
  EXPECT_EQ(form.button->Caption(), "Fine");
  EXPECT_EQ(form.label->Caption(), "Text");
  EXPECT_EQ(form.edit->Text(), "");
  // "inch" has no key and keeps its design text; the two replaced items leave the selection at
  // index 1, and the shown text follows to "Metre" without a change event.
  EXPECT_EQ(form.combo->Items(), (std::vector<std::string>{"Millimetre", "Metre", "inch"}));
  EXPECT_EQ(form.combo->ItemIndex(), 1);
  EXPECT_EQ(form.combo->Text(), "Metre");
  EXPECT_EQ(form.comboChanges, 0);
  EXPECT_EQ(form.list->Columns()[0].Caption, "Name");
  EXPECT_EQ(form.list->Columns()[1].Caption, "Cost");
  EXPECT_EQ(form.checks->Items()[0], "First");
  EXPECT_TRUE(form.checks->Checked(1));
  EXPECT_EQ(form.popup->Items().Items(0)->Caption, "Copy to clipboard");
  EXPECT_EQ(form.popup->Items().Items(0)->Items(0)->Caption, "Total");
  EXPECT_EQ(form.popup->Items().Items(0)->Items(0)->Items(0)->Caption, "deep");
  EXPECT_EQ(form.toolbar->Buttons(1)->Caption(), "Delete");
  EXPECT_EQ(form.tree->Nodes()[0].Children[0].Text, "Kind");
  EXPECT_EQ(form.tree->Nodes()[1].Text, "Second");
  EXPECT_EQ(form.bitbtn->Caption(), "glyph");
}

TEST_F(TranslateFormTest, WithoutFilesTheDesignTextsStay) {
  TTestFm form;
  ui::TranslateForm(form);
  EXPECT_EQ(form.Caption(), "Design");
  EXPECT_EQ(form.button->Caption(), "OK");
  EXPECT_EQ(form.button->Hint(), "design hint");
  EXPECT_EQ(form.edit->Hint(), "edit hint");
  // Hints are switched on only when a hint file was read.
  EXPECT_FALSE(form.button->ShowHint());
}

TEST_F(TranslateFormTest, HintsBreakLinesAtHashAndAnExistingHintFileClearsMissingOnes) {
  WriteFile("ini/HintAI.ini", "[TTestFm]\r\n" + ui::NameKey("Label1") + "=first#second\r\n");
  TTestFm form;
  ui::TranslateForm(form);
  // The hash becomes a lone carriage return, not a CR LF pair.
  EXPECT_EQ(form.label->Hint(), "first\rsecond");
  EXPECT_TRUE(form.label->ShowHint());
  EXPECT_EQ(form.button->Hint(), "");  // the file exists and has no key for it
  EXPECT_TRUE(form.button->ShowHint());
  EXPECT_EQ(form.edit->Hint(), "edit hint");  // an edit keeps its hint as the default
}

TEST_F(TranslateFormTest, OnlyWindowsDerivedDirectlyFromTheFormClassAreTranslated) {
  // The section matches the class name of the window, so the caption stays "Design" because of the
  // parent class and not because a key is missing.
  WriteFile("ini/LangAI.ini", "[TForm]\r\n-1=Window\r\n");
  TTestFm form("TForm");
  EXPECT_NE(form.ParentClassName(), "TForm");
  ui::TranslateForm(form);
  EXPECT_EQ(form.Caption(), "Design");
}

}  // namespace
