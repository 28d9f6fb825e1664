#include "ui/vcl/Form.h"

#include <algorithm>

#include "platform/WindowPeers.h"
#include "ui/vcl/EventLoop.h"

namespace vcl {

namespace {
std::vector<Form*>& FormList() {
  static std::vector<Form*> forms;
  return forms;
}
uint64_t g_formsMade = 0;
}  // namespace

const std::vector<Form*>& AllForms() { return FormList(); }

uint64_t FormsMade() { return g_formsMade; }

void DeleteFormsMadeSince(uint64_t mark) {
  // A form's destructor may delete others (the forms it owns): the list is read again each time.
  for (;;) {
    auto& list = FormList();
    auto it = std::find_if(list.rbegin(), list.rend(), [mark](const Form* f) { return f->serial_ >= mark; });
    if (it == list.rend()) return;
    delete *it;
  }
}

Form::Form(Component* owner, std::string className)
    : Control(owner, std::move(className)), serial_(g_formsMade++) {
  Control::SetVisible(false);
  SetBounds(0, 0, 300, 200);
  FormList().push_back(this);
}

Form::~Form() {
  ExpireHandles();
  if (OnDestroy) OnDestroy(*this);
  if (platform::HasCurrent() && Visible()) platform::Peers().FormHidden(*this);
  auto& list = FormList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Children go before the form's own peer, so that native children die before their parent.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  DestroyPeer();
}

void Form::SetActiveControl(Control* c) {
  if (c == activeControl_) return;
  Control* old = activeControl_;
  activeControl_ = c;
  if (old) old->DoExit();
  if (c) c->Notify(Prop::Focus);
}

void Form::DoCreate() {
  if (OnCreate) OnCreate(*this);
}

void Form::SetVisible(bool b) {
  if (b == Visible()) return;
  if (b) {
    // A form that cannot have all its windows shows none of them: nothing half built stays.
    try {
      CreatePeer();
    } catch (const WindowNotCreated&) {
      DestroyPeers();
      throw;
    }
  }
  Control::SetVisible(b);
  if (platform::HasCurrent()) {
    if (b)
      platform::Peers().FormShown(*this);
    else
      platform::Peers().FormHidden(*this);
  }
}

void Form::Show() {
  SetVisible(true);
  Activate();
}

void Form::Activate() {
  if (OnActivate) OnActivate(*this);
}

void Form::Hide() { SetVisible(false); }

int Form::ShowModal() {
  modalResult_ = mrNone;
  modal_ = true;
  try {
    SetVisible(true);
  } catch (...) {
    modal_ = false;  // no loop was entered
    throw;
  }
  // Focus the first tab stop with the lowest tab order, as a dialog does when it opens.
  if (!activeControl_) {
    Control* best = nullptr;
    for (int i = 0; i < ComponentCount(); ++i)
      if (auto* c = dynamic_cast<Control*>(Components(i)); c && c->TabStop && c->Enabled() &&
                                                          c->IsWindowed() && c->ParentForm() == this)
        if (!best || (c->TabOrder >= 0 && (best->TabOrder < 0 || c->TabOrder < best->TabOrder)))
          best = c;
    if (best) SetActiveControl(best);
  }
  int result;
  try {
    result = EventLoop::Instance().RunModal(*this);
  } catch (...) {
    modal_ = false;
    SetVisible(false);
    throw;
  }
  SetVisible(false);
  modal_ = false;
  return result;
}

bool Form::CloseModal() {
  CloseAction action = CloseAction::Hide;
  if (OnClose) OnClose(*this, action);
  if (action == CloseAction::None) {
    modalResult_ = mrNone;
    return false;
  }
  return true;
}

void Form::Close() {
  if (modal_) {
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    return;
  }
  CloseAction action = CloseAction::Hide;
  if (OnClose) OnClose(*this, action);
  if (action == CloseAction::None) return;
  Hide();
  if (action == CloseAction::Free) Release();
}

void Form::Release() {
  if (releasing_) return;
  releasing_ = true;
  Hide();
  // Freed from the loop, never from inside one of its own handlers.
  EventLoop::Instance().ReleaseLater(*this);
}

bool Form::DialogKey(char16_t key) {
  if (key == 13) {
    Button* target = dynamic_cast<Button*>(activeControl_);
    if (!target)
      for (int i = 0; i < ComponentCount() && !target; ++i)
        if (auto* b = dynamic_cast<Button*>(Components(i)); b && b->Default && b->Enabled())
          target = b;
    if (target && target->Enabled()) {
      target->Click();
      return true;
    }
  } else if (key == 27) {
    for (int i = 0; i < ComponentCount(); ++i)
      if (auto* b = dynamic_cast<Button*>(Components(i)); b && b->Cancel && b->Enabled()) {
        b->Click();
        return true;
      }
  }
  return false;
}

}  // namespace vcl
