#include "Describe.h"

#include <algorithm>
#include <sstream>

#include "ui/RaloNumericEdit.h"

namespace cli {

namespace {

bool HasCaption(const std::string& cls) {
  static const char* const kinds[] = {"TLabel",   "TButton",   "TBitBtn",  "TSpeedButton", "TCheckBox",
                                      "TRadioButton", "TGroupBox", "TTabSheet", "TPanel", "TToolButton"};
  return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return cls == k; });
}

Json Strings(const std::vector<std::string>& v) {
  Json a = Json::MakeArray();
  for (auto& s : v) a.Push(s);
  return a;
}

}  // namespace

Json DescribeComponent(const vcl::Component& c) {
  Json j = Json::MakeObject();
  j.Set("name", c.Name);
  j.Set("class", c.ClassName());
  const auto* ctl = dynamic_cast<const vcl::Control*>(&c);
  const auto* item = dynamic_cast<const vcl::MenuItem*>(&c);
  j.Set("enabled", ctl ? ctl->Enabled() : (item ? item->Enabled : true));
  j.Set("visible", ctl ? ctl->Visible() : item != nullptr);
  if (item) j.Set("caption", item->Caption);
  if (!ctl) return j;
  const std::string& cls = c.ClassName();
  if (HasCaption(cls)) j.Set("caption", ctl->Caption());
  if (auto* e = dynamic_cast<const vcl::Edit*>(ctl)) {
    j.Set("text", e->Text());
    if (auto* n = dynamic_cast<const ui::TRaloNumericEdit*>(ctl)) j.Set("value", n->Value());
  }
  if (auto* cb = dynamic_cast<const vcl::CheckBox*>(ctl)) j.Set("checked", cb->Checked());
  if (auto* combo = dynamic_cast<const vcl::ComboBox*>(ctl)) {
    j.Set("items", Strings(combo->Items()));
    j.Set("index", combo->ItemIndex());
  }
  if (auto* clb = dynamic_cast<const vcl::CheckListBox*>(ctl)) {
    j.Set("items", Strings(clb->Items()));
    Json checked = Json::MakeArray();
    for (size_t i = 0; i < clb->Items().size(); ++i) checked.Push(clb->Checked(static_cast<int>(i)));
    j.Set("checked", checked);
  } else if (auto* lb = dynamic_cast<const vcl::ListBox*>(ctl)) {
    j.Set("items", Strings(lb->Items()));
  }
  if (auto* lv = dynamic_cast<const vcl::ListView*>(ctl)) {
    Json cols = Json::MakeArray();
    for (auto& col : lv->Columns()) cols.Push(col.Caption);
    j.Set("columns", cols);
    Json rows = Json::MakeArray();
    for (auto& it : lv->Items()) {
      Json row = Json::MakeArray();
      row.Push(it.Caption);
      for (auto& s : it.SubItems) row.Push(s);
      rows.Push(row);
    }
    j.Set("items", rows);
  }
  if (auto* pb = dynamic_cast<const vcl::ProgressBar*>(ctl)) j.Set("position", pb->Position());
  if (auto* pc = dynamic_cast<const vcl::PageControl*>(ctl)) j.Set("index", pc->ActivePageIndex());
  return j;
}

Json DescribeForm(const vcl::Form& form) {
  Json j = Json::MakeObject();
  j.Set("class", form.ClassName());
  j.Set("name", form.Name);
  j.Set("caption", form.Caption());
  j.Set("modal", form.IsModal());
  Json comps = Json::MakeArray();
  for (int i = 0; i < form.ComponentCount(); ++i) comps.Push(DescribeComponent(*form.Components(i)));
  j.Set("components", comps);
  return j;
}

Json DescribeRun(const std::vector<Json>& windows, const std::vector<std::string>& messages) {
  Json run = Json::MakeObject();
  Json w = Json::MakeArray();
  for (auto& x : windows) w.Push(x);
  run.Set("windows", w);
  run.Set("messages", Strings(messages));
  return run;
}

namespace {

// Carriage returns shown as the line breaks they are.
std::string Shown(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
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

std::string Cell(const Json& v) {
  if (v.IsString()) return v.String();
  if (v.IsBool()) return v.Bool() ? "yes" : "no";
  if (v.IsNumber()) return JsonNumber(v.Number());
  return "";
}

// Characters as a terminal shows them: UTF-8 continuation bytes take no column.
size_t Columns(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

void Table(std::ostringstream& out, const std::vector<std::vector<std::string>>& rows, const std::string& pad) {
  std::vector<size_t> width;
  for (auto& r : rows)
    for (size_t i = 0; i < r.size(); ++i) {
      if (width.size() <= i) width.push_back(0);
      width[i] = std::max(width[i], Columns(r[i]));
    }
  for (auto& r : rows) {
    out << pad;
    for (size_t i = 0; i < r.size(); ++i) {
      out << r[i];
      if (i + 1 < r.size()) out << std::string(width[i] - Columns(r[i]) + 2, ' ');
    }
    out << "\n";
  }
}

}  // namespace

std::string RenderText(const Json& run) {
  std::ostringstream out;
  for (const Json& w : run.Find("windows")->Items()) {
    out << "window " << w.Find("class")->String() << " \"" << w.Find("caption")->String() << "\""
        << (w.Find("modal")->Bool() ? " (modal)" : "") << "\n";
    for (const Json& c : w.Find("components")->Items()) {
      if (!c.Find("visible")->Bool() && !c.Find("caption") && !c.Find("text")) continue;
      std::string line = "  " + c.Find("name")->String() + " (" + c.Find("class")->String() + ")";
      if (!c.Find("enabled")->Bool()) line += " disabled";
      if (!c.Find("visible")->Bool()) line += " hidden";
      if (auto* v = c.Find("caption")) line += ": " + Shown(v->String());
      if (auto* v = c.Find("text")) line += ": " + Shown(v->String());
      if (auto* v = c.Find("value")) line += " = " + Cell(*v);
      if (auto* v = c.Find("checked"); v && v->IsBool()) line += v->Bool() ? " [x]" : " [ ]";
      out << line << "\n";
      if (auto* items = c.Find("items"); items && !c.Find("columns")) {
        const Json* index = c.Find("index");
        const Json* checked = c.Find("checked");
        for (size_t i = 0; i < items->Items().size(); ++i) {
          std::string mark = index && index->IsNumber() && static_cast<size_t>(index->Number()) == i &&
                                     index->Number() >= 0 ? "> " : "  ";
          if (checked && checked->IsArray()) mark = checked->Items()[i].Bool() ? "[x] " : "[ ] ";
          out << "      " << mark << Shown(items->Items()[i].String()) << "\n";
        }
      }
      if (auto* cols = c.Find("columns")) {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> head;
        for (auto& h : cols->Items()) head.push_back(h.String());
        rows.push_back(head);
        for (auto& r : c.Find("items")->Items()) {
          std::vector<std::string> row;
          for (auto& cell : r.Items()) row.push_back(Cell(cell));
          rows.push_back(row);
        }
        Table(out, rows, "      ");
      }
    }
  }
  for (const Json& m : run.Find("messages")->Items()) out << "message: " << Shown(m.String()) << "\n";
  if (const Json* c = run.Find("clipboard")) out << "clipboard: " << Shown(c->String()) << "\n";
  return out.str();
}

}  // namespace cli
