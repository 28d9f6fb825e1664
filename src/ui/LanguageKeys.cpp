/*
 * Lists the keys under which a form's captions and hints are looked up, with the texts they hold
 * now. CaptionKeys walks the components in TranslateForm's order and leaves the branching by class
 * to CaptionsOf; HintKeys makes its own walk. The branches mirror TranslateCaptions and
 * TranslateHint in LanguageTables.cpp, so a class added on one side must be added on the other, or
 * the lists no longer match the lookups.
 */
#include "ui/LanguageKeys.h"

#include "ui/LanguageTables.h"
#include "ui/Text.h"
#include "ui/vcl/Form.h"

namespace ui {

namespace {

// The same test as in TranslateForm: a form derived from another window class yields an empty
// list.
bool Translated(vcl::Form& form) { return form.ParentClassName() == "TForm"; }

// The same classes, by exact name, as TranslateForm's caption pass.
void CaptionsOf(vcl::Component& c, std::vector<TextKey>& keys) {
  const std::string& cls = c.ClassName();
  const std::string base = NameKey(c.Name);
  auto add = [&](std::string key, std::string part, std::string text) {
    keys.push_back({std::move(key), c.Name, cls, std::move(part), std::move(text)});
  };
  // The index is not padded, unlike IndexKey's: item 12 of base 0001234 is 0001234_12.
  auto indexed = [&](size_t i) { return base + "_" + std::to_string(i); };
  if (cls == "TGroupBox" || cls == "TCheckBox" || cls == "TLabel" || cls == "TButton" ||
      cls == "TSpeedButton" || cls == "TRadioButton" || cls == "TTabSheet") {
    // The cast is unchecked and relies on the class names tested above, so a name added there must
    // belong to a vcl::Control.
    add(base, "", static_cast<vcl::Control&>(c).Caption());
  } else if (cls == "TComboBox") {
    const auto& items = static_cast<vcl::ComboBox&>(c).Items();
    for (size_t i = 0; i < items.size(); ++i) add(indexed(i), "item " + std::to_string(i), items[i]);
  } else if (cls == "TTreeView") {
    auto nodes = static_cast<vcl::TreeView&>(c).FlatNodes();
    for (size_t i = 0; i < nodes.size(); ++i) add(indexed(i), "node " + std::to_string(i), nodes[i]->Text);
  } else if (cls == "TListView") {
    const auto& columns = static_cast<vcl::ListView&>(c).Columns();
    for (size_t i = 0; i < columns.size(); ++i) add(indexed(i), "column " + std::to_string(i), columns[i].Caption);
  } else if (cls == "TCheckListBox") {
    const auto& items = static_cast<vcl::CheckListBox&>(c).Items();
    for (size_t i = 0; i < items.size(); ++i) add(indexed(i), "item " + std::to_string(i), items[i]);
  } else if (cls == "TMainMenu" || cls == "TPopupMenu") {
    auto& root = static_cast<vcl::Menu&>(c).Items();
    for (int i = 0; i < root.Count(); ++i) {
      const vcl::MenuItem* item = root.Items(i);
      const std::string part = "item " + std::to_string(i) + " " + item->Name;
      add(indexed(static_cast<size_t>(i)), part, item->Caption);
      // Keys go two levels deep, as in TranslateCaptions; children of a sub-item get none.
      for (int j = 0; j < item->Count(); ++j)
        add(indexed(static_cast<size_t>(i)) + "_" + std::to_string(j),
            part + ", sub-item " + std::to_string(j) + " " + item->Items(j)->Name, item->Items(j)->Caption);
    }
  } else if (cls == "TToolBar") {
    auto& tb = static_cast<vcl::ToolBar&>(c);
    for (int i = 0; i < tb.ButtonCount(); ++i)
      add(indexed(static_cast<size_t>(i)), "button " + std::to_string(i), tb.Buttons(i)->Caption());
  }
}

}  // namespace

std::vector<TextKey> CaptionKeys(vcl::Form& form) {
  std::vector<TextKey> keys;
  if (!Translated(form)) return keys;
  keys.push_back({"-1", "", form.ClassName(), "the window caption", form.Caption()});
  for (int i = 0; i < form.ComponentCount(); ++i) {
    vcl::Component* c = form.Components(i);
    // TranslateForm skips components with a negative index too.
    if (c->ComponentIndex() >= 0) CaptionsOf(*c, keys);
  }
  return keys;
}

std::vector<TextKey> HintKeys(vcl::Form& form) {
  std::vector<TextKey> keys;
  if (!Translated(form)) return keys;
  for (int i = 0; i < form.ComponentCount(); ++i) {
    vcl::Component* c = form.Components(i);
    const std::string& cls = c->ClassName();
    if (c->ComponentIndex() < 0) continue;
    // The key has no index, as a combo box has one hint however many items it holds. Line breaks
    // become "#" to keep the value on one INI line; TranslateHint turns them back.
    if (cls == "TEdit" || cls == "TCheckBox" || cls == "TLabel" || cls == "TComboBox" || cls == "TButton")
      keys.push_back({NameKey(c->Name), c->Name, cls, "hint",
                      ReplaceAll(static_cast<vcl::Control*>(c)->Hint(), "\r", "#")});
  }
  return keys;
}

}  // namespace ui
