/*
 * Shows how far the measurement has come and passes on a request to stop. CollectCostItems creates
 * the window, moves the bar and handles messages between rows, which is when a click on the button
 * gets through.
 */
#include "tools/measure/CostProgressForm.h"

#include "tools/measure/CostProcedures.h"
#include "ui/FormSetup.h"

namespace tools {

TCostProgressFm::TCostProgressFm(vcl::Component* owner) : vcl::Form(owner, "TCostProgressFm") {
  Name = "CostProgressFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 300, 63);
  KeyPreview = true;
  ProgressBar1 = vcl::Make<vcl::ProgressBar>(this, this, "ProgressBar1", 10, 8, 280, 16);
  Button1 = vcl::Make<vcl::Button>(this, this, "Button1", 113, 32, 75, 25);
  Button1->SetCaption("\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0");  // "Отмена"
  Button1->OnClick = [this](vcl::Component& s) { Button1Click(s); };
  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  DoCreate();
}

void TCostProgressFm::FormCreate(vcl::Component&) { ui::SetupToolWindow(*this); }

// Only raises the flag; the measuring loop sees it before its next row and then closes this
// window.
void TCostProgressFm::Button1Click(vcl::Component&) { CostCancelled = true; }

}  // namespace tools
