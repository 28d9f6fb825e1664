/*
 * Renders a window and the components it lists, either as JSON through a JsonStream or as text
 * lines. Read gathers what both forms share: state, caption and edit text. Each writer then probes
 * the control with dynamic_cast for the kinds that hold more, such as items, checks or table rows.
 * The JSON lists every component, while the text leaves out the invisible ones that have neither
 * caption nor text. Line breaks and column widths are worked out only for the text.
 */
#include "Describe.h"

#include <algorithm>
#include <sstream>

#include "Json.h"
#include "ui/RaloNumericEdit.h"

namespace cli {

namespace {

// Compares exact class names, so a control whose ClassName is not listed shows no caption in
// either output, even if it derives from a listed class.
bool HasCaption(const std::string& cls) {
  static const char* const kinds[] = {"TLabel",   "TButton",   "TBitBtn",  "TSpeedButton", "TCheckBox",
                                      "TRadioButton", "TGroupBox", "TTabSheet", "TPanel", "TToolButton"};
  return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return cls == k; });
}

void Strings(JsonStream& j, const std::vector<std::string>& v) {
  j.BeginArray(true);
  for (const std::string& s : v) j.String(s);
  j.EndArray();
}

// What a component shows, read once for both outputs.
struct Shown {
  // Both casts may fail: a component that is neither control nor menu item has two null pointers
  // here.
  const vcl::Control* ctl;
  const vcl::MenuItem* item;
  bool enabled, visible;
  // Points into the component, as text does, so a Shown must not outlive it or a change to its
  // strings.
  const std::string* caption = nullptr;  // labels, buttons, menu items...
  const std::string* text = nullptr;     // edits
};

Shown Read(const vcl::Component& c) {
  Shown s{dynamic_cast<const vcl::Control*>(&c), dynamic_cast<const vcl::MenuItem*>(&c), true, false};
  s.enabled = s.ctl ? s.ctl->Enabled() : (s.item ? s.item->Enabled : true);
  // A menu item that is no control counts as visible, any other component that is no control as
  // hidden.
  s.visible = s.ctl ? s.ctl->Visible() : s.item != nullptr;
  if (s.item) s.caption = &s.item->Caption;
  if (s.ctl && HasCaption(c.ClassName())) s.caption = &s.ctl->Caption();
  // A dynamic_cast of a null ctl gives null, so the casts here and in the writers need no test
  // before them.
  if (auto* e = dynamic_cast<const vcl::Edit*>(s.ctl)) s.text = &e->Text();
  return s;
}

void WriteComponentJson(const vcl::Component& c, JsonStream& j) {
  const Shown s = Read(c);
  j.BeginObject();
  j.Key("name").String(c.Name);
  j.Key("class").String(c.ClassName());
  j.Key("enabled").Bool(s.enabled);
  j.Key("visible").Bool(s.visible);
  if (s.item) j.Key("caption").String(*s.caption);
  // Only controls have more to tell; the object has to be closed on this way out too.
  if (!s.ctl) return j.EndObject();
  // The test for item keeps the caption key from being written twice.
  if (!s.item && s.caption) j.Key("caption").String(*s.caption);
  if (s.text) {
    j.Key("text").String(*s.text);
    if (auto* n = dynamic_cast<const ui::TRaloNumericEdit*>(s.ctl)) j.Key("value").Number(n->Value());
  }
  if (auto* cb = dynamic_cast<const vcl::CheckBox*>(s.ctl)) j.Key("checked").Bool(cb->Checked());
  if (auto* combo = dynamic_cast<const vcl::ComboBox*>(s.ctl)) {
    Strings(j.Key("items"), combo->Items());
    j.Key("index").Number(combo->ItemIndex());
  }
  // The checked kind is asked first and the plain list box only in the else, so items is written
  // once for a control that is both.
  if (auto* clb = dynamic_cast<const vcl::CheckListBox*>(s.ctl)) {
    Strings(j.Key("items"), clb->Items());
    j.Key("checked").BeginArray(true);
    for (size_t i = 0; i < clb->Items().size(); ++i) j.Bool(clb->Checked(static_cast<int>(i)));
    j.EndArray();
  } else if (auto* lb = dynamic_cast<const vcl::ListBox*>(s.ctl)) {
    Strings(j.Key("items"), lb->Items());
  }
  if (auto* lv = dynamic_cast<const vcl::ListView*>(s.ctl)) {
    j.Key("columns").BeginArray(true);
    for (auto& col : lv->Columns()) j.String(col.Caption);
    j.EndArray();
    // Row after row as the list holds them: caption first, then the cells.
    j.Key("items").BeginArray(false);
    for (const auto& it : lv->Items()) {
      j.BeginArray(true);
      j.String(it.Caption);
      for (auto& cell : it.SubItems) j.String(cell);
      j.EndArray();
    }
    j.EndArray();
  }
  if (auto* pb = dynamic_cast<const vcl::ProgressBar*>(s.ctl)) j.Key("position").Number(pb->Position());
  if (auto* pc = dynamic_cast<const vcl::PageControl*>(s.ctl)) j.Key("index").Number(pc->ActivePageIndex());
  j.EndObject();
}

// Carriage returns shown as the line breaks they are.
std::string Lines(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both "a\r\nb" and "a\rb" become a, a new line, four spaces and b; a lone \n is copied
    // without the indent.
    if (s[i] == '\r') {
      out += "\n    ";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\t') {
      out += "    ";
    } else {
      out += s[i];
    }
  }
  return out;
}

// Characters as a terminal shows them: UTF-8 continuation bytes take no column.
size_t Columns(const std::string& s) {
  size_t n = 0;
  // An "é" in UTF-8 is C3 A9; A9 masked with C0 is 80 and is not counted, which leaves one column.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The list view's columns and rows as a table, each column as wide as its widest cell; read twice
// from the list (widths, then lines) instead of copied.
void WriteTable(const vcl::ListView& lv, std::ostream& out) {
  std::vector<size_t> width;
  auto measure = [&](size_t i, const std::string& cell) {
    // One push is enough because each row is measured from cell 0 upwards, so i is at most the
    // current size; rows longer than the header add columns.
    if (width.size() <= i) width.push_back(0);
    width[i] = std::max(width[i], Columns(cell));
  };
  for (size_t i = 0; i < lv.Columns().size(); ++i) measure(i, lv.Columns()[i].Caption);
  for (const auto& it : lv.Items()) {
    measure(0, it.Caption);
    for (size_t i = 0; i < it.SubItems.size(); ++i) measure(i + 1, it.SubItems[i]);
  }
  auto cell = [&](size_t i, const std::string& text, bool last) {
    out << text;
    // The subtraction cannot wrap below zero, since the first pass measured these same cells. With
    // width 6, "Area" gets 4 spaces: 2 to fill and 2 between columns. The last cell gets none.
    if (!last) out << std::string(width[i] - Columns(text) + 2, ' ');
  };
  out << "      ";
  for (size_t i = 0; i < lv.Columns().size(); ++i) cell(i, lv.Columns()[i].Caption, i + 1 == lv.Columns().size());
  out << "\n";
  for (const auto& it : lv.Items()) {
    out << "      ";
    cell(0, it.Caption, it.SubItems.empty());
    for (size_t i = 0; i < it.SubItems.size(); ++i) cell(i + 1, it.SubItems[i], i + 1 == it.SubItems.size());
    out << "\n";
  }
}

// The items of a combo box or list box, the chosen one or the checked ones marked.
void WriteItems(const std::vector<std::string>& items, int index, const vcl::CheckListBox* checks, std::ostream& out) {
  for (size_t i = 0; i < items.size(); ++i) {
    // Plain and checked list boxes pass -1, which marks nothing.
    std::string mark = index >= 0 && static_cast<size_t>(index) == i ? "> " : "  ";
    if (checks) mark = checks->Checked(static_cast<int>(i)) ? "[x] " : "[ ] ";
    out << "      " << mark << Lines(items[i]) << "\n";
  }
}

void WriteComponentText(const vcl::Component& c, std::ostream& out) {
  const Shown s = Read(c);
  if (!s.visible && !s.caption && !s.text) return;
  out << "  " << c.Name << " (" << c.ClassName() << ")";
  if (!s.enabled) out << " disabled";
  if (!s.visible) out << " hidden";
  if (s.caption) out << ": " << Lines(*s.caption);
  if (s.text) out << ": " << Lines(*s.text);
  if (auto* n = dynamic_cast<const ui::TRaloNumericEdit*>(s.ctl)) out << " = " << JsonNumber(n->Value());
  if (auto* cb = dynamic_cast<const vcl::CheckBox*>(s.ctl)) out << (cb->Checked() ? " [x]" : " [ ]");
  out << "\n";
  if (auto* combo = dynamic_cast<const vcl::ComboBox*>(s.ctl))
    WriteItems(combo->Items(), combo->ItemIndex(), nullptr, out);
  else if (auto* clb = dynamic_cast<const vcl::CheckListBox*>(s.ctl))
    WriteItems(clb->Items(), -1, clb, out);
  else if (auto* lb = dynamic_cast<const vcl::ListBox*>(s.ctl))
    WriteItems(lb->Items(), -1, nullptr, out);
  if (auto* lv = dynamic_cast<const vcl::ListView*>(s.ctl)) WriteTable(*lv, out);
}

}  // namespace

void WriteFormJson(const vcl::Form& form, JsonStream& j) {
  j.BeginObject();
  j.Key("class").String(form.ClassName());
  j.Key("name").String(form.Name);
  j.Key("caption").String(form.Caption());
  j.Key("modal").Bool(form.IsModal());
  j.Key("components").BeginArray(false);
  for (int i = 0; i < form.ComponentCount(); ++i) WriteComponentJson(*form.Components(i), j);
  j.EndArray();
  j.EndObject();
}

void WriteFormText(const vcl::Form& form, std::ostream& out) {
  out << "window " << form.ClassName() << " \"" << form.Caption() << "\"" << (form.IsModal() ? " (modal)" : "") << "\n";
  for (int i = 0; i < form.ComponentCount(); ++i) WriteComponentText(*form.Components(i), out);
}

std::string FormJson(const vcl::Form& form) {
  std::ostringstream out;
  JsonStream j(out);
  WriteFormJson(form, j);
  return out.str();
}

void WriteMessagesText(const std::vector<std::string>& messages, const std::string& clipboard, std::ostream& out) {
  for (const std::string& m : messages) out << "message: " << Lines(m) << "\n";
  // An empty clipboard gives no line, while an empty message still gives one.
  if (!clipboard.empty()) out << "clipboard: " << Lines(clipboard) << "\n";
}

}  // namespace cli
