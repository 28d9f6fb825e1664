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
  Json a = Json::array();
  for (auto& s : v) a.push_back(s);
  return a;
}

}  // namespace

Json DescribeComponent(const vcl::Component& c) {
  Json j = Json::object();
  j["name"] = c.Name;
  j["class"] = c.ClassName();
  const auto* ctl = dynamic_cast<const vcl::Control*>(&c);
  const auto* item = dynamic_cast<const vcl::MenuItem*>(&c);
  j["enabled"] = ctl ? ctl->Enabled() : (item ? item->Enabled : true);
  j["visible"] = ctl ? ctl->Visible() : item != nullptr;
  if (item) j["caption"] = item->Caption;
  if (!ctl) return j;
  const std::string& cls = c.ClassName();
  if (HasCaption(cls)) j["caption"] = ctl->Caption();
  if (auto* e = dynamic_cast<const vcl::Edit*>(ctl)) {
    j["text"] = e->Text();
    if (auto* n = dynamic_cast<const ui::TRaloNumericEdit*>(ctl)) j["value"] = n->Value();
  }
  if (auto* cb = dynamic_cast<const vcl::CheckBox*>(ctl)) j["checked"] = cb->Checked();
  if (auto* combo = dynamic_cast<const vcl::ComboBox*>(ctl)) {
    j["items"] = Strings(combo->Items());
    j["index"] = combo->ItemIndex();
  }
  if (auto* clb = dynamic_cast<const vcl::CheckListBox*>(ctl)) {
    j["items"] = Strings(clb->Items());
    Json checked = Json::array();
    for (size_t i = 0; i < clb->Items().size(); ++i) checked.push_back(clb->Checked(static_cast<int>(i)));
    j["checked"] = checked;
  } else if (auto* lb = dynamic_cast<const vcl::ListBox*>(ctl)) {
    j["items"] = Strings(lb->Items());
  }
  if (auto* lv = dynamic_cast<const vcl::ListView*>(ctl)) {
    Json cols = Json::array();
    for (auto& col : lv->Columns()) cols.push_back(col.Caption);
    j["columns"] = cols;
    Json rows = Json::array();
    for (auto& it : lv->Items()) {
      Json row = Json::array();
      row.push_back(it.Caption);
      for (auto& s : it.SubItems) row.push_back(s);
      rows.push_back(row);
    }
    j["items"] = rows;
  }
  if (auto* pb = dynamic_cast<const vcl::ProgressBar*>(ctl)) j["position"] = pb->Position();
  if (auto* pc = dynamic_cast<const vcl::PageControl*>(ctl)) j["index"] = pc->ActivePageIndex();
  return j;
}

Json DescribeForm(const vcl::Form& form) {
  Json j = Json::object();
  j["class"] = form.ClassName();
  j["name"] = form.Name;
  j["caption"] = form.Caption();
  j["modal"] = form.IsModal();
  Json comps = Json::array();
  for (int i = 0; i < form.ComponentCount(); ++i) comps.push_back(DescribeComponent(*form.Components(i)));
  j["components"] = comps;
  return j;
}

Json DescribeRun(const std::vector<Json>& windows, const std::vector<std::string>& messages) {
  Json run = Json::object();
  Json w = Json::array();
  for (auto& x : windows) w.push_back(x);
  run["windows"] = w;
  run["messages"] = Strings(messages);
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
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "yes" : "no";
  if (v.is_number()) return JsonNumber(v.get<double>());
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
  for (const Json& w : *Find(run, "windows")) {
    out << "window " << Find(w, "class")->get<std::string>() << " \"" << Find(w, "caption")->get<std::string>() << "\""
        << (Find(w, "modal")->get<bool>() ? " (modal)" : "") << "\n";
    for (const Json& c : *Find(w, "components")) {
      if (!Find(c, "visible")->get<bool>() && !Find(c, "caption") && !Find(c, "text")) continue;
      std::string line = "  " + Find(c, "name")->get<std::string>() + " (" + Find(c, "class")->get<std::string>() + ")";
      if (!Find(c, "enabled")->get<bool>()) line += " disabled";
      if (!Find(c, "visible")->get<bool>()) line += " hidden";
      if (auto* v = Find(c, "caption")) line += ": " + Shown(v->get<std::string>());
      if (auto* v = Find(c, "text")) line += ": " + Shown(v->get<std::string>());
      if (auto* v = Find(c, "value")) line += " = " + Cell(*v);
      if (auto* v = Find(c, "checked"); v && v->is_boolean()) line += v->get<bool>() ? " [x]" : " [ ]";
      out << line << "\n";
      if (auto* items = Find(c, "items"); items && !Find(c, "columns")) {
        const Json* index = Find(c, "index");
        const Json* checked = Find(c, "checked");
        for (size_t i = 0; i < items->size(); ++i) {
          std::string mark = index && index->is_number() && static_cast<size_t>(index->get<double>()) == i &&
                                     index->get<double>() >= 0 ? "> " : "  ";
          if (checked && checked->is_array()) mark = (*checked)[i].get<bool>() ? "[x] " : "[ ] ";
          out << "      " << mark << Shown((*items)[i].get<std::string>()) << "\n";
        }
      }
      if (auto* cols = Find(c, "columns")) {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> head;
        for (auto& h : *cols) head.push_back(h.get<std::string>());
        rows.push_back(head);
        for (auto& r : *Find(c, "items")) {
          std::vector<std::string> row;
          for (auto& cell : r) row.push_back(Cell(cell));
          rows.push_back(row);
        }
        Table(out, rows, "      ");
      }
    }
  }
  for (const Json& m : *Find(run, "messages")) out << "message: " << Shown(m.get<std::string>()) << "\n";
  if (const Json* c = Find(run, "clipboard")) out << "clipboard: " << Shown(c->get<std::string>()) << "\n";
  return out.str();
}

}  // namespace cli
