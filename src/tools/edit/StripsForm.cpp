/*
 * Asks for the strip size, count and method in a modal window, then draws the cutting lines in
 * Illustrator. StartStripsTool drives it: it builds the form, restores the saved settings, brings
 * the dependent fields into line, and on OK saves the settings and hands plain numbers to
 * DrawStrips. Inside the form the change handlers funnel into LHChange, which keeps strip height,
 * count and fill length consistent. StripsLoading is shared by both halves and makes LHChange do
 * nothing during the restore, so a half-loaded set of values is not recalculated.
 */
#include "tools/edit/StripsForm.h"

#include <cmath>
#include <memory>

#include "illustrator/Members.h"
#include "tools/edit/Drawing.h"
#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"
#include "ui/Units.h"

namespace tools {

const char* const StripsConfigPath = "c:\\Ralo\\ini\\AI\\Lapsha\\Config.ini";
bool StripsLoading = false;

namespace {

namespace id = illustrator::dispid;
using illustrator::ObjectRef;

const char* const kSection = "Main";

// convert is false for LC alone, because a count of strips has no length unit; LW, LH and LF are
// lengths and pass true.
ui::TRaloNumericEdit* NumEdit(TLapshFm* form, vcl::Control* parent, const char* name, int top,
                              ui::TRaloValueType type, bool convert, double minValue, double maxValue, double value) {
  auto* e = vcl::Make<ui::TRaloNumericEdit>(form, parent, name, 120, top, 120, 21);
  e->SetValueType(type);
  e->SetMinValue(minValue);
  e->SetMaxValue(maxValue);
  e->SetValue(value);
  e->SetEnableConvert(convert);
  e->SetMinKoef(0.001);
  e->SetMaxKoef(1000);
  e->SetKoef(1);
  return e;
}

// top is the row's field position; the added 3 lowers the 13-high caption to sit beside the
// 21-high field, so row 20 puts it at 23.
vcl::Label* MakeLabel(TLapshFm* form, vcl::Control* parent, const char* name, int top, const char* text) {
  auto* l = vcl::Make<vcl::Label>(form, parent, name, 12, top + 3, 100, 13);
  l->SetCaption(text);
  return l;
}

}  // namespace

TLapshFm::TLapshFm(vcl::Component* owner) : vcl::Form(owner, "TLapshFm") {
  Name = "LapshFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 267, 248);
  KeyPreview = true;
  GroupBox1 = vcl::Make<vcl::GroupBox>(this, this, "GroupBox1", 8, 6, 251, 200);
  GroupBox1->SetCaption("Options");
  Label1 = MakeLabel(this, GroupBox1, "Label1", 20, "Method");
  Method = vcl::Make<vcl::ComboBox>(this, GroupBox1, "Method", 120, 20, 120, 21);
  Method->SetItems({"Snake", "Grid", "Lines"});
  Method->SetItemIndex(0);
  Label2 = MakeLabel(this, GroupBox1, "Label2", 50, "Width");
  LW = NumEdit(this, GroupBox1, "LW", 50, ui::vtFloat, true, 0, 10000, 1000);
  Label4 = MakeLabel(this, GroupBox1, "Label4", 80, "Height");
  LH = NumEdit(this, GroupBox1, "LH", 80, ui::vtFloat, true, 0.01, 1000, 5);
  Label3 = vcl::Make<vcl::RadioButton>(this, GroupBox1, "Label3", 12, 112, 100, 17);
  Label3->SetCaption("Quantity");
  Label3->SetChecked(true);
  LC = NumEdit(this, GroupBox1, "LC", 110, ui::vtInteger, false, 1, 5000, 50);
  Label5 = vcl::Make<vcl::RadioButton>(this, GroupBox1, "Label5", 12, 142, 100, 17);
  Label5->SetCaption("Fill ");
  LF = NumEdit(this, GroupBox1, "LF", 140, ui::vtFloat, true, 0, 10000, 1000);
  LF->SetEnabled(false);
  Label11 = MakeLabel(this, GroupBox1, "Label11", 170, "Units");
  elUnits = vcl::Make<vcl::ComboBox>(this, GroupBox1, "elUnits", 120, 170, 120, 21);
  elUnits->SetItems({"mm", "M", "inch"});
  elUnits->SetItemIndex(0);
  Button2 = vcl::Make<vcl::Button>(this, this, "Button2", 103, 215, 75, 25);
  Button2->SetCaption("OK");
  Button2->ModalResult = vcl::mrOk;
  Button1 = vcl::Make<vcl::Button>(this, this, "Button1", 184, 215, 75, 25);
  Button1->SetCaption("Cancel");
  Button1->ModalResult = vcl::mrCancel;

  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  // The handlers are attached after the starting values are set, so those values do not set off
  // recalculation; StartStripsTool makes the first LHChange call itself.
  LH->OnChange = [this](vcl::Component& s) { LHChange(s); };
  LC->OnChange = [this](vcl::Component& s) { LCChange(s); };
  LF->OnChange = [this](vcl::Component& s) { LFChange(s); };
  Label3->OnClick = [this](vcl::Component& s) { Label3Click(s); };
  // Both radio buttons share one handler, which reads the state from Label3 alone.
  Label5->OnClick = [this](vcl::Component& s) { Label3Click(s); };
  elUnits->OnChange = [this](vcl::Component& s) { elUnitsChange(s); };
  DoCreate();
}

// Translation is left to StartStripsTool, which does it before the saved settings are restored.
void TLapshFm::FormCreate(vcl::Component&) { ui::SetupToolWindow(*this); }

void TLapshFm::FormKeyPress(vcl::Component&, char16_t& key) { ui::CloseOnEscape(*this, key); }

// The length to fill is never less than one strip; in Quantity mode it follows the count, in
// Fill mode the count follows it (whole strips only).
void TLapshFm::LHChange(vcl::Component&) {
  // Which of LC and LF is enabled decides the direction. With LH 5 and LC 50 enabled, LF becomes
  // 250; with LF enabled at 1003, LC becomes trunc(200.6) = 200. LH has a minimum of 0.01 because
  // it is the divisor.
  if (StripsLoading) return;
  LF->SetMinValue(LH->Value());
  if (LC->Enabled()) LF->SetValue(LC->Value() * LH->Value());
  if (LF->Enabled()) LC->SetValue(std::trunc(LF->Value() / LH->Value()));
}

void TLapshFm::LCChange(vcl::Component& sender) {
  if (!StripsLoading) LHChange(sender);
}

void TLapshFm::LFChange(vcl::Component& sender) {
  if (!StripsLoading) LHChange(sender);
}

// The enabled states must change before LHChange runs, since it reads them to tell which value is
// the input and which is derived.
void TLapshFm::Label3Click(vcl::Component& sender) {
  LC->SetEnabled(Label3->Checked());
  LF->SetEnabled(!Label3->Checked());
  LHChange(sender);
}

void TLapshFm::elUnitsChange(vcl::Component&) {
  const int i = elUnits->ItemIndex();
  // An index of -1, when no unit is chosen, leaves the fields as they are.
  if (i < 0 || i > 2) return;
  ui::SetEditUnits(*this, i, 2);
}

void DrawStrips(int method, int n, double W, double H) {
  const DrawingTarget target = ActiveDrawingTarget();
  const ObjectRef& layer = target.layer;
  ObjectRef drawing;
  if (method == static_cast<int>(StripsMethod::Snake)) {
    // Back and forth over every cutting line: n + 1 runs joined by n steps of one strip height.
    std::vector<MmPoint> pts = {{0, 0}};
    // With n = 2, W = 100 and H = 10 the path runs (0,0), (100,0), (100,10), (0,10), (0,20),
    // (100,20). Even k ends at the right edge and odd k at the left; the last run has no step
    // after it, hence the k < n test.
    for (int k = 0; k <= n; ++k) {
      const double x = k % 2 == 0 ? W : 0;
      pts.push_back({x, k * H});
      if (k < n) pts.push_back({x, (k + 1) * H});
    }
    drawing = layer->Get(id::PathItems).AsObject()->Call(id::AddPath).AsObject();
    drawing->Call("SetEntirePath", {PointList(pts)});
  } else if (method == static_cast<int>(StripsMethod::Grid) || method == static_cast<int>(StripsMethod::Lines)) {
    drawing = layer->Get(id::CompoundPathItems).AsObject()->Call(id::AddCompoundPath).AsObject();
    ObjectRef members = drawing->Get("PathItems").AsObject();
    // The cutting lines from the bottom up, their directions alternating.
    AddAlternatingLines(*members, LineRun::Horizontal, n, H, W);
    if (method == static_cast<int>(StripsMethod::Grid)) {
      AddMember(*members, {{0, 0}, {0, n * H}});
      AddMember(*members, {{W, 0}, {W, n * H}});
    }
  } else {
    // An unknown method, such as -1 from an empty selection, leaves before anything is created or
    // placed.
    return;
  }
  PlaceOnArtboard(*drawing, target.buffer);
}

void ResetStripsTool() { StripsLoading = false; }

void StartStripsTool() {
  if (!PrepareDrawingTool()) return;
  auto form = std::make_unique<TLapshFm>(nullptr);
  ui::TranslateForm(*form);
  StripsLoading = true;
  try {
    ui::PersistControls(*form, StripsConfigPath, kSection, true, 0);
  } catch (...) {
    // The flag is global and outlives this form, so it has to be cleared on failure too; otherwise
    // LHChange would return early the next time the window opens.
    StripsLoading = false;
    throw;
  }
  StripsLoading = false;
  // Changes made during the restore were ignored, so the dependent value and the units are worked
  // out once here, before the window shows.
  form->LHChange(*form->LH);
  form->elUnitsChange(*form->elUnits);
  if (form->ShowModal() != vcl::mrOk) return;
  ui::PersistControls(*form, StripsConfigPath, kSection, true, 1);
  const int method = form->Method->ItemIndex();
  // The field holds a double, and a bare cast would cut 49.9999 down to 49; rounding first gives
  // 50.
  const int n = static_cast<int>(std::nearbyint(form->LC->Value()));
  const double W = form->LW->Value(), H = form->LH->Value();
  DrawAndRedraw([&] { DrawStrips(method, n, W, H); });
}

}  // namespace tools
