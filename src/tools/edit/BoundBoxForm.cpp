#include "tools/edit/BoundBoxForm.h"

#include "illustrator/CollectorForm.h"
#include "illustrator/Members.h"
#include "illustrator/Session.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"

namespace tools {

namespace {
namespace id = illustrator::dispid;
using illustrator::ObjectRef;
using illustrator::Variant;
constexpr double f = illustrator::kMmPerPoint;
}  // namespace

void DrawBoundBoxes(double g) {
  ObjectRef app = illustrator::IllustratorApp;
  if (!app) throw illustrator::AutomationError("aiAD", "no connection to the editor");
  for (const auto& shape : illustrator::ShapeData.Shape) {
    // An item that draws nothing (an empty group) has no box to frame.
    if (shape.SbpCount == 0) continue;
    const illustrator::TBoundRect& b = shape.BoundBox;
    ObjectRef items = app->Get(id::ActiveDocument).AsObject()->Get(id::ActiveLayer).AsObject()->Get(id::PathItems).AsObject();
    // The new rectangle keeps the paint the editor gives new paths.
    items->Call(id::Rectangle, {(b.Top + g) / f, (b.Left - g) / f, (b.Right - b.Left + 2 * g) / f,
                                (b.Top - b.Bottom + 2 * g) / f, Variant(false)});
  }
}

void StartBoundBoxTool() {
  illustrator::TSessionInfo info;
  illustrator::CheckSession(info);
  if (!info.HasSelection) {
    ui::ShowMessageBox(ui::Errors[ui::lang::kSelectObjects]);
    return;
  }
  const double gap = ui::InputNumberDialog("Ralo", "Gap, mm", 0.0, ui::ctMM, 2, -1000.0, 1000.0);
  if (ui::InputCancelled) return;
  illustrator::SetCollectOptions(false, false);
  illustrator::RunCollector(1);
  // A shape whose box could not be read has no place for its rectangle: the failure ends the
  // tool, as a failure while drawing does.
  if (illustrator::CollectBoundsFailures > 0) return;
  try {
    DrawBoundBoxes(gap);
  } catch (const illustrator::AutomationError&) {
    // The drawing stops here; the rectangles made so far stay.
  }
}

}  // namespace tools
