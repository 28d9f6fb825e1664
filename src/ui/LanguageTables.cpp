/*
 * Holds the program's text tables and translates its windows. LoadLanguageTables first fills the
 * shared tables with the built-in English texts, then reads each slot from the language file with
 * the present text as default, so a missing entry keeps the English. TranslateForm works the same
 * way on captions, in a section named after the form's class with keys that NameKey computes from
 * component names, and then makes a second pass for hints. The tables start empty, so they must be
 * reset or loaded before code indexes them.
 */
#include "ui/LanguageTables.h"

#include <cstdint>

#include "platform/OsServices.h"
#include "ui/Text.h"
#include "ui/vcl/Form.h"

namespace ui {

const char* const LanguageFilePath = "c:\\Ralo\\ini\\LangAI.ini";
const char* const HintFilePath = "c:\\Ralo\\ini\\HintAI.ini";

std::vector<std::string> Errors;
std::vector<std::string> ButtonCapAItions;
std::vector<std::string> Units;
std::vector<std::string> Functions;
std::vector<std::vector<std::string>> ProgressCaptions;

namespace {

// Lengths of the ProgressCaptions rows; rows not listed are empty.
constexpr int kRowLength[47] = {11, 26, 7, 4, 10, 5, 4, 0, 13, 11, 0, 10, 11, 0, 0, 0,
                                0,  0,  0, 0, 2,  2, 0, 0, 5,  0,  0, 0,  2,  0, 2, 0,
                                35, 3,  0, 0, 0,  0, 0, 0, 0,  0,  6, 5,  2,  0, 0};

// The index is not checked: it must lie below the size that ResetLanguageTables gave the table.
void Set(std::vector<std::string>& t, int i, const char* text) { t[static_cast<size_t>(i)] = text; }

}  // namespace

void ResetLanguageTables() {
  // assign replaces the whole contents, so no text of an earlier load remains. The high indices in
  // LoadLanguageTables are these sizes less one and must change with them.
  Errors.assign(101, {});
  ButtonCapAItions.assign(11, {});
  Units.assign(11, {});
  Functions.assign(51, {});
  ProgressCaptions.assign(47, {});
  for (int n = 0; n < 47; ++n) ProgressCaptions[static_cast<size_t>(n)].assign(kRowLength[n], {});

  Set(Errors, 0, "Create document!");
  Set(Errors, 1, "Select objects!");
  Set(Errors, 29, "Lost object not in curves");

  const char* buttons[] = {"Yes", "No", "OK", "Cancel", "Close", "Stopping", "Stop", "Continue"};
  for (int i = 0; i < 8; ++i) Set(ButtonCapAItions, i, buttons[i]);

  // Slots 6 and 7 have no built-in text, but the loader still looks them up in the file.
  Set(Units, 0, "itms");
  Set(Units, 1, "mm");
  Set(Units, 2, "sm");
  Set(Units, 3, "M");
  Set(Units, 4, "M2");
  Set(Units, 5, "inch");
  Set(Units, 8, "h");
  Set(Units, 9, "m");
  Set(Units, 10, "s");

  Set(Functions, 2, "Perimeter");
  Set(Functions, 3, "Area");
  Set(Functions, 4, "Cost");
  Set(Functions, 25, "Lines");
  Set(Functions, 26, "Grid");
  Set(Functions, 27, "Cropmarks");
  Set(Functions, 38, "Bound box");
  Set(Functions, 39, "Align");
  Set(Functions, 41, "Set size");
  Set(Functions, 47, "Replace");

  auto& pc3 = ProgressCaptions[3];
  Set(pc3, 0, "Object Area");
  Set(pc3, 1, "Outer Area");
  Set(pc3, 2, "Inner Area");
  Set(pc3, 3, "Bitmap Area");

  auto& pc9 = ProgressCaptions[9];
  // These eleven texts fill row 9 exactly; a longer list needs a larger kRowLength[9] and loop
  // bound.
  const char* cost[] = {"Name",          "Sheet", "Sheet price", "Price",  "Cutting", "Mid.",
                        "Cutting Price", "Price", "Common",      "Common",
                        "Changes will be done after next function launch."};
  for (int i = 0; i < 11; ++i) Set(pc9, i, cost[i]);

  auto& pc32 = ProgressCaptions[32];
  Set(pc32, 12, "Select ONE shape!");
  Set(pc32, 23, "Set master-shape!");
}

void LoadLanguageTable(std::vector<std::string>& table, int highIndex, const std::string& iniPath,
                       const std::string& section) {
  // highIndex is inclusive, so an empty row arrives as -1 and returns before the file is opened.
  if (highIndex < 0) return;
  auto ini = platform::Os().OpenIni(iniPath);
  // The second bound keeps the loop inside a table shorter than highIndex says.
  for (int i = 0; i <= highIndex && i < static_cast<int>(table.size()); ++i)
    table[static_cast<size_t>(i)] =
        ini->ReadString(section, IndexKey(i), table[static_cast<size_t>(i)]);
}

void LoadLanguageTables() {
  // Has to come first: it gives the tables their sizes, without which nothing would be read, and
  // the defaults, without which a second load would fall back on the previous texts.
  ResetLanguageTables();
  LoadLanguageTable(Errors, 100, LanguageFilePath, "Errors");
  LoadLanguageTable(ButtonCapAItions, 10, LanguageFilePath, "ButtonCapAItions");
  LoadLanguageTable(Units, 10, LanguageFilePath, "Units");
  LoadLanguageTable(Functions, 50, LanguageFilePath, "Functions");
  // The row number in the section name is plain, as in ProgressCaptions3, while the keys inside
  // are padded to three digits.
  for (int n = 0; n < 47; ++n) {
    auto& row = ProgressCaptions[static_cast<size_t>(n)];
    LoadLanguageTable(row, static_cast<int>(row.size()) - 1, LanguageFilePath,
                      "ProgressCaptions" + std::to_string(n));
  }
}

// Pads to three digits: 7 is below 10 and 100 and becomes "007", 42 is below 100 alone and becomes
// "042", and 100 stays as it is.
std::string IndexKey(int index) {
  std::string s = std::to_string(index);
  for (int k = 1, p = 10; k <= 2; ++k, p *= 10)
    if (p > index) s = "0" + s;
  return s;
}

// Sums the length, the products of character pairs 1-2 to 11-12, all characters, and the first and
// last once more. "OK" gives 2 + 79 * 75 + 154 + 154 = 6235, padded to "0006235". Entries in the
// language and hint files are found by this number, so renaming a component or changing the sum
// cuts them off.
std::string NameKey(const std::string& name) {
  std::u16string c = ToUtf16(name);
  const int n = static_cast<int>(c.size());
  // 32-bit signed arithmetic that wraps on overflow, done in unsigned to stay defined.
  uint32_t h = static_cast<uint32_t>(n);
  for (int k = 0; k < 6; ++k) {
    int a = 2 * k, b = 2 * k + 1;  // 0-based indices of c(2k+1), c(2k+2)
    // A pair counts only when both characters exist; the odd last one of a short name enters
    // through the sums below.
    if (n > b) h += static_cast<uint32_t>(c[static_cast<size_t>(a)]) * c[static_cast<size_t>(b)];
  }
  for (char16_t ch : c) h += ch;
  if (n > 0) h += static_cast<uint32_t>(c.front()) + c.back();
  int32_t v = static_cast<int32_t>(h);
  std::string s = std::to_string(v);
  // Each limit above the value adds one zero, so a small number comes out with seven digits.
  for (int32_t limit : {10, 100, 1000, 10000, 100000, 1000000})
    if (v < limit) s = "0" + s;
  return s;
}

namespace {

void TranslateCaptions(vcl::Component& c, platform::IniFile& lang, const std::string& section) {
  const std::string& cls = c.ClassName();
  const std::string base = NameKey(c.Name);
  // The present text is the default, so a key missing from the file leaves the caption as it is.
  auto read = [&](const std::string& key, const std::string& current) {
    return lang.ReadString(section, key, current);
  };
  if (cls == "TGroupBox" || cls == "TCheckBox" || cls == "TLabel" || cls == "TButton" ||
      cls == "TSpeedButton" || cls == "TRadioButton" || cls == "TTabSheet") {
    auto& ctl = static_cast<vcl::Control&>(c);
    ctl.SetCaption(read(base, ctl.Caption()));
  } else if (cls == "TComboBox") {
    auto& cb = static_cast<vcl::ComboBox&>(c);
    // Translating raises no change event and keeps the selection.
    int index = cb.ItemIndex();
    auto handler = std::move(cb.OnChange);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly before the
    // items change.
    cb.OnChange = nullptr;
    auto items = cb.Items();
    for (size_t i = 0; i < items.size(); ++i) items[i] = read(base + "_" + std::to_string(i), items[i]);
    cb.SetItems(items);
    cb.SetItemIndex(index);
    cb.OnChange = std::move(handler);
  } else if (cls == "TTreeView") {
    auto& tv = static_cast<vcl::TreeView&>(c);
    auto nodes = tv.FlatNodes();
    for (size_t i = 0; i < nodes.size(); ++i)
      nodes[i]->Text = read(base + "_" + std::to_string(i), nodes[i]->Text);
    // The texts were written straight into the nodes, so the tree has to be told of the change.
    tv.NodesChanged();
  } else if (cls == "TListView") {
    auto& lv = static_cast<vcl::ListView&>(c);
    for (size_t i = 0; i < lv.Columns().size(); ++i)
      lv.SetColumnCaption(static_cast<int>(i),
                          read(base + "_" + std::to_string(i), lv.Columns()[i].Caption));
  } else if (cls == "TCheckListBox") {
    auto& lb = static_cast<vcl::CheckListBox&>(c);
    for (size_t i = 0; i < lb.Items().size(); ++i)
      lb.SetItem(static_cast<int>(i), read(base + "_" + std::to_string(i), lb.Items()[i]));
  } else if (cls == "TMainMenu" || cls == "TPopupMenu") {
    auto& root = static_cast<vcl::Menu&>(c).Items();
    for (int i = 0; i < root.Count(); ++i) {
      vcl::MenuItem* item = root.Items(i);
      std::string key = base + "_" + std::to_string(i);
      item->Caption = read(key, item->Caption);
      for (int j = 0; j < item->Count(); ++j)
        item->Items(j)->Caption = read(key + "_" + std::to_string(j), item->Items(j)->Caption);
    }
    // The captions are plain fields, so the menu is notified once after the loop.
    c.Notify(platform::Prop::Menu);
  } else if (cls == "TToolBar") {
    auto& tb = static_cast<vcl::ToolBar&>(c);
    for (int i = 0; i < tb.ButtonCount(); ++i)
      tb.Buttons(i)->SetCaption(read(base + "_" + std::to_string(i), tb.Buttons(i)->Caption()));
  }
}

void TranslateHint(vcl::Component& c, platform::IniFile& hints, const std::string& section,
                   bool hintFileExists) {
  const std::string& cls = c.ClassName();
  const std::string key = NameKey(c.Name);
  // Also switches hints on for the control; "#" in the file stands for a line break.
  auto apply = [&](std::string value) {
    auto& ctl = static_cast<vcl::Control&>(c);
    ctl.SetShowHint(true);
    ctl.SetHint(ReplaceAll(std::move(value), "#", "\r"));
  };
  if (cls == "TEdit") {
    // An edit's own hint is the default, so a missing entry keeps it.
    std::string value = hints.ReadString(section, key, static_cast<vcl::Control&>(c).Hint());
    if (!value.empty()) apply(value);
  } else if (cls == "TCheckBox" || cls == "TLabel" || cls == "TComboBox" || cls == "TButton") {
    std::string value = hints.ReadString(section, key, "");
    // These classes have an empty default. With a hint file present, a missing entry therefore
    // clears the hint set in code; without the file that hint stays.
    if (!value.empty() || hintFileExists) apply(value);
  }
}

}  // namespace

void TranslateForm(vcl::Form& form) {
  auto& p = platform::Os();
  bool hintFileExists = p.FileExists(HintFilePath);
  auto lang = p.OpenIni(LanguageFilePath);
  auto hints = p.OpenIni(HintFilePath);
  // Forms derived from another window class keep their texts.
  if (form.ParentClassName() != "TForm") return;
  // Windows of one class share a section, whatever their Name.
  const std::string section = form.ClassName();
  form.SetCaption(lang->ReadString(section, "-1", form.Caption()));
  for (int i = 0; i < form.ComponentCount(); ++i) {
    vcl::Component* c = form.Components(i);
    if (c->ComponentIndex() >= 0) TranslateCaptions(*c, *lang, section);
  }
  for (int i = 0; i < form.ComponentCount(); ++i) {
    vcl::Component* c = form.Components(i);
    if (c->ComponentIndex() >= 0) TranslateHint(*c, *hints, section, hintFileExists);
  }
}

}  // namespace ui
