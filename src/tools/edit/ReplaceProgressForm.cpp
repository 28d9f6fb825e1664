#include "tools/edit/ReplaceProgressForm.h"

#include "tools/edit/ReplaceForm.h"
#include "ui/FormSetup.h"

namespace tools {

TReplaceProgressFm::TReplaceProgressFm(vcl::Component* owner) : vcl::Form(owner, "TReplaceProgressFm") {
  Name = "ReplaceProgressFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 300, 35);
  KeyPreview = true;
  ProgressBar1 = vcl::Make<vcl::ProgressBar>(this, this, "ProgressBar1", 10, 10, 280, 16);
  Timer1 = ui::MakeCloseTimer(*this, [this](vcl::Component& s) { Timer1Timer(s); });
  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnActivate = [this](vcl::Component& s) { FormActivate(s); };
  DoCreate();
}

void TReplaceProgressFm::FormCreate(vcl::Component&) { ui::SetupToolWindow(*this); }

void TReplaceProgressFm::FormActivate(vcl::Component&) {
  // One run per window: the window becomes active again when the collector's window (shown
  // during the run) or a message box closes, and that must not replace a second time.
  // The run catches the automation failures that end it; anything else is a fault for the
  // crash log, not a quiet end.
  ui::RunOnceOnActivation(*this, ran_, *Timer1, [] { ReplaceWithMaster(); });
}

void TReplaceProgressFm::Timer1Timer(vcl::Component&) { Close(); }

}  // namespace tools
