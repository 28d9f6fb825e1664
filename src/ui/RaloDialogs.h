// The program's own message box and the small dialog form it is built on.
#pragma once

#include <string>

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
extern TDialogFm* DialogFm;

// Shows Text modally with one OK button; true when the dialog ended with the OK result.
bool ShowMessageBox(const std::string& text);

}  // namespace ui
