/*
 * Plays the user at a tool's windows by working off two shared queues, steps and sets. The
 * constructor hooks the platform's callbacks: a shown form is remembered, and a modal one goes to
 * Answer, which lets Act take the steps that fit and then confirms or cancels it. ActOnOpenWindows
 * gives windows that are not modal the same turn. A step leaves its queue before it runs, so no
 * other window takes it again. The first failure or a crash makes Stopped() true and ends the
 * stepping. AllStepsTaken belongs at the end of a run, because it turns whatever is left over into
 * a failure.
 */
#include "peers/headless/ScriptedUser.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "base/CrashLog.h"
#include "peers/headless/HeadlessPlatform.h"
#include "peers/headless/User.h"
#include "ui/RaloNumericEdit.h"
#include "ui/Text.h"
#include "ui/vcl/EventLoop.h"

namespace headless {

namespace {

ui::TRaloNumericEdit* NumericEditOf(vcl::Form& form) {
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* e = dynamic_cast<ui::TRaloNumericEdit*>(form.Components(i))) return e;
  return nullptr;
}

// Replaces the whole text of an edit as a user does: select all, type, leave the field.
void TypeInto(vcl::Edit& edit, const std::string& text) {
  edit.SetFocus();
  // The selection is measured in bytes, the unit in which typing later cuts the text.
  edit.SetSelection(0, static_cast<int>(edit.Text().size()));
  // Typing an empty string would send no key and leave the old text; one backspace deletes the
  // selection instead.
  if (text.empty())
    PressKey(edit, 8);
  else
    Type(edit, text);
  MoveFocusAway(edit);
}

// The button that confirms the window, else the window's result set as its OK would.
void AnswerOk(vcl::Form& form) {
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* b = dynamic_cast<vcl::Button*>(form.Components(i));
        b && b->ModalResult == vcl::mrOk && b->Enabled() && b->Visible()) {
      Click(*b);
      return;
    }
  // Reached when no OK button can be clicked; no click handler runs on this path.
  form.SetModalResult(vcl::mrOk);
}

// The liveness test must come first, since a handler may have freed the form.
bool ShownAndLive(const vcl::WeakRef<vcl::Form>& f) { return vcl::IsLive(f) && f->Visible(); }

}  // namespace

vcl::Component* FindByName(vcl::Form& form, const std::string& name) {
  // Without this, an empty name would match the first unnamed component.
  if (name.empty()) return nullptr;
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (form.Components(i)->Name == name) return form.Components(i);
  return nullptr;
}

// The same form class serves message boxes and the value dialog; only the numeric edit tells them
// apart.
bool IsMessageBox(vcl::Form& form) { return form.ClassName() == "TDialogFm" && !NumericEditOf(form); }

bool IsProgressWindow(vcl::Form& form) {
  bool bar = false;
  for (int i = 0; i < form.ComponentCount(); ++i) {
    vcl::Component* c = form.Components(i);
    if (dynamic_cast<vcl::ProgressBar*>(c)) bar = true;
    // One input control rules the window out even if it also has a bar, because such a window
    // waits for the user.
    if (dynamic_cast<vcl::Edit*>(c) || dynamic_cast<vcl::ListView*>(c) || dynamic_cast<vcl::ComboBox*>(c) ||
        dynamic_cast<vcl::CheckBox*>(c) || dynamic_cast<vcl::ListBox*>(c))
      return false;
  }
  return bar;
}

std::string FixedNotation(double value) {
  // Fixed notation can be long: 1e300 alone takes 301 digits. If the conversion failed, the
  // general format would be used.
  char buf[512];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buf, end) : ui::FormatGeneral(value);
  std::replace(text.begin(), text.end(), '.', ui::DecimalSeparator());
  return text;
}

bool ApplySet(vcl::Form& form, const std::string& name, const std::string& value, std::string& error) {
  vcl::Component* c = FindByName(form, name);
  if (!c) {
    error = "the window " + form.ClassName() + " has no component " + name;
    return false;
  }
  if (auto* combo = dynamic_cast<vcl::ComboBox*>(c)) {
    const auto& items = combo->Items();
    // Text is tried before index: with items 10, 20, 1 the value "1" picks the third item, while
    // "0" matches no text and picks the first.
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == value) {
        PickComboItem(*combo, static_cast<int>(i));
        return true;
      }
    auto index = ui::ParseInt(value);
    if (index && *index >= 0 && *index < static_cast<int>(items.size())) {
      PickComboItem(*combo, *index);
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
    SetChecked(*box, value == "1");
    return true;
  }
  if (auto* edit = dynamic_cast<vcl::Edit*>(c)) {
    // True means the text was typed, not that the field kept it; its key filter may drop
    // characters.
    TypeInto(*edit, value);
    return true;
  }
  error = name + " (" + c->ClassName() + ") takes no value";
  return false;
}

bool ApplyPress(vcl::Form& form, const std::string& name) {
  // An unknown name gives null, both casts then give null, and the result is false.
  vcl::Component* c = FindByName(form, name);
  if (auto* item = dynamic_cast<vcl::MenuItem*>(c)) {
    ClickMenuItem(*item);
    return true;
  }
  if (auto* ctl = dynamic_cast<vcl::Control*>(c)) {
    Click(*ctl);
    return true;
  }
  return false;
}

ScriptedUser::ScriptedUser(HeadlessPlatform& platform) : platform_(platform) {
  platform_.OnFormShown = [this](vcl::Form& f) {
    if (OnShown) OnShown(f);
    Remember(f);
  };
  platform_.Answer = [this](vcl::Form& f) { return Answer(f); };
  platform_.OnFormHidden = [this](vcl::Form& f) {
    // A modal form is reported when its loop ends, so its hiding is skipped here.
    if (!f.IsModal()) Keep(f);
  };
  platform_.OnModalEnding = [this](vcl::Form& f) { Keep(f); };
}

// The callbacks hold this object's address, so they must be cleared before it goes; the platform
// has to outlive it.
ScriptedUser::~ScriptedUser() {
  platform_.OnFormShown = nullptr;
  platform_.Answer = nullptr;
  platform_.OnFormHidden = nullptr;
  platform_.OnModalEnding = nullptr;
}

const ScriptedUser::Window* ScriptedUser::Find(const vcl::Form& form) const {
  for (const Window& w : windows_)
    if (w.form == &form) return &w;
  return nullptr;
}

void ScriptedUser::Remember(vcl::Form& form) {
  // Find keeps a form that is shown again from getting a second entry.
  if (IsMessageBox(form) || IsProgressWindow(form) || Find(form)) return;
  windows_.push_back({form.Serial(), vcl::WeakRef<vcl::Form>(&form)});
}

void ScriptedUser::Keep(vcl::Form& form) {
  // Message boxes and progress windows are never remembered, so they are never reported.
  if (const Window* w = Find(form); w && OnKeep) OnKeep(*w, form);
}

void ScriptedUser::SelectNow() {
  while (!Stopped() && !steps.empty() && steps.front().kind == Step::Kind::Select) {
    const Step step = std::move(steps.front());
    steps.pop_front();
    if (std::string why = step.select ? step.select() : std::string(); !why.empty())
      Fail("--select " + step.name + ": " + why);
  }
}

// Applies the steps the window can take, in order; none once the user stopped.
void ScriptedUser::Act(vcl::Form& form) {
  const vcl::WeakRef<vcl::Form> handle(&form);
  for (auto it = sets.begin(); it != sets.end() && !Stopped();) {
    if (!FindByName(form, it->first)) {
      ++it;
      continue;
    }
    // Copied, because erase destroys the pair before Take reads it.
    const auto [name, text] = *it;
    it = sets.erase(it);
    Take(form, SetStep(name, text));
    if (!ShownAndLive(handle)) return;
  }
  while (!Stopped() && !steps.empty()) {
    SelectNow();
    // A head step this window cannot take ends its turn, even if it has the component of a later
    // step; this keeps the given order.
    if (Stopped() || steps.empty() || !FindByName(form, steps.front().name)) return;
    const Step step = std::move(steps.front());
    steps.pop_front();
    Take(form, step);
    if (!ShownAndLive(handle)) return;
  }
}

void ScriptedUser::Take(vcl::Form& form, const Step& step) {
  // Only Set and Press arrive here; SelectNow has already removed any Select at the head.
  const bool set = step.kind == Step::Kind::Set;
  const std::string what = set ? "--set " + step.name + "=" + step.value : "--press " + step.name;
  std::string why;
  if (set && !ApplySet(form, step.name, step.value, why))
    Fail(what + ": " + why);
  else if (!set && !ApplyPress(form, step.name))
    Fail(what + ": " + step.name + " cannot be clicked");
}

bool ScriptedUser::Answer(vcl::Form& form) {
  if (IsProgressWindow(form)) return false;  // it closes itself
  const vcl::WeakRef<vcl::Form> handle(&form);
  const bool messageBox = IsMessageBox(form);
  if (!messageBox) {
    Remember(form);
    if (form.ClassName() == "TDialogFm") {
      // The edit exists: a form of this class without one counts as a message box.
      if (value && !Stopped()) TypeInto(*NumericEditOf(form), FixedNotation(*value));
    } else {
      Act(form);
    }
    // A step may already have answered, hidden or freed the window, and then nothing is left to
    // confirm.
    if (!vcl::IsLive(handle) || !form.IsModal() || form.ModalResult() != vcl::mrNone || !form.Visible()) return true;
    Keep(form);
  }
  // After a failure the tool's windows are cancelled; its dialogs (message boxes, the value
  // dialog) are confirmed, as a user reads them.
  if (cancel || (Stopped() && form.ClassName() != "TDialogFm"))
    ClickCloseBox(form);
  else
    AnswerOk(form);
  return true;
}

void ScriptedUser::ActOnOpenWindows() {
  auto& loop = vcl::EventLoop::Instance();
  for (bool progress = true; progress && !(steps.empty() && sets.empty()) && !Stopped();) {
    progress = false;
    // Iterates over a copy, since a step can show a form and so append to windows_.
    for (const Window& w : std::vector<Window>(windows_)) {
      if (!ShownAndLive(w.form) || w.form->IsModal()) continue;
      const size_t before = steps.size() + sets.size();
      // A failure in a handler ends that message and is logged, as the window procedure does.
      try {
        Act(*w.form.Get());
        loop.ProcessMessages();
      } catch (const std::exception& e) {
        base::LogCrash(std::string("Crash in a window message: ") + e.what());
        crashed_ = true;
        return;
      }
      // A full pass in which no window takes a step ends the loop; otherwise a name nothing has
      // would spin forever.
      if (steps.size() + sets.size() != before) progress = true;
    }
  }
}

bool ScriptedUser::AllStepsTaken() {
  SelectNow();  // selections after the last press still apply
  // An earlier failure stands, and steps left behind it are not reported as missing.
  if (!failure_.empty()) return false;
  if (steps.empty() && sets.empty()) return true;
  noWindow_ = true;
  // Settings are named first, as Act also applies them before steps.
  missing_ = sets.empty() ? steps.front().name : sets.front().first;
  if (!sets.empty()) {
    Fail("--set " + sets.front().first + "=" + sets.front().second + ": no window of the tool has a component " +
         sets.front().first);
    return false;
  }
  const Step& s = steps.front();
  if (s.kind == Step::Kind::Set)
    Fail("--set " + s.name + "=" + s.value + ": no window of the tool has a component " + s.name);
  else
    Fail("--press " + s.name + ": no window of the tool has a button or menu item " + s.name);
  return false;
}

}  // namespace headless
