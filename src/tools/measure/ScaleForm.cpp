/*
 * Measures the selected paths and lists their net, outer and inner area in a small window.
 * StartAreaTool drives it: it reads the stored unit, builds the form, runs the collector, flattens
 * the shapes and then lets SumAreas add up the polygons in the shared illustrator::ShapeData. The
 * rows are formatted once, with the unit read at the start; OK stores the unit box and closes the
 * window.
 */
#include "tools/measure/ScaleForm.h"

#include <cmath>
#include <memory>

#include "illustrator/CollectorForm.h"
#include "platform/OsServices.h"
#include "ui/FormSetup.h"
#include "ui/IniValues.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"
#include "ui/Text.h"
#include "ui/Units.h"

namespace tools {

const char* const ScaleConfigPath = "c:\\Ralo\\ini\\AI\\Scale\\Config.ini";
vcl::WeakRef<TScaleFm> ScaleFm;

namespace {
const char* const kSection = "Units";
}

TScaleFm::TScaleFm(vcl::Component* owner) : vcl::Form(owner, "TScaleFm") {
  Name = "ScaleFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 250, 240);
  KeyPreview = true;
  ListView1 = vcl::Make<vcl::ListView>(this, this, "ListView1", 0, 0, 250, 172);
  ListView1->AlignTo = vcl::Align::Top;
  ListView1->AddColumn("", 150);
  ListView1->AddColumn("", 90);
  Label1 = vcl::Make<vcl::Label>(this, this, "Label1", 8, 184, 40, 13);
  Label1->SetCaption("Units");
  esUnits = vcl::Make<vcl::ComboBox>(this, this, "esUnits", 52, 180, 110, 21);
  esUnits->SetItems({"mm", "M", "inch", "Decimeter"});
  esUnits->SetItemIndex(0);
  Button1 = vcl::Make<vcl::Button>(this, this, "Button1", 168, 208, 75, 25);
  Button1->SetCaption("OK");
  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  OnClose = [this](vcl::Component& s, vcl::CloseAction& a) { FormClose(s, a); };
  Button1->OnClick = [this](vcl::Component& s) { Button1Click(s); };
  esUnits->OnChange = [this](vcl::Component& s) { esUnitsChange(s); };
  // Comes last, so that the handlers are set and the controls exist when FormCreate translates
  // them.
  DoCreate();
}

TScaleFm::~TScaleFm() {
  // A newer window may already be in ScaleFm; its reference must survive this one's end.
  if (ScaleFm == this) ScaleFm = nullptr;
}

void TScaleFm::FormCreate(vcl::Component&) {
  ui::SetupToolWindow(*this);
  ui::TranslateForm(*this);
}

void TScaleFm::FormKeyPress(vcl::Component&, char16_t& key) { ui::CloseOnEscape(*this, key); }

void TScaleFm::FormClose(vcl::Component&, vcl::CloseAction& action) { action = vcl::CloseAction::Free; }

void TScaleFm::Button1Click(vcl::Component&) {
  ui::PersistControls(*esUnits, ScaleConfigPath, kSection, true, 1);  // the unit alone
  Close();
}

void TScaleFm::esUnitsChange(vcl::Component&) {
  const int i = esUnits->ItemIndex();
  // Decimeter (3) and no selection (-1) make no call.
  if (i >= 0 && i <= 2) ui::SetEditUnits(*this, i, 0);
}

AreaSums SumAreas() {
  AreaSums sums;
  for (const auto& shape : illustrator::ShapeData.Shape)
    for (const auto& s : shape.Sbp) {
      if (!s.IsCurve) continue;
      const int n = s.NodeCount;
      double a = 0;
      for (int k = 0; k < n; ++k) {
        const auto& p = s.Node[static_cast<size_t>(k)];
        // The modulo pairs the last node with the first, which closes the outline.
        const auto& q = s.Node[static_cast<size_t>((k + 1) % n)];
        // Signed trapezoid between the edge and the Y axis. The square (0,0), (10,0), (10,10),
        // (0,10) gives 0 - 100 + 0 + 0, so its area is 100 once the sign is dropped.
        a += (p.X + q.X) * 0.5 * (p.Y - q.Y);
      }
      (s.IsOutside ? sums.Outer : sums.Inner) += std::fabs(a);
    }
  return sums;
}

void StartAreaTool() {
  const int unit = ui::ReadIniInt(*platform::Os().OpenIni(ScaleConfigPath), kSection, "esUnits", 1);
  ScaleFm = nullptr;
  auto form = std::make_unique<TScaleFm>(nullptr);
  ScaleFm = form.get();
  ui::PersistControls(*form, ScaleConfigPath, kSection, true, 0);
  illustrator::SetCollectOptions(false, true);
  illustrator::RunCollector(1);
  // SumAreas joins nodes by straight lines, so flattening has to come before it.
  illustrator::FlattenShapes(5, 0.001);
  if (illustrator::ShapeData.NotCurves > 0)
    ui::ShowMessageBox(ui::Errors[ui::lang::kLostObjectNotInCurves] + std::to_string(illustrator::ShapeData.NotCurves));
  // The unique_ptr destroys the form here, and its destructor empties ScaleFm.
  if (illustrator::ShapeData.count == 0) return;  // the window goes without being shown

  const AreaSums sums = SumAreas();
  auto shown = [unit](double mm2) { return ui::FormatGeneral(ui::AreaToUnits(mm2, unit, 4)); };
  const auto& captions = ui::ProgressCaptions[ui::lang::kAreaRows];
  vcl::ListView& list = *form->ListView1;
  list.ClearItems();
  list.AddItem({captions[0], {shown(sums.Outer - sums.Inner)}, -1});
  list.AddItem({"", {""}, -1});
  list.AddItem({captions[1], {shown(sums.Outer)}, -1});
  list.AddItem({captions[2], {shown(sums.Inner)}, -1});
  list.AddItem({"", {""}, -1});
  list.AddItem({captions[3], {""}, -1});
  // Show does not wait for the window to close, so ownership is given up here; FormClose answers
  // with Free, which deletes the form.
  form.release()->Show();
}

}  // namespace tools
