/*
 * Gives windows their common frame and keys, and lets a working window run once and close itself.
 */
#include "ui/FormSetup.h"

#include <utility>

#include "ui/vcl/Controls.h"
#include "ui/vcl/Form.h"

namespace ui {

void SetupToolWindow(vcl::Form& form, bool growClientHeight) {
  form.ToolWindowStyle = true;
  form.Notify(platform::Prop::Style);
  if (growClientHeight) form.SetClientHeight(form.ClientHeight() + 1);
  // Lets the form see Escape before the focused control does.
  form.KeyPreview = true;
}

void CloseOnEscape(vcl::Form& form, char16_t key) {
  if (key == 27) form.Close();
}

vcl::Timer* MakeCloseTimer(vcl::Form& form, std::function<void(vcl::Component&)> onTimer) {
  auto* timer = new vcl::Timer(&form);
  timer->Name = "Timer1";
  timer->SetInterval(10);
  timer->OnTimer = std::move(onTimer);
  return timer;
}

void RunOnceOnActivation(vcl::Form& form, bool& ran, vcl::Timer& closeTimer, const std::function<void()>& work) {
  if (!form.IsModal() || ran) return;
  // Set before the work, so an activation raised during it returns at the test above.
  ran = true;
  closeTimer.SetEnabled(true);
  work();
  form.Repaint();
}

}  // namespace ui
