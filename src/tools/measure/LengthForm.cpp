#include "tools/measure/LengthForm.h"

#include <cmath>

#include "illustrator/CollectorForm.h"
#include "ui/CrashLog.h"
#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"
#include "ui/Units.h"
#include "ui/vcl/EventLoop.h"

namespace tools {

const char* const LengthConfigPath = "c:\\Ralo\\ini\\AI\\Length\\Config.ini";
vcl::WeakRef<TeLengthFm> eLengthFm;
bool LengthReentry = false;

namespace {

const char* const kSection = "eLength";

// Display unit of the length and the factor that shows the price per millimetre per unit.
struct UnitRow {
  ui::TRaloConvertType convertTo;
  double costKoef;
};
const UnitRow kUnits[3] = {{ui::ctMM, 1}, {ui::ctM, 1000}, {ui::ctInch, 25.4}};

ui::TRaloNumericEdit* NumEdit(TeLengthFm* form, const char* name, int top, uint8_t decimal, bool convert) {
  auto* e = vcl::Make<ui::TRaloNumericEdit>(form, form, name, 96, top, 120, 21);
  e->SetDecimal(decimal);
  e->SetValueType(ui::vtFloat);
  e->SetEnableConvert(convert);
  e->SetMinKoef(0.001);
  e->SetMaxKoef(1000);
  e->SetKoef(1);
  return e;
}

}  // namespace

TeLengthFm::TeLengthFm(vcl::Component* owner) : vcl::Form(owner, "TeLengthFm") {
  Name = "eLengthFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 285, 129);
  KeyPreview = true;
  Label1 = vcl::Make<vcl::Label>(this, this, "Label1", 8, 12, 80, 13);
  Label1->SetCaption("Curve length");
  RaloNumericEdit1 = NumEdit(this, "RaloNumericEdit1", 8, 4, true);
  RaloNumericEdit1->SetConvertTo(ui::ctMM);
  Label2 = vcl::Make<vcl::Label>(this, this, "Label2", 8, 40, 80, 13);
  Label2->SetCaption("Price");
  elCost = NumEdit(this, "elCost", 36, 2, false);
  Label3 = vcl::Make<vcl::Label>(this, this, "Label3", 8, 68, 80, 13);
  Label3->SetCaption("Common price");
  RaloNumericEdit3 = NumEdit(this, "RaloNumericEdit3", 64, 2, false);
  elUnits = vcl::Make<vcl::ComboBox>(this, this, "elUnits", 222, 8, 56, 21);
  elUnits->SetItems({"mm", "M", "inch"});
  elUnits->SetItemIndex(0);
  Button3 = vcl::Make<vcl::Button>(this, this, "Button3", 8, 97, 75, 25);
  Button3->SetCaption("Update");
  OKButton = vcl::Make<vcl::Button>(this, this, "OKButton", 203, 97, 75, 25);
  OKButton->SetCaption("OK");

  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  OnClose = [this](vcl::Component& s, vcl::CloseAction& a) { FormClose(s, a); };
  OKButton->OnClick = [this](vcl::Component& s) { OKButtonClick(s); };
  Button3->OnClick = [this](vcl::Component& s) { Button3Click(s); };
  elUnits->OnChange = [this](vcl::Component& s) { elUnitsChange(s); };
  elCost->OnChange = [this](vcl::Component& s) { elCostChange(s); };
  RaloNumericEdit1->OnKeyPress = [this](vcl::Component& s, char16_t& k) { RaloNumericEdit1KeyPress(s, k); };
  DoCreate();
}

TeLengthFm::~TeLengthFm() {
  if (eLengthFm == this) eLengthFm = nullptr;
}

void TeLengthFm::FormCreate(vcl::Component&) { ui::SetupToolWindow(*this); }

void TeLengthFm::FormKeyPress(vcl::Component&, char16_t& key) { ui::CloseOnEscape(*this, key); }

// A closed window is released; a later start makes a new one.
void TeLengthFm::FormClose(vcl::Component&, vcl::CloseAction& action) { action = vcl::CloseAction::Free; }

void TeLengthFm::OKButtonClick(vcl::Component&) {
  ui::PersistControls(*this, LengthConfigPath, kSection, true, 1);
  Close();
}

void TeLengthFm::Button3Click(vcl::Component&) {
  ui::PersistControls(*elCost, LengthConfigPath, kSection, true, 1);  // the price alone
  LengthReentry = true;
  try {
    StartLengthTool(this);
  } catch (...) {
    LengthReentry = false;
    throw;
  }
  LengthReentry = false;
}

void TeLengthFm::elUnitsChange(vcl::Component&) {
  const int i = elUnits->ItemIndex();
  if (i < 0 || i > 2) return;
  ui::SetEditUnits(*this, i, 0);
  elCost->SetKoef(kUnits[i].costKoef);
}

// The common price follows the length and the price per millimetre.
void TeLengthFm::elCostChange(vcl::Component&) { RaloNumericEdit3->SetValue(D.TotalLength * elCost->Value()); }

void TeLengthFm::RaloNumericEdit1KeyPress(vcl::Component&, char16_t& key) { key = 0; }

void StartLengthTool(TeLengthFm* window) {
  TeLengthFm* form = window;
  std::unique_ptr<TeLengthFm> fresh;
  if (LengthReentry && window) {
    eLengthFm = window;
  } else {
    fresh = std::make_unique<TeLengthFm>(nullptr);
    form = fresh.get();
    eLengthFm = form;
    ui::TranslateForm(*form);
    ui::PersistControls(*form, LengthConfigPath, kSection, true, 0);
  }
  const vcl::WeakRef<TeLengthFm> handle(form);
  illustrator::SetCollectOptions(true, false);
  illustrator::RunCollector(1);
  // The collector let messages run: a window being updated may have been closed meanwhile.
  if (!vcl::IsLive(handle)) return;
  // A length that is not a number (coordinates near the largest double) is counted as 0 and
  // written to the crash log, so the field never shows NAN or INF; so is a sum that overflows.
  double total = 0;
  bool notFinite = false;
  for (const auto& shape : illustrator::ShapeData.Shape)
    for (const auto& s : shape.Sbp) {
      if (std::isfinite(s.Length) && std::isfinite(total + s.Length)) total += s.Length;
      else notFinite = true;
    }
  if (notFinite) ui::LogCrash("Length: a length is not a finite number; counted as 0");
  if (illustrator::ShapeData.NotCurves > 0)
    ui::ShowMessageBox(ui::Errors[ui::lang::kLostObjectNotInCurves] + std::to_string(illustrator::ShapeData.NotCurves));
  if (total == 0) {
    // On a start the new window goes without being shown; an Update keeps the window as it was.
    if (eLengthFm == fresh.get()) eLengthFm = nullptr;
    return;
  }
  form->D.TotalLength = total;
  form->RaloNumericEdit1->SetValue(total);
  const int i = form->elUnits->ItemIndex();
  if (i >= 0 && i <= 2) {
    form->RaloNumericEdit1->SetConvertTo(kUnits[i].convertTo);
    form->elCost->SetKoef(kUnits[i].costKoef);
  }
  fresh.release();  // a shown window lives on after the call, until it is closed
  form->Show();
  vcl::EventLoop::Instance().ProcessMessages();
  if (vcl::IsLive(handle)) form->elCostChange(*form->elCost);
}

void ResetLengthTool() { LengthReentry = false; }

void StartLengthTool() { StartLengthTool(nullptr); }

}  // namespace tools
