#include "ui/RaloDialogs.h"

#include <memory>

#include "platform/Platform.h"
#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"

namespace ui {

TDialogFm* DialogFm = nullptr;

TDialogFm::TDialogFm(vcl::Component* owner) : vcl::Form(owner, "TDialogFm") {
  Name = "DialogFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 301, 218);
  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnClose = [this](vcl::Component& s, vcl::CloseAction& a) { FormClose(s, a); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  DoCreate();
}

void TDialogFm::FormCreate(vcl::Component&) { SetupToolWindow(*this, false); }

void TDialogFm::FormClose(vcl::Component&, vcl::CloseAction& action) {
  if (!CanCloseForm) action = vcl::CloseAction::None;
}

void TDialogFm::FormKeyPress(vcl::Component&, char16_t& key) { CloseOnEscape(*this, key); }

bool ShowMessageBox(const std::string& text) {
  if (platform::HasCurrent()) platform::Current().MessageShown(text);
  auto form = std::make_unique<TDialogFm>(nullptr);
  DialogFm = form.get();
  form->CanCloseForm = true;
  form->SetClientWidth(300);

  auto* label = new vcl::Label(form.get());
  label->SetParent(form.get());
  label->SetAutoSize(false);
  label->SetBounds(20, 10, 260, label->Height());
  label->SetCaption(text);
  label->SetWordWrap(true);
  label->SetAlignment(vcl::TextAlign::Center);
  label->SetAutoSize(true);
  label->SetLeft(150 - label->Width() / 2);

  auto* button = new vcl::Button(form.get());
  button->SetParent(form.get());
  button->SetCaption(ButtonCapAItions[2]);
  button->SetBounds(113, label->Height() + 30, 75, 25);
  button->ModalResult = vcl::mrOk;
  button->TabStop = true;
  button->TabOrder = 0;
  form->SetActiveControl(button);

  form->SetClientHeight(button->Top() + button->Height() + 6);
  bool ok = form->ShowModal() == vcl::mrOk;
  form.reset();
  DialogFm = nullptr;
  return ok;
}

}  // namespace ui
