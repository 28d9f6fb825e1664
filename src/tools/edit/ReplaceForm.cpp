#include "tools/edit/ReplaceForm.h"

#include <memory>

#include "illustrator/CollectorForm.h"
#include "illustrator/Members.h"
#include "illustrator/Session.h"
#include "tools/edit/EditGlyphs.h"
#include "tools/edit/ReplaceProgressForm.h"
#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"

namespace tools {

bool ReplaceOpen = false;
vcl::WeakRef<TReplaceFm> ReplaceFm;
illustrator::Variant MasterShape;

namespace {

using illustrator::IllustratorApp;
using illustrator::ObjectRef;
using illustrator::Variant;
namespace dispid = illustrator::dispid;
constexpr double f = illustrator::kMmPerPoint;

// An item's box in millimetres from its Position, Width and Height, computed as the collection
// computes a shape's box, so that the same item gives the same numbers.
illustrator::TBoundRect ItemBox(illustrator::AutoObject& item) {
  double x, y;
  item.Get("Position").AsPoint(x, y);
  const double L = x * f, R = L + item.Get("Width").AsDouble() * f;
  const double T = y * f, B = T - item.Get("Height").AsDouble() * f;
  return {L, R, B, T};
}

// The shape is the master itself: the same z-order number and the same box. Z-order numbers
// count within one container, so the number alone would also match shapes in other layers or
// groups. A failed read ends the run like any other failure: taking it for "different" would
// replace the master by a copy of itself and delete it.
bool IsTheMaster(const illustrator::TOneShapeData& shape, illustrator::AutoObject& master) {
  const int32_t z = shape.OriginalShape.AsObject()->Get("ZOrderPosition").AsInt();
  if (z != master.Get("ZOrderPosition").AsInt()) return false;
  const illustrator::TBoundRect m = ItemBox(master);
  const illustrator::TBoundRect& s = shape.BoundBox;
  return m.Left == s.Left && m.Right == s.Right && m.Bottom == s.Bottom && m.Top == s.Top;
}

}  // namespace

TReplaceFm::TReplaceFm(vcl::Component* owner) : vcl::Form(owner, "TReplaceFm") {
  Name = "ReplaceFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 214, 143);
  KeyPreview = true;
  GroupBox1 = vcl::Make<vcl::GroupBox>(this, this, "GroupBox1", 7, 4, 200, 100);
  GroupBox1->SetCaption("Options");
  SpeedButton2 = vcl::Make<vcl::SpeedButton>(this, GroupBox1, "SpeedButton2", 10, 20, 180, 30);
  SpeedButton2->SetCaption("Set Master-shape");
  SpeedButton2->Margin = 5;
  SpeedButton2->SetGlyph(SetMasterGlyph());
  SpeedButton3 = vcl::Make<vcl::SpeedButton>(this, GroupBox1, "SpeedButton3", 10, 58, 180, 30);
  SpeedButton3->SetCaption("Replace with Master-Shape");
  SpeedButton3->Margin = 5;
  SpeedButton3->SetGlyph(ReplaceGlyph());
  ApplyButton = vcl::Make<vcl::Button>(this, this, "ApplyButton", 133, 112, 75, 25);
  ApplyButton->SetCaption("Close");

  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  OnClose = [this](vcl::Component& s, vcl::CloseAction& a) { FormClose(s, a); };
  SpeedButton2->OnClick = [this](vcl::Component& s) { SpeedButton2Click(s); };
  SpeedButton3->OnClick = [this](vcl::Component& s) { SpeedButton3Click(s); };
  ApplyButton->OnClick = [this](vcl::Component& s) { ApplyButtonClick(s); };
  DoCreate();
}

// However the window ends (closed, or freed with the library), a later start may open a new one.
TReplaceFm::~TReplaceFm() {
  if (ReplaceFm == this) {
    ReplaceFm.Reset();
    ReplaceOpen = false;
  }
}

void TReplaceFm::FormCreate(vcl::Component&) { ui::SetupToolWindow(*this); }

void TReplaceFm::FormKeyPress(vcl::Component&, char16_t& key) { ui::CloseOnEscape(*this, key); }

void TReplaceFm::FormClose(vcl::Component&, vcl::CloseAction& action) {
  ReplaceOpen = false;
  action = vcl::CloseAction::Free;
}

void TReplaceFm::SpeedButton2Click(vcl::Component&) {
  illustrator::TSessionInfo info;
  illustrator::CheckSession(info);
  if (info.SelectionCount != 1) {
    ui::ShowMessageBox(ui::ProgressCaptions[ui::lang::kShapeMessages][ui::lang::kSelectOneShape]);
    return;
  }
  illustrator::SetCollectOptions(false, false);
  illustrator::RunCollector(1);
  // An item that yields no shape (the collection failed on it) sets no master; the previous
  // master stays.
  if (illustrator::ShapeData.Shape.empty() || !illustrator::ShapeData.Shape[0].OriginalShape.IsObject()) {
    ui::ShowMessageBox(ui::ProgressCaptions[ui::lang::kShapeMessages][ui::lang::kSelectOneShape]);
    return;
  }
  MasterShape = illustrator::ShapeData.Shape[0].OriginalShape;
}

void TReplaceFm::SpeedButton3Click(vcl::Component&) {
  illustrator::TSessionInfo info;
  illustrator::CheckSession(info);
  if (!info.HasSelection) {
    ui::ShowMessageBox(ui::Errors[ui::lang::kSelectObjects]);
    return;
  }
  try {
    MasterShape.AsObject()->Get("Position");
  } catch (const illustrator::AutomationError&) {
    ui::ShowMessageBox(ui::ProgressCaptions[ui::lang::kShapeMessages][ui::lang::kSetMasterShape]);
    return;
  }
  ShowReplaceProgress();
}

void TReplaceFm::ApplyButtonClick(vcl::Component&) { Close(); }

void ShowReplaceProgress() {
  auto form = std::make_unique<TReplaceProgressFm>(nullptr);
  form->ShowModal();
}

namespace {

// Puts a copy of the master on the centre of every collected shape but the master itself and
// deletes the shape. A failed call ends the run; copies made and shapes deleted so far stay.
void ReplaceCollectedShapes() {
  try {
    // A reference of its own: the master must outlive the run whatever happens to the variable.
    ObjectRef master = MasterShape.AsObject();
    master->Get("Position");  // the editor's position array; only its shape is used
    for (const auto& shape : illustrator::ShapeData.Shape) {
      if (IsTheMaster(shape, *master)) continue;
      const double cx = (shape.BoundBox.Left + shape.BoundBox.Right) / 2;
      const double cy = (shape.BoundBox.Top + shape.BoundBox.Bottom) / 2;
      ObjectRef doc = IllustratorApp->Get(dispid::ActiveDocument).AsObject();
      const Variant layer = doc->Get(dispid::ActiveLayer);
      ObjectRef copy = master->Call("Duplicate", {layer}).AsObject();
      const double x = cx / f - master->Get("Width").AsDouble() / 2;
      const double y = cy / f + master->Get("Height").AsDouble() / 2;
      copy->Put("Position", Variant::Point(x, y));
      shape.OriginalShape.AsObject()->Call("Delete");
    }
  } catch (const illustrator::AutomationError&) {
    // the run ends
  }
}

}  // namespace

void ReplaceWithMaster() {
  illustrator::SetCollectOptions(false, false);
  illustrator::RunCollector(1);
  // A box the collection could not read is a failed call: nothing is replaced.
  if (illustrator::ShapeData.EveryBoundBoxRead()) ReplaceCollectedShapes();
  try {
    if (IllustratorApp) IllustratorApp->Call(dispid::Redraw);
  } catch (const illustrator::AutomationError&) {
    // nothing more to do
  }
}

void StartReplaceTool() {
  if (ReplaceOpen) return;
  auto form = std::make_unique<TReplaceFm>(nullptr);
  ui::TranslateForm(*form);
  ReplaceFm = form.get();
  ReplaceOpen = true;
  form.release()->Show();  // a shown window lives on after the call, until it is closed
}

}  // namespace tools
