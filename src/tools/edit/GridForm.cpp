/*
 * Asks for cell size and counts in a modal dialog, then draws the grid as a single compound path.
 * StartGridTool drives it all: it prepares the artboard, restores the controls, shows the form,
 * stores the controls after OK and hands the values to DrawGrid. The unit box only affects the
 * edits, through egUnitsChange; DrawGrid works in millimetres.
 */
#include "tools/edit/GridForm.h"

#include <cmath>
#include <memory>

#include "illustrator/Members.h"
#include "tools/edit/Drawing.h"
#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"
#include "ui/Units.h"

namespace tools {

const char* const GridConfigPath = "c:\\Ralo\\ini\\AI\\Grid\\Config.ini";

namespace {

namespace id = illustrator::dispid;
using illustrator::ObjectRef;

const char* const kSection = "Main";

// Builds one edit in the right-hand column of the group box. Lengths pass convert as true; the
// column and row counts pass false, because a count has no unit.
ui::TRaloNumericEdit* NumEdit(TGridFm* form, const char* name, int top, ui::TRaloValueType type, bool convert,
                              double minValue, double maxValue, double value) {
  auto* e = vcl::Make<ui::TRaloNumericEdit>(form, form->GroupBox1, name, 120, top, 120, 21);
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

vcl::Label* MakeLabel(TGridFm* form, const char* name, int top, const char* text) {
  // The label sits 3 pixels below the row's top so that its text lines up with the taller edit
  // beside it.
  auto* l = vcl::Make<vcl::Label>(form, form->GroupBox1, name, 12, top + 3, 100, 13);
  l->SetCaption(text);
  return l;
}

vcl::Bevel* Line(TGridFm* form, const char* name, int top) {
  auto* b = vcl::Make<vcl::Bevel>(form, form->GroupBox1, name, 12, top, 228, 2);
  b->Shape = vcl::BevelShape::TopLine;
  return b;
}

}  // namespace

TGridFm::TGridFm(vcl::Component* owner) : vcl::Form(owner, "TGridFm") {
  Name = "GridFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 262, 265);
  KeyPreview = true;
  GroupBox1 = vcl::Make<vcl::GroupBox>(this, this, "GroupBox1", 8, 6, 246, 214);
  GroupBox1->SetCaption("Grid");
  Label1 = MakeLabel(this, "Label1", 20, "Cell width");
  GW = NumEdit(this, "GW", 20, ui::vtFloat, true, 1, 10000, 50);
  Label2 = MakeLabel(this, "Label2", 50, "Cell height");
  GH = NumEdit(this, "GH", 50, ui::vtFloat, true, 1, 10000, 50);
  Bevel2 = Line(this, "Bevel2", 82);
  Label4 = MakeLabel(this, "Label4", 94, "Columns count");
  GC = NumEdit(this, "GC", 94, ui::vtInteger, false, 1, 10000, 10);
  Label3 = MakeLabel(this, "Label3", 124, "Rows count");
  GR = NumEdit(this, "GR", 124, ui::vtInteger, false, 1, 10000, 10);
  Bevel1 = Line(this, "Bevel1", 156);
  Label11 = MakeLabel(this, "Label11", 170, "Units");
  egUnits = vcl::Make<vcl::ComboBox>(this, GroupBox1, "egUnits", 120, 170, 120, 21);
  // The order matters: egUnitsChange passes the item index straight on as the unit number.
  egUnits->SetItems({"mm", "M", "inch"});
  egUnits->SetItemIndex(0);
  Button2 = vcl::Make<vcl::Button>(this, this, "Button2", 98, 232, 75, 25);
  Button2->SetCaption("OK");
  Button2->ModalResult = vcl::mrOk;
  Button1 = vcl::Make<vcl::Button>(this, this, "Button1", 179, 232, 75, 25);
  Button1->SetCaption("Cancel");
  Button1->ModalResult = vcl::mrCancel;

  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  egUnits->OnChange = [this](vcl::Component& s) { egUnitsChange(s); };
  // Comes last, since FormCreate must already be attached to OnCreate and the controls must exist
  // when it runs.
  DoCreate();
}

void TGridFm::FormCreate(vcl::Component&) { ui::SetupToolWindow(*this); }

void TGridFm::FormKeyPress(vcl::Component&, char16_t& key) { ui::CloseOnEscape(*this, key); }

void TGridFm::egUnitsChange(vcl::Component&) {
  const int i = egUnits->ItemIndex();
  // An index of -1 means that no unit is selected; the edits then keep their current unit.
  if (i < 0 || i > 2) return;
  ui::SetEditUnits(*this, i, 0);
}

void DrawGrid(int c, int r, double W, double H) {
  const DrawingTarget target = ActiveDrawingTarget();
  const ObjectRef& layer = target.layer;
  ObjectRef grid = layer->Get(id::CompoundPathItems).AsObject()->Call(id::AddCompoundPath).AsObject();
  ObjectRef members = grid->Get("PathItems").AsObject();
  // The horizontal lines span all columns and the vertical ones all rows. For 3 columns and 2 rows
  // of 50 x 50 mm cells, that is 3 horizontal lines of 150 mm and 4 vertical lines of 100 mm.
  const double width = c * W, height = r * H;
  // All horizontal lines from the bottom up, then all vertical ones from the left, so that a
  // cutter can follow one line after the other.
  AddAlternatingLines(*members, LineRun::Horizontal, r, H, width);
  AddAlternatingLines(*members, LineRun::Vertical, c, W, height);
  // The lines were drawn from the local origin, so the move waits until both sets exist and the
  // grid has its full height.
  PlaceOnArtboard(*grid, target.buffer);
}

void StartGridTool() {
  if (!PrepareDrawingTool()) return;
  auto form = std::make_unique<TGridFm>(nullptr);
  ui::TranslateForm(*form);
  ui::PersistControls(*form, GridConfigPath, kSection, true, 0);
  // Called by hand so that the edits match the unit box as restored, before the user sees them.
  form->egUnitsChange(*form->egUnits);
  // Cancel leaves here, before the second PersistControls call and before anything is drawn.
  if (form->ShowModal() != vcl::mrOk) return;
  ui::PersistControls(*form, GridConfigPath, kSection, true, 1);
  const double W = form->GW->Value(), H = form->GH->Value();
  // The edit returns a double; the fraction is cut off, so 10.9 would give 10 columns.
  const int c = static_cast<int>(std::trunc(form->GC->Value()));
  const int r = static_cast<int>(std::trunc(form->GR->Value()));
  // Capturing by reference is fine because DrawAndRedraw runs the lambda before it returns.
  DrawAndRedraw([&] { DrawGrid(c, r, W, H); });
}

}  // namespace tools
