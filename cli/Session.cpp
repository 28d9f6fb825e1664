#include "Session.h"

#include <cstdlib>
#include <filesystem>
#include <deque>
#include <map>
#include <ostream>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Automation.h"
#include "base/BuildInfo.h"
#include "Collect.h"
#include "Describe.h"
#include "SvgImport.h"
#include "entry/Entry.h"
#include "illustrator/Session.h"
#include "entry/ToolRegistry.h"
#include "peers/headless/HeadlessPlatform.h"
#include "peers/headless/User.h"
#include "platform/headless/FileWrite.h"
#include "ui/LanguageTables.h"
#include "ui/RaloNumericEdit.h"
#include "ui/Text.h"
#include "ui/vcl/EventLoop.h"

namespace cli {

namespace {

constexpr int kCollect = -1000;  // the CLI's own diagnostic tool

vcl::Component* FindByName(vcl::Form& form, const std::string& name) {
  if (name.empty()) return nullptr;
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (form.Components(i)->Name == name) return form.Components(i);
  return nullptr;
}

ui::TRaloNumericEdit* NumericEditOf(vcl::Form& form) {
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* e = dynamic_cast<ui::TRaloNumericEdit*>(form.Components(i))) return e;
  return nullptr;
}

// A message box is the dialog form without an input field.
bool IsMessageBox(vcl::Form& form) { return form.ClassName() == "TDialogFm" && !NumericEditOf(form); }

// A progress window shows progress (and perhaps Cancel) and closes itself; it is not one of the
// tool's windows.
bool IsProgressWindow(vcl::Form& form) {
  bool bar = false;
  for (int i = 0; i < form.ComponentCount(); ++i) {
    vcl::Component* c = form.Components(i);
    if (dynamic_cast<vcl::ProgressBar*>(c)) bar = true;
    if (dynamic_cast<vcl::Edit*>(c) || dynamic_cast<vcl::ListView*>(c) || dynamic_cast<vcl::ComboBox*>(c) ||
        dynamic_cast<vcl::CheckBox*>(c) || dynamic_cast<vcl::ListBox*>(c))
      return false;
  }
  return bar;
}

// Replaces the whole text of an edit as a user does: select all, type, leave the field.
void TypeInto(vcl::Edit& edit, const std::string& text) {
  edit.SetFocus();
  edit.SetSelection(0, static_cast<int>(edit.Text().size()));
  if (text.empty()) {
    headless::PressKey(edit, 8);
  } else {
    headless::Type(edit, text);
  }
  headless::MoveFocusAway(edit);
}

void AnswerOk(vcl::Form& form) {
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* b = dynamic_cast<vcl::Button*>(form.Components(i));
        b && b->ModalResult == vcl::mrOk && b->Enabled() && b->Visible()) {
      headless::Click(*b);
      return;
    }
  form.SetModalResult(vcl::mrOk);
}

// Writes the document as --out names it: through a symbolic link to the file it names, which is
// replaced and the link kept; into a device or a FIFO in place, as cp would.
bool SaveDocument(const host::Document& doc, const std::string& path, std::string& why) {
  const std::string target = headless::FinalTarget(path);
  if (target.empty()) {
    why = path + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  std::error_code ec;
  const auto type = std::filesystem::status(target, ec).type();
  if (ec || type == std::filesystem::file_type::regular || type == std::filesystem::file_type::not_found)
    return host::svg::SaveSvg(doc, target, why);
  if (type == std::filesystem::file_type::directory) {
    why = path + ": cannot be written (a folder)";
    return false;
  }
  std::string bytes;
  if (!host::svg::WriteSvg(doc, bytes, why, host::svg::IsCompressedName(path))) {
    why = path + ": " + why;
    return false;
  }
  if (!headless::WriteWholeFile(target, bytes)) {
    why = path + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

}  // namespace

std::optional<int> ToolId(const std::string& tool) {
  if (tool == "collect") return kCollect;
  if (const entry::ToolEntry* t = entry::FindTool(std::string_view(tool))) return t->FunctionId;
  if (auto n = ui::ParseInt(tool)) return *n;
  return std::nullopt;
}

std::string DefaultRoot() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/Ralo";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/Ralo";
  return "Ralo";
}

bool ApplySet(vcl::Form& form, const std::string& name, const std::string& value, std::string& error) {
  vcl::Component* c = FindByName(form, name);
  if (!c) {
    error = "the window " + form.ClassName() + " has no component " + name;
    return false;
  }
  if (auto* combo = dynamic_cast<vcl::ComboBox*>(c)) {
    const auto& items = combo->Items();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == value) {
        headless::PickComboItem(*combo, static_cast<int>(i));
        return true;
      }
    auto index = ui::ParseInt(value);
    if (index && *index >= 0 && *index < static_cast<int>(items.size())) {
      headless::PickComboItem(*combo, *index);
      return true;
    }
    error = name + " has no item " + value;
    return false;
  }
  if (auto* box = dynamic_cast<vcl::CheckBox*>(c)) {
    if (value != "0" && value != "1") {
      error = name + " takes 1 or 0";
      return false;
    }
    headless::SetChecked(*box, value == "1");
    return true;
  }
  if (auto* edit = dynamic_cast<vcl::Edit*>(c)) {
    TypeInto(*edit, value);
    return true;
  }
  error = name + " (" + c->ClassName() + ") takes no value";
  return false;
}

bool ApplyPress(vcl::Form& form, const std::string& name) {
  vcl::Component* c = FindByName(form, name);
  if (auto* item = dynamic_cast<vcl::MenuItem*>(c)) {
    headless::ClickMenuItem(*item);
    return true;
  }
  if (auto* ctl = dynamic_cast<vcl::Control*>(c)) {
    headless::Click(*ctl);
    return true;
  }
  return false;
}

int Run(const Options& o, std::ostream& out, std::ostream& err) {
  auto id = ToolId(o.tool);
  if (!id) {
    err << "ralo: unknown tool '" << o.tool << "' (see ralo --help)\n";
    return 2;
  }
  if (!o.decimal.empty() && o.decimal.size() != 1) {
    err << "ralo: --decimal takes one character, not '" << o.decimal << "'\n";
    return 2;
  }
  if (o.failAt < 0) {
    err << "ralo: --fail-at takes the number of a call, from 1\n";
    return 2;
  }
  // A separator that can be part of a number would change what is shown and what is read back.
  if (!o.decimal.empty() && std::string_view("0123456789+-eE \t\r\n\f\v").find(o.decimal[0]) != std::string_view::npos) {
    err << "ralo: --decimal cannot be a digit, a sign, an exponent letter or white space\n";
    return 2;
  }
  if (o.select != "all" && o.select != "none" && o.select.empty()) {
    err << "ralo: --select takes all, none or a list of ids\n";
    return 2;
  }
  // The simulated editor with the document: the SVG given, or an empty A4 page.
  host::Editor editor;
  if (!o.doc.empty()) {
    std::string why;
    editor.document = host::svg::LoadSvg(o.doc, why);
    if (!editor.document) {
      err << "ralo: " << why << "\n";
      return 2;
    }
    if (!host::svg::Select(*editor.document, o.select, why)) {
      err << "ralo: --select " << o.select << ": " << why << "\n";
      return 2;
    }
  } else {
    editor.document = std::make_unique<host::Document>();
  }
  editor.faults.failAtCall = o.failAt;
  host::EditorFactory factory(editor);
  illustrator::SetApplicationFactory(&factory);
  illustrator::ResetSession();
  struct Unbind {
    ~Unbind() {
      illustrator::ResetSession();
      illustrator::SetApplicationFactory(nullptr);
    }
  } unbind;
  const std::string root = o.root.empty() ? DefaultRoot() : o.root;
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (!std::filesystem::is_directory(root, ec)) {
    err << "ralo: --root " << root << ": not a folder that can be used\n";
    return 2;
  }

  headless::HeadlessPlatform p(root);
  // The About window shows the version of the module it runs in: here, this build.
  p.BuiltVersions[entry::ModuleFilePath()] = {RALO_VERSION_MAJOR, RALO_VERSION_MINOR, RALO_VERSION_RELEASE,
                                              RALO_VERSION_BUILD};
  if (!o.decimal.empty()) p.Separator = o.decimal[0];
  if (!o.saveAs.empty()) p.SaveDialogAnswers.push_back(o.saveAs);
  platform::SetCurrent(&p);
  ui::LoadLanguageTables();

  std::vector<vcl::Form*> order;            // windows in the order they were first shown
  std::map<vcl::Form*, Json> snapshots;     // the last state each was seen in
  std::string failure;
  auto remember = [&](vcl::Form& f) {
    if (IsMessageBox(f) || IsProgressWindow(f)) return;
    if (std::find(order.begin(), order.end(), &f) == order.end()) order.push_back(&f);
  };
  // The --set and --press options act on the tool's windows before they are confirmed: each on
  // the first window that has the component named, sets before presses, presses in their order
  // (a press may open a window that the following ones act on).
  std::vector<std::string> pendingSets = o.sets;
  std::deque<std::string> pendingPresses(o.presses.begin(), o.presses.end());
  std::deque<Options::Reselect> pendingReselects(o.reselects.begin(), o.reselects.end());
  size_t pressed = 0;
  // The selections given before press number `upTo`, applied to the document in order.
  auto reselect = [&](size_t upTo) {
    while (failure.empty() && !pendingReselects.empty() && pendingReselects.front().before <= upTo) {
      const std::string which = pendingReselects.front().select;
      pendingReselects.pop_front();
      std::string why;
      if (which.empty())
        failure = "--select takes all, none or a list of ids";
      else if (!editor.document || !host::svg::Select(*editor.document, which, why))
        failure = "--select " + which + ": " + why;
    }
  };
  for (const std::string& s : pendingSets)
    if (s.find('=') == std::string::npos) {
      err << "ralo: --set " << s << ": expected NAME=VALUE\n";
      return 2;
    }
  auto act = [&](vcl::Form& f) {
    for (auto it = pendingSets.begin(); it != pendingSets.end() && failure.empty();) {
      const size_t eq = it->find('=');
      const std::string name = it->substr(0, eq);
      if (!FindByName(f, name)) {
        ++it;
        continue;
      }
      std::string why;
      if (!ApplySet(f, name, it->substr(eq + 1), why)) failure = "--set " + *it + ": " + why;
      it = pendingSets.erase(it);
    }
    while (failure.empty() && !pendingPresses.empty() && FindByName(f, pendingPresses.front())) {
      reselect(pressed);
      if (!failure.empty()) break;
      const std::string name = pendingPresses.front();
      pendingPresses.pop_front();
      ++pressed;
      if (!ApplyPress(f, name)) failure = "--press " + name + ": " + name + " cannot be clicked";
    }
  };
  p.OnFormShown = remember;
  p.Answer = [&](vcl::Form& f) {
    if (IsProgressWindow(f)) return false;  // it closes itself
    if (!IsMessageBox(f)) {
      remember(f);
      if (f.ClassName() == "TDialogFm") {
        if (o.value) TypeInto(*NumericEditOf(f), ui::FormatGeneral(*o.value));
      } else {
        act(f);
      }
      if (!f.IsModal() || f.ModalResult() != vcl::mrNone || !f.Visible()) return true;
      snapshots[&f] = DescribeForm(f);
    }
    if (o.cancel || !failure.empty())
      headless::ClickCloseBox(f);
    else
      AnswerOk(f);
    return true;
  };
  // A window is printed as it was last seen, also when it was closed by a --press.
  p.OnFormHidden = [&](vcl::Form& f) {
    if (std::find(order.begin(), order.end(), &f) != order.end() && !f.IsModal()) snapshots[&f] = DescribeForm(f);
  };
  // A snapshot survives the window, so the state a modal window was confirmed in is printed.
  p.OnModalEnding = [&](vcl::Form& f) {
    if (!IsMessageBox(f) && !IsProgressWindow(f) && !snapshots.count(&f)) snapshots[&f] = DescribeForm(f);
  };

  // A progress bar on standard error while a long collection runs, when a person watches it.
  const bool terminal = ::isatty(2) == 1;
  bool barShown = false;
  p.OnSync = [&](vcl::Component& c, platform::Prop what) {
    auto* bar = dynamic_cast<vcl::ProgressBar*>(&c);
    if (!terminal || !bar || what != platform::Prop::Position) return;
    int filled = bar->Position() * 30 / std::max(1, bar->Max());
    err << "\rcollecting [" << std::string(static_cast<size_t>(filled), '#')
        << std::string(static_cast<size_t>(30 - filled), ' ') << "] " << bar->Position() << "%" << std::flush;
    barShown = true;
  };

  bool ok = true;
  if (*id == kCollect) {
    try {
      RunCollect();
    } catch (const std::exception& e) {
      failure = std::string("collect: ") + e.what();
    }
  } else {
    ok = entry::RunStarter(*id);
  }
  if (barShown) err << "\r" << std::string(50, ' ') << "\r" << std::flush;
  p.OnSync = nullptr;
  // Windows that stay open after the call (the measuring tools' windows) are used now.
  for (vcl::Form* f : std::vector<vcl::Form*>(order)) {
    auto& now = vcl::AllForms();
    if (std::find(now.begin(), now.end(), f) == now.end() || !f->Visible() || f->IsModal()) continue;
    act(*f);
    vcl::EventLoop::Instance().ProcessMessages();
  }
  if (failure.empty() && pendingPresses.empty()) reselect(pressed);
  if (failure.empty() && !pendingSets.empty())
    failure = "--set " + pendingSets.front() + ": no window of the tool has a component " +
              pendingSets.front().substr(0, pendingSets.front().find('='));
  if (failure.empty() && !pendingPresses.empty())
    failure = "--press " + pendingPresses.front() + ": no window of the tool has a button or menu item " +
              pendingPresses.front();
  auto& alive = vcl::AllForms();
  for (vcl::Form* f : order)
    if (std::find(alive.begin(), alive.end(), f) != alive.end() && f->Visible()) snapshots[f] = DescribeForm(*f);
  std::vector<Json> windows;
  for (vcl::Form* f : order)
    if (snapshots.count(f)) windows.push_back(snapshots[f]);
  Json run = DescribeRun(windows, p.Messages);
  if (!p.GetClipboardText().empty()) run.Set("clipboard", p.GetClipboardText());
  run.Set("automationCalls", static_cast<double>(editor.faults.total));

  // Windows still open go with the session.
  p.OnFormHidden = nullptr;
  for (vcl::Form* f : std::vector<vcl::Form*>(alive.begin(), alive.end())) delete f;
  vcl::EventLoop::Instance().Reset();
  platform::SetCurrent(nullptr);

  if (!failure.empty()) {
    err << "ralo: " << failure << "\n";
    return 2;
  }
  if (*id == kCollect) {
    Json j = DescribeCollection(illustrator::ShapeData);
    if (o.json) {
      j.Set("messages", run.Find("messages") ? *run.Find("messages") : Json::MakeArray());
      j.Set("automationCalls", static_cast<double>(editor.faults.total));
      out << j.Dump() << "\n";
    } else {
      out << RenderCollection(illustrator::ShapeData) << RenderText(run);
    }
  } else {
    out << (o.json ? run.Dump() + "\n" : RenderText(run));
  }
  if (!o.out.empty()) {
    std::string why;
    if (!SaveDocument(*editor.document, o.out, why)) {
      err << "ralo: --out " << why << "\n";
      return 1;
    }
  }
  // A file the run was asked to write (settings, a price list, a CSV) that could not be written
  // is a failure of the run, also when the tool said so in a message.
  if (!p.WriteFailures.empty()) {
    err << "ralo: could not write " << p.WriteFailures.front();
    if (p.WriteFailures.size() > 1) err << " and " << p.WriteFailures.size() - 1 << " other file(s)";
    err << "\n";
    return 1;
  }
  if (!ok) {
    err << "ralo: the tool failed; the reason is in " << p.MapPath("c:\\Ralo\\log.txt") << "\n";
    return 1;
  }
  return 0;
}

}  // namespace cli
