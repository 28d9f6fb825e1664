// The program's own message box and the small dialog form it is built on.
#pragma once

#include <string>

#include "ui/RaloNumericEdit.h"
#include "ui/vcl/Form.h"

namespace ui {

class TDialogFm : public vcl::Form {
 public:
  explicit TDialogFm(vcl::Component* owner);
  // While false the form refuses to close.
  bool CanCloseForm = false;

  void FormCreate(vcl::Component& sender);
  void FormClose(vcl::Component& sender, vcl::CloseAction& action);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
};

// The dialog while one is shown; dialogs are never nested.
extern vcl::WeakRef<TDialogFm> DialogFm;  // the box on screen, empty once it is gone

// Shows Text modally with one OK button; true when the dialog ended with the OK result.
bool ShowMessageBox(const std::string& text);

// Set by InputNumberDialog: true when the dialog was not confirmed with OK.
extern bool InputCancelled;

// Asks for one number, shown in the given display unit; returns it in base units on OK, and
// 0.0 with InputCancelled set otherwise (Escape, the close box).
double InputNumberDialog(const std::string& caption, const std::string& prompt, double value,
                         TRaloConvertType convertTo, uint8_t decimal, double minValue, double maxValue);

}  // namespace ui
