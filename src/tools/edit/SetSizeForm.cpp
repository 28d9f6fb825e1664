/*
 * Gives the selected items a common width, height or both, taken from the largest or smallest
 * among them. The window stays open beside the editor, and a button click passes its Tag and the
 * radio choice to ApplyCommonSize. That function collects the selection anew, measures every box,
 * and only then writes sizes. SetSizeOpen and SetSizeFm keep a second window from opening while
 * one is shown.
 */
#include "tools/edit/SetSizeForm.h"

#include <algorithm>
#include <memory>

#include "illustrator/CollectorForm.h"
#include "illustrator/Members.h"
#include "illustrator/Session.h"
#include "tools/edit/EditGlyphs.h"
#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"

namespace tools {

bool SetSizeOpen = false;
vcl::WeakRef<TSetSizeFm> SetSizeFm;

TSetSizeFm::TSetSizeFm(vcl::Component* owner) : vcl::Form(owner, "TSetSizeFm") {
  Name = "SetSizeFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 273, 68);
  KeyPreview = true;
  struct ButtonRow {
    // Address of the form's member, so the loop can store each new button in its own field.
    vcl::SpeedButton** field;
    const char* name;
    int left;
  };
  const ButtonRow buttons[3] = {{&T_PanelSetSizeWB, "T_PanelSetSizeWB", 10},
                                {&T_PanelSetSizeHB, "T_PanelSetSizeHB", 60},
                                {&T_PanelSetSizeWHB, "T_PanelSetSizeWHB", 110}};
  for (int i = 0; i < 3; ++i) {
    vcl::SpeedButton* b = vcl::Make<vcl::SpeedButton>(this, this, buttons[i].name, buttons[i].left, 17, 32, 32);
    // The Tag is the mode: 1 width, 2 height, 3 both. SetSizeGlyph and ApplyCommonSize use the
    // same numbers, so the three buttons can share one click handler.
    b->Tag = i + 1;
    b->SetGlyph(SetSizeGlyph(i + 1));
    b->OnClick = [this](vcl::Component& s) { T_PanelSetSizeWBClick(s); };
    *buttons[i].field = b;
  }
  T_PanelSetSizeMax = vcl::Make<vcl::RadioButton>(this, this, "T_PanelSetSizeMax", 163, 11, 100, 17);
  T_PanelSetSizeMax->SetCaption("Maximum size");
  T_PanelSetSizeMin = vcl::Make<vcl::RadioButton>(this, this, "T_PanelSetSizeMin", 163, 38, 100, 17);
  T_PanelSetSizeMin->SetCaption("Minimum size");
  T_PanelSetSizeMax->SetChecked(true);

  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  OnClose = [this](vcl::Component& s, vcl::CloseAction& a) { FormClose(s, a); };
  DoCreate();
}

// However the window ends (closed, or freed with the library), a later start may open a new one.
TSetSizeFm::~TSetSizeFm() {
  // FormClose already allows a new start, so SetSizeFm may by now refer to a newer window; the
  // test keeps this one from clearing that window's state.
  if (SetSizeFm == this) {
    SetSizeFm.Reset();
    SetSizeOpen = false;
  }
}

void TSetSizeFm::FormCreate(vcl::Component&) { ui::SetupToolWindow(*this); }

void TSetSizeFm::FormKeyPress(vcl::Component&, char16_t& key) { ui::CloseOnEscape(*this, key); }

void TSetSizeFm::FormClose(vcl::Component&, vcl::CloseAction& action) {
  SetSizeOpen = false;
  action = vcl::CloseAction::Free;
}

void TSetSizeFm::T_PanelSetSizeWBClick(vcl::Component& sender) {
  ApplyCommonSize(sender.Tag, T_PanelSetSizeMax->Checked());
}

void ApplyCommonSize(int mode, bool useMaximum) {
  illustrator::TSessionInfo info;
  illustrator::CheckSession(info);
  if (info.SelectionCount < 2) return;
  // Starting values beyond real sizes, so the first shape replaces all four.
  double maxW = -2147483647.0, minW = 2147483647.0, maxH = -2147483647.0, minH = 2147483647.0;
  illustrator::SetCollectOptions(false, false);
  illustrator::RunCollector(1);
  // A box the collection could not read is a failed call: the operation ends.
  if (!illustrator::ShapeData.EveryBoundBoxRead()) return;
  const auto& shapes = illustrator::ShapeData.Shape;
  for (const auto& shape : shapes) {
    const double w = shape.BoundBox.Right - shape.BoundBox.Left, h = shape.BoundBox.Top - shape.BoundBox.Bottom;
    maxW = std::max(maxW, w), minW = std::min(minW, w);
    maxH = std::max(maxH, h), minH = std::min(minH, h);
  }
  constexpr double f = illustrator::kMmPerPoint;
  // Width and height are chosen independently and may come from different shapes: 20 x 50 and 40 x
  // 30 mm give a maximum of 40 x 50. The division turns millimetres into the points the editor
  // expects.
  const double width = (useMaximum ? maxW : minW) / f, height = (useMaximum ? maxH : minH) / f;
  try {
    for (const auto& shape : shapes) {
      illustrator::ObjectRef item = shape.OriginalShape.AsObject();
      // Mode 3 passes both tests. A single-dimension mode writes only its own property.
      if (mode == 1 || mode == 3) item->Put("Width", width);
      if (mode == 2 || mode == 3) item->Put("Height", height);
    }
    illustrator::IllustratorApp->Call(illustrator::dispid::Redraw);
  } catch (const illustrator::AutomationError&) {
    // the operation ends; sizes already written stay
  }
}

void StartSetSizeTool() {
  if (SetSizeOpen) return;
  // The pointer owns the form until it is shown. If translation throws, the form is freed and
  // SetSizeOpen is still false, so the tool can be started again.
  auto form = std::make_unique<TSetSizeFm>(nullptr);
  ui::TranslateForm(*form);
  SetSizeFm = form.get();
  SetSizeOpen = true;
  form.release()->Show();  // a shown window lives on after the call, until it is closed
}

}  // namespace tools
