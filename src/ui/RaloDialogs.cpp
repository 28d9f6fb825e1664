/*
 * Builds two modal dialogs on one form class: a message with an OK button and a prompt for a
 * number. Both functions create the form, publish it in DialogFm, lay out its controls from top to
 * bottom, show it, and destroy it before they return. The number prompt reports through its return
 * value and InputCancelled together.
 */
#include "ui/RaloDialogs.h"

#include <memory>

#include "platform/WindowPeers.h"
#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"

namespace ui {

vcl::WeakRef<TDialogFm> DialogFm;
bool InputCancelled = false;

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
  // CanCloseForm starts as false, so it must be set before ShowModal, or the OK button could not
  // end the dialog.
  if (!CanCloseForm) action = vcl::CloseAction::None;
}

void TDialogFm::FormKeyPress(vcl::Component&, char16_t& key) { CloseOnEscape(*this, key); }

bool ShowMessageBox(const std::string& text) {
  if (platform::HasCurrent()) platform::Peers().MessageShown(text);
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
  // Switched on after the width, text and wrapping are set, so that the label fits the wrapped
  // text; the positions below are computed from that size.
  label->SetAutoSize(true);
  label->SetLeft(150 - label->Width() / 2);

  auto* button = new vcl::Button(form.get());
  button->SetParent(form.get());
  button->SetCaption(ButtonCapAItions[lang::kButtonOk]);
  // The label starts at 10, so the button stands 20 below it: a label 40 high ends at 50 and the
  // button begins at 70.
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

double InputNumberDialog(const std::string& caption, const std::string& prompt, double value,
                         TRaloConvertType convertTo, uint8_t decimal, double minValue, double maxValue) {
  auto form = std::make_unique<TDialogFm>(nullptr);
  DialogFm = form.get();
  form->CanCloseForm = true;
  form->SetCaption(caption);
  form->SetClientWidth(300);

  auto* label = new vcl::Label(form.get());
  label->SetParent(form.get());
  label->SetAutoSize(false);
  label->SetBounds(20, 10, 260, label->Height());
  label->SetCaption(prompt);
  label->SetWordWrap(false);
  label->SetAlignment(vcl::TextAlign::Left);
  label->SetAutoSize(true);

  auto* edit = new TRaloNumericEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(20, 30, 260, edit->Height());
  edit->SetValueType(vtFloat);
  edit->SetDecimal(decimal);
  edit->SetMinValue(minValue);
  edit->SetMaxValue(maxValue);
  edit->SetEnableConvert(true);
  // The limits and decimals come first because SetValue clamps and renders with them. SetConvertTo
  // then applies the factor and writes the text again: 1500 in metres with 2 decimals shows
  // "1.50".
  edit->SetValue(value);
  edit->SetConvertTo(convertTo);

  auto* button = new vcl::Button(form.get());
  button->SetParent(form.get());
  button->SetCaption(ButtonCapAItions[lang::kButtonOk]);
  button->SetBounds(113, edit->Top() + edit->Height() + 10, 75, 25);
  button->ModalResult = vcl::mrOk;
  button->TabStop = true;
  button->TabOrder = 0;
  form->SetActiveControl(button);

  form->SetClientHeight(button->Top() + button->Height() + 10);
  InputCancelled = false;
  double result = 0.0;
  if (form->ShowModal() == vcl::mrOk) {
    // Read while the form still exists, since the edit belongs to it. A confirmed 0 looks like a
    // cancelled dialog, so callers must check InputCancelled.
    result = edit->Value();
  } else {
    InputCancelled = true;
  }
  form.reset();
  DialogFm = nullptr;
  return result;
}

}  // namespace ui
