/*
 * Edits the cost parameters and the material and service price lists, and writes them to ini files
 * on OK. FormCreate loads everything and Button1Click saves it; in between, the tool buttons
 * change just the rows in memory, so Cancel drops the edits. Each row carries two prices:
 * SubItems[0] is the one shown, in the chosen unit, and SubItems[1] is the stored one, per
 * millimetre. ecUnitsChange derives the first from the second, so it must run after rows are
 * loaded or added. Both lists share one set of handlers, told apart by Tag.
 */
#include "tools/measure/CostConfigForm.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/OsServices.h"
#include "tools/measure/CostAddForm.h"
#include "tools/measure/CostIcons.h"
#include "tools/measure/CostProcedures.h"
#include "ui/CrashLog.h"
#include "ui/FormSetup.h"
#include "ui/IniValues.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"
#include "ui/Text.h"
#include "ui/Units.h"

namespace tools {

namespace {

const char* const kSection = "eCOST";
// Position is part of the stored key: "Service" at index 5 is saved as ecOutput5, so reordering
// would attach saved ticks to other items. The loops to 10 and the ItemEnabled list in FormCreate
// depend on this length as well.
const char* const kOutputs[10] = {"Color",        "Name",          "Material length", "Celect material price",
                                  "Material cost", "Service",      "Middle value",    "Select service price",
                                  "Service cost",  "Common cost"};

// Text that does not parse counts as 0, so one bad price cannot stop a whole list from being
// recalculated.
double NumberOr0(const std::string& text) {
  auto v = ui::ParseFloat(ui::Trim(text));
  return v ? *v : 0;
}

}  // namespace

TCostConfigFm::TCostConfigFm(vcl::Component* owner) : vcl::Form(owner, "TCostConfigFm") {
  Name = "CostConfigFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 522, 458);
  KeyPreview = true;
  ImageList1 = new vcl::ImageList(this);
  ImageList1->Name = "ImageList1";
  // Glyphs 0, 1, 2, 5 and 6 serve the tool buttons, while 3 and 4 are the row icons that IconOf
  // hands out.
  for (int i = 0; i < 7; ++i) ImageList1->Add(CostListGlyph(i));

  PageControl1 = vcl::Make<vcl::PageControl>(this, this, "PageControl1", 4, 4, 514, 416);
  TabSheet1 = vcl::Make<vcl::TabSheet>(this, PageControl1, "TabSheet1", 4, 24, 506, 388);
  TabSheet1->SetCaption("Main");
  TabSheet2 = vcl::Make<vcl::TabSheet>(this, PageControl1, "TabSheet2", 4, 24, 506, 388);
  TabSheet2->SetCaption("Prices");

  auto label = [this](const char* name, const char* caption, int top) {
    auto* l = vcl::Make<vcl::Label>(this, TabSheet1, name, 12, top, 130, 13);
    l->SetCaption(caption);
    return l;
  };
  // top is the caption's position; the 21-high box goes 4 higher to centre on the 13-high text, so
  // row 16 places ecUnits at 12.
  auto combo = [this](const char* name, std::vector<std::string> items, int top) {
    auto* c = vcl::Make<vcl::ComboBox>(this, TabSheet1, name, 150, top - 4, 140, 21);
    c->SetItems(std::move(items));
    c->SetItemIndex(0);
    return c;
  };
  auto length = [this](const char* name, double value, int top) {
    auto* e = vcl::Make<ui::TRaloNumericEdit>(this, TabSheet1, name, 150, top - 4, 140, 21);
    e->SetValueType(ui::vtFloat);
    e->SetDecimal(2);
    e->SetEnableConvert(true);
    e->SetMinKoef(0.001);
    e->SetMaxKoef(1000);
    e->SetKoef(1);
    e->SetValue(value);
    e->SetConvertTo(ui::ctMM);
    return e;
  };
  Label1 = label("Label1", "Units", 16);
  ecUnits = combo("ecUnits", {"M", "inch"}, 16);
  Label2 = label("Label2", "Mark if bigger", 46);
  ecMW = length("ecMW", 980, 46);
  Label3 = label("Label3", "Minimal sheet", 76);
  ecOP = length("ecOP", 0, 76);
  Label4 = label("Label4", "Add to length", 106);
  ecRap = length("ecRap", 0, 106);
  Label6 = label("Label6", "Use as service", 136);
  ecLA = combo("ecLA", {"Area", "Perimeter"}, 136);
  Label7 = label("Label7", "Count sheet as", 166);
  ecSA = combo("ecSA", {"Length", "Area"}, 166);
  ecSort = vcl::Make<vcl::CheckBox>(this, TabSheet1, "ecSort", 150, 192, 200, 17);
  ecSort->SetCaption("Sort by color name");
  Label5 = vcl::Make<vcl::Label>(this, TabSheet1, "Label5", 310, 16, 60, 13);
  Label5->SetCaption("Show");
  ecOutput = vcl::Make<vcl::CheckListBox>(this, TabSheet1, "ecOutput", 310, 34, 186, 150);
  for (const char* item : kOutputs) ecOutput->AddItem(item);
  // Needs TabSheet2 and ImageList1, so it cannot move above their creation.
  BuildPricesPage();

  Button1 = vcl::Make<vcl::Button>(this, this, "Button1", 362, 427, 75, 25);
  Button1->SetCaption("OK");
  Button1->ModalResult = vcl::mrOk;
  OKButton = vcl::Make<vcl::Button>(this, this, "OKButton", 443, 427, 75, 25);
  OKButton->SetCaption("Cancel");
  OKButton->ModalResult = vcl::mrCancel;

  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  ecUnits->OnChange = [this](vcl::Component& s) { ecUnitsChange(s); };
  Button1->OnClick = [this](vcl::Component& s) { Button1Click(s); };
  PageControl1->SetActivePageIndex(0);
  // Comes last because FormCreate fills controls on both pages and so needs them built.
  DoCreate();
}

// Builds the two price groups from one table. The table holds the addresses of the form's own
// pointers, so the loop sets GroupBox1, ecpM and the rest through them.
void TCostConfigFm::BuildPricesPage() {
  struct Group {
    vcl::GroupBox** box;
    const char* name;
    const char* caption;
    vcl::ToolBar** bar;
    const char* barName;
    vcl::ListView** list;
    const char* listName;
    const char* buttons[5];
    int tag;
    int top;
  };
  Group groups[2] = {
      {&GroupBox1, "GroupBox1", "Material", &ToolBar1, "ToolBar1", &ecpM, "ecpM",
       {"ToolButton4", "ToolButton5", "ToolButton6", "ToolButton7", "ToolButton8"}, 1, 4},
      {&GroupBox2, "GroupBox2", "Service", &ToolBar2, "ToolBar2", &ecpC, "ecpC",
       {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton9", "ToolButton10"}, 0, 194},
  };
  // Images, hints and the click handlers below all go by button position, so a change of order has
  // to be made in all of them.
  const int images[5] = {0, 1, 2, 5, 6};
  const char* hints[5] = {"Add", "Delete", "Edit", "Move up", "Move down"};
  for (Group& g : groups) {
    *g.box = vcl::Make<vcl::GroupBox>(this, TabSheet2, g.name, 4, g.top, 496, 188);
    (*g.box)->SetCaption(g.caption);
    *g.bar = vcl::Make<vcl::ToolBar>(this, *g.box, g.barName, 8, 16, 480, 30);
    (*g.bar)->Images = ImageList1;
    (*g.bar)->ButtonWidth = 28;
    (*g.bar)->ButtonHeight = 28;
    ImageList1->Users.push_back(*g.bar);
    for (int i = 0; i < 5; ++i) {
      auto* b = vcl::Make<vcl::ToolButton>(this, *g.bar, g.buttons[i], i * 28, 0, 28, 28);
      b->ImageIndex = images[i];
      // The list gets the same Tag further down, so ListOf finds the right list from a button
      // click or from a double click on a row.
      b->Tag = g.tag;
      b->SetHint(hints[i]);
      b->SetShowHint(true);
    }
    *g.list = vcl::Make<vcl::ListView>(this, *g.box, g.listName, 8, 50, 480, 130);
    (*g.list)->Tag = g.tag;
    (*g.list)->AddColumn("Name", 400);
    (*g.list)->AddColumn("Price", 60);
    (*g.list)->SetSmallImages(ImageList1);
    ImageList1->Users.push_back(*g.list);
    (*g.list)->OnDblClick = [this](vcl::Component& s) { ToolButton6Click(s); };
    // Handlers are attached by position because the names differ between the bars: the fourth
    // button is ToolButton7 in one and ToolButton9 in the other, yet both move a row up.
    auto* bar = *g.bar;
    bar->Buttons(0)->OnClick = [this](vcl::Component& s) { ToolButton4Click(s); };
    bar->Buttons(1)->OnClick = [this](vcl::Component& s) { ToolButton5Click(s); };
    bar->Buttons(2)->OnClick = [this](vcl::Component& s) { ToolButton6Click(s); };
    bar->Buttons(3)->OnClick = [this](vcl::Component& s) { ToolButton7Click(s); };
    bar->Buttons(4)->OnClick = [this](vcl::Component& s) { ToolButton8Click(s); };
  }
}

void TCostConfigFm::FormCreate(vcl::Component&) {
  ui::SetupToolWindow(*this);
  ui::TranslateForm(*this);
  for (int i = 0; i < 10; ++i) ecOutput->SetChecked(i, true);
  ui::PersistControls(*TabSheet1, CostConfigPath, kSection, true, 0);
  {
    auto ini = platform::Os().OpenIni(CostConfigPath);
    // These ticks have their own keys, apart from what PersistControls restores; a missing key
    // leaves the item ticked.
    for (int i = 0; i < 10; ++i) {
      ecOutput->SetChecked(i, ui::ReadIniBool(*ini, kSection, "ecOutput" + std::to_string(i), true));
    }
  }
  // "Color" and "Name" are always shown.
  ecOutput->SetChecked(0, true);
  ecOutput->SetChecked(1, true);
  ecOutput->ItemEnabled = {false, false, true, true, true, true, true, true, true, true};
  LoadPriceList(CostSheetPath, *ecpM);
  LoadPriceList(CostCutPath, *ecpC);
  // The rows were loaded with a shown price of "0"; this call fills in the real one for the
  // restored unit.
  ecUnitsChange(*ecUnits);
}

void TCostConfigFm::LoadPriceList(const char* path, vcl::ListView& list) {
  list.ClearItems();
  auto ini = platform::Os().OpenIni(path);
  // Each section name is an entry's name and its Cost key the stored price, read as 0 when absent.
  for (const std::string& section : ini->ReadSections())
    list.AddItem({section, {"0", ui::FormatGeneral(ui::ReadIniFloat(*ini, section, "Cost", 0))}, IconOf(list)});
}

void TCostConfigFm::FormKeyPress(vcl::Component&, char16_t& key) { ui::CloseOnEscape(*this, key); }

void TCostConfigFm::ecUnitsChange(vcl::Component&) {
  const int index = ecUnits->ItemIndex();
  if (index != 0 && index != 1) return;
  // ecUnits offers no millimetres, so its indexes 0 and 1 are shifted to 1 for metres and 2 for
  // inches, the numbering SetEditUnits takes.
  ui::SetEditUnits(*this, index == 0 ? 1 : 2, 0);
  // Millimetres per unit: a stored price of 0.25 is shown as 250 per metre or 6.35 per inch. The
  // stored price itself is not touched, so switching back and forth loses nothing.
  const double factor = index == 0 ? 1000 : 25.4;
  for (vcl::ListView* list : {ecpM, ecpC})
    for (int i = 0; i < static_cast<int>(list->Items().size()); ++i) {
      vcl::ListItem item = list->Items()[static_cast<size_t>(i)];
      // Guarantees both prices exist before they are indexed.
      item.SubItems.resize(2);
      item.SubItems[0] = ui::FormatGeneral(NumberOr0(item.SubItems[1]) * factor);
      list->SetItem(i, item);
    }
}

// The whole list in one write (a temporary file renamed over the old one), so a failure midway
// leaves the old list whole. A name met twice keeps one section, its first place and last price,
// as writing key by key did.
void TCostConfigFm::SavePriceList(const char* path, const vcl::ListView& list) {
  ui::CreateFolderPath(CostFolder);
  std::vector<std::pair<std::string, std::string>> sections;
  std::unordered_map<std::string, size_t> index;  // upper-cased name -> section
  sections.reserve(list.Items().size());
  for (const auto& item : list.Items()) {
    // Mixing a string with a literal makes the conditional yield a temporary, which the const
    // reference keeps alive for this turn of the loop.
    const std::string& price = item.SubItems.size() > 1 ? item.SubItems[1] : "0";
    // Keys are upper-cased, so names differing in case are one entry. Acrylic 0.25, Film 0.1,
    // ACRYLIC 0.3 is saved as Acrylic 0.3, then Film 0.1.
    auto [it, added] = index.emplace(ui::UpperCase(item.Caption), sections.size());
    if (added)
      sections.emplace_back(item.Caption, price);
    else
      sections[it->second].second = price;
  }
  // An empty list gives empty text, which is still written, so deleting the last entry also
  // empties the file.
  std::string text;
  for (const auto& [name, price] : sections) text += "[" + name + "]\r\nCost=" + price + "\r\n";
  // A failed write is logged rather than thrown, so a failure on the first list does not keep
  // Button1Click from saving the second.
  if (!platform::Os().WriteTextFile(path, text))
    ui::LogCrash(std::string("The price list could not be written: ") + path);
}

void TCostConfigFm::Button1Click(vcl::Component&) {
  ui::ShowMessageBox(ui::ProgressCaptions[ui::lang::kCostCaptions][ui::lang::kCostChangesLater]);
  ui::PersistControls(*TabSheet1, CostConfigPath, kSection, true, 1);
  {
    // Writes the same ten keys that FormCreate reads back.
    auto ini = platform::Os().OpenIni(CostConfigPath);
    for (int i = 0; i < 10; ++i)
      ini->WriteString(kSection, "ecOutput" + std::to_string(i), ecOutput->Checked(i) ? "1" : "0");
  }
  SavePriceList(CostSheetPath, *ecpM);
  SavePriceList(CostCutPath, *ecpC);
}

vcl::ListView& TCostConfigFm::ListOf(vcl::Component& sender) { return sender.Tag == 1 ? *ecpM : *ecpC; }

void TCostConfigFm::ToolButton4Click(vcl::Component& sender) {
  vcl::ListView& list = ListOf(sender);
  auto add = std::make_unique<TCostAddFm>(nullptr);
  // With the unit's factor as Koef, Value() is taken as the stored price directly, without the
  // division that ToolButton6Click makes.
  add->Edit2->SetKoef(ecUnits->ItemIndex() == 0 ? 1000 : 25.4);
  if (add->ShowModal() == vcl::mrOk && !add->Edit1->Text().empty()) {
    list.AddItem({add->Edit1->Text(), {"0", ui::FormatGeneral(add->Edit2->Value())}, IconOf(list)});
    // Works out the shown price of the new row, which was added as "0".
    ecUnitsChange(*ecUnits);
  }
}

void TCostConfigFm::ToolButton5Click(vcl::Component& sender) {
  vcl::ListView& list = ListOf(sender);
  // Selected() is negative when no row is chosen.
  if (!list.Items().empty() && list.Selected() >= 0) list.DeleteItem(list.Selected());
}

void TCostConfigFm::ToolButton6Click(vcl::Component& sender) {
  vcl::ListView& list = ListOf(sender);
  const int row = list.Selected();
  if (list.Items().empty() || row < 0) return;
  vcl::ListItem item = list.Items()[static_cast<size_t>(row)];
  item.SubItems.resize(2);
  auto edit = std::make_unique<TCostAddFm>(nullptr);
  edit->Edit1->SetText(item.Caption);
  // Here Koef stays 1 and the shown price is edited, so it is divided back on OK: 250 per metre is
  // stored as 0.25.
  edit->Edit2->SetValue(NumberOr0(item.SubItems[0]));
  if (edit->ShowModal() == vcl::mrOk && !edit->Edit1->Text().empty()) {
    item.Caption = edit->Edit1->Text();
    item.SubItems[0] = edit->Edit2->Text();
    item.SubItems[1] = ui::FormatGeneral(edit->Edit2->Value() / (ecUnits->ItemIndex() == 0 ? 1000 : 25.4));
    list.SetItem(row, item);
  }
}

void TCostConfigFm::ToolButton7Click(vcl::Component& sender) {
  vcl::ListView& list = ListOf(sender);
  const int row = list.Selected();
  if (row <= 0) return;
  const vcl::ListItem copy = list.Items()[static_cast<size_t>(row)];
  // Moving C up in A, B, C: the copy goes in at 1, giving A, C, B, C, and the original has slid to
  // row + 1 = 3, where it is deleted. The selection follows the copy.
  const int inserted = list.InsertItem(row - 1, copy);
  list.DeleteItem(row + 1);
  list.SetSelected(inserted);
}

void TCostConfigFm::ToolButton8Click(vcl::Component& sender) {
  vcl::ListView& list = ListOf(sender);
  const int row = list.Selected();
  const int count = static_cast<int>(list.Items().size());
  if (row < 0 || row >= count - 1) return;
  const vcl::ListItem copy = list.Items()[static_cast<size_t>(row)];
  // Moving A down in A, B, C: the copy goes in at 2, giving A, B, A, C. The original, above the
  // insertion, is still at row 0, and deleting it leaves the copy at row + 1.
  list.InsertItem(row + 2, copy);
  list.DeleteItem(row);
  list.SetSelected(row + 1);
}

}  // namespace tools
