#include "ui/FormSetup.h"

#include "ui/vcl/Form.h"

namespace ui {

void SetupToolWindow(vcl::Form& form, bool growClientHeight) {
  form.ToolWindowStyle = true;
  form.Notify(platform::Prop::Style);
  if (growClientHeight) form.SetClientHeight(form.ClientHeight() + 1);
  form.KeyPreview = true;
}

void CloseOnEscape(vcl::Form& form, char16_t key) {
  if (key == 27) form.Close();
}

}  // namespace ui
