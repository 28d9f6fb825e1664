/*
 * Draws four corner marks around the selected shapes, and for the Roland method also a filled
 * circle at each corner. StartCropMarksTool collects the selection and joins the shapes' boxes
 * before it opens the modal dialog, then hands that box and the dialog's values to DrawCropMarks.
 * The box and the values are in millimetres. Drawing goes straight into the active layer step by
 * step, so a failure halfway leaves the earlier marks in place.
 */
#include "tools/edit/CropForm.h"

#include <memory>

#include "illustrator/CollectorForm.h"
#include "illustrator/Members.h"
#include "illustrator/Session.h"
#include "tools/edit/Drawing.h"
#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"
#include "ui/Units.h"

namespace tools {

const char* const CropMarksConfigPath = "c:\\Ralo\\ini\\AI\\CropMark\\Config.ini";

namespace {

namespace id = illustrator::dispid;
using illustrator::ObjectRef;
using illustrator::Variant;
constexpr double f = illustrator::kMmPerPoint;

const char* const kSection = "Main";
// With zero gaps the circles just reach the box's corners, because the margin equals kCircle. A
// larger circle with the same margin would run into the box.
constexpr double kRolandMargin = 10;  // mm the box grows by on every side
constexpr double kCircle = 10;        // mm, the diameter of a Roland circle
constexpr double kStrokeWidth = 0.5;  // mm

// Gives each edit in the dialog the same column, size and conversion limits; only the row, the
// range and the first value differ. Values are floating point, so fractions of a millimetre are
// possible.
ui::TRaloNumericEdit* NumEdit(TCropFm* form, vcl::Control* parent, const char* name, int top, double minValue,
                              double maxValue, double value) {
  auto* e = vcl::Make<ui::TRaloNumericEdit>(form, parent, name, 120, top, 120, 21);
  e->SetValueType(ui::vtFloat);
  e->SetMinValue(minValue);
  e->SetMaxValue(maxValue);
  e->SetValue(value);
  e->SetEnableConvert(true);
  e->SetMinKoef(0.001);
  e->SetMaxKoef(1000);
  e->SetKoef(1);
  return e;
}

// Takes the same top as the edit beside it: the 3 pixels bring the 13 pixel high label near the
// middle of the 21 pixel high edit.
vcl::Label* MakeLabel(TCropFm* form, vcl::Control* parent, const char* name, int top, const char* text) {
  auto* l = vcl::Make<vcl::Label>(form, parent, name, 12, top + 3, 100, 13);
  l->SetCaption(text);
  return l;
}

}  // namespace

TCropFm::TCropFm(vcl::Component* owner) : vcl::Form(owner, "TCropFm") {
  Name = "CropFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 267, 375);
  KeyPreview = true;
  GroupBox1 = vcl::Make<vcl::GroupBox>(this, this, "GroupBox1", 8, 6, 251, 54);
  GroupBox1->SetCaption("Options");
  Label1 = MakeLabel(this, GroupBox1, "Label1", 20, "Method");
  Method = vcl::Make<vcl::ComboBox>(this, GroupBox1, "Method", 120, 20, 120, 21);
  Method->SetItems({"Standart", "Roland"});
  Method->SetItemIndex(0);
  GroupBox2 = vcl::Make<vcl::GroupBox>(this, this, "GroupBox2", 8, 66, 251, 138);
  GroupBox2->SetCaption("Gap");
  Label2 = MakeLabel(this, GroupBox2, "Label2", 20, "Left");
  // The minimum of 0 on the four gaps keeps the corners of the marks on the box's edges or outside
  // them.
  PL = NumEdit(this, GroupBox2, "PL", 20, 0, 10000, 0);
  Label3 = MakeLabel(this, GroupBox2, "Label3", 48, "Right");
  PR = NumEdit(this, GroupBox2, "PR", 48, 0, 10000, 0);
  Label5 = MakeLabel(this, GroupBox2, "Label5", 76, "Bottom");
  PB = NumEdit(this, GroupBox2, "PB", 76, 0, 10000, 0);
  Label4 = MakeLabel(this, GroupBox2, "Label4", 104, "Top");
  PT = NumEdit(this, GroupBox2, "PT", 104, 0, 10000, 0);
  GroupBox3 = vcl::Make<vcl::GroupBox>(this, this, "GroupBox3", 8, 210, 251, 82);
  GroupBox3->SetCaption("Cross length");
  Label6 = MakeLabel(this, GroupBox3, "Label6", 20, "Width");
  PW = NumEdit(this, GroupBox3, "PW", 20, 1, 100, 10);
  Label7 = MakeLabel(this, GroupBox3, "Label7", 48, "Height");
  PH = NumEdit(this, GroupBox3, "PH", 48, 1, 100, 10);
  Label11 = MakeLabel(this, this, "Label11", 304, "Units");
  // This label sits on the form itself and not in a group box, so the boxes' own offset of 8 is
  // added to the usual 12 to keep the column straight. The list below is at 128 = 8 + 120 for the
  // same reason.
  Label11->SetLeft(20);
  Units = vcl::Make<vcl::ComboBox>(this, this, "Units", 128, 304, 120, 21);
  Units->SetItems({"mm", "M", "inch"});
  Units->SetItemIndex(0);
  Button2 = vcl::Make<vcl::Button>(this, this, "Button2", 103, 342, 75, 25);
  Button2->SetCaption("OK");
  // A modal result on a button closes the dialog and becomes ShowModal's return value, so neither
  // button needs a click handler.
  Button2->ModalResult = vcl::mrOk;
  Button1 = vcl::Make<vcl::Button>(this, this, "Button1", 184, 342, 75, 25);
  Button1->SetCaption("Cancel");
  Button1->ModalResult = vcl::mrCancel;

  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  Method->OnChange = [this](vcl::Component& s) { MethodChange(s); };
  Units->OnChange = [this](vcl::Component& s) { UnitsChange(s); };
  DoCreate();
}

void TCropFm::FormCreate(vcl::Component&) { ui::SetupToolWindow(*this); }

void TCropFm::FormKeyPress(vcl::Component&, char16_t& key) { ui::CloseOnEscape(*this, key); }

// The arms can be set only for "Standart"; "Roland" keeps the values and still uses them.
void TCropFm::MethodChange(vcl::Component&) {
  const bool standart = Method->ItemIndex() == static_cast<int>(CropMethod::Standart);
  PW->SetEnabled(standart);
  PH->SetEnabled(standart);
}

void TCropFm::UnitsChange(vcl::Component&) {
  const int i = Units->ItemIndex();
  // With nothing chosen the index is -1 and the edits keep their units.
  if (i < 0 || i > 2) return;
  ui::SetEditUnits(*this, i, 0);
}

// Throws AutomationError when there is no connection or an editor call fails. The box must not be
// empty, since its edges are used without a check.
void DrawCropMarks(const illustrator::TBoundRect& box, const TCropMarks& m) {
  ObjectRef app = illustrator::IllustratorApp;
  if (!app) throw illustrator::AutomationError("aiAD", "no connection to the editor");
  ObjectRef doc = app->Get(id::ActiveDocument).AsObject();
  const Variant buffer = doc->Get(id::PositionBuffer);
  // One colour object serves both the strokes and the fills.
  ObjectRef black = illustrator::NewRGBColor();
  black->Put(id::Red, 0.0);
  black->Put(id::Blue, 0.0);
  black->Put(id::Green, 0.0);

  const bool roland = m.Method == static_cast<int>(CropMethod::Roland);
  // Stands before the compound paths are created, so an unknown method, such as -1 from a list
  // with no choice, adds nothing to the document.
  if (!roland && m.Method != static_cast<int>(CropMethod::Standart)) return;
  double x0 = box.Left, y0 = box.Bottom, bw = box.Right - box.Left, bh = box.Top - box.Bottom;
  if (roland) {
    // The origin moves by one margin and the size grows by two. A box at (0, 0) of 100 by 50
    // becomes one at (-10, -10) of 120 by 70.
    x0 -= kRolandMargin;
    y0 -= kRolandMargin;
    bw += 2 * kRolandMargin;
    bh += 2 * kRolandMargin;
  }
  ObjectRef layer = doc->Get(id::ActiveLayer).AsObject();
  ObjectRef marks = layer->Get(id::CompoundPathItems).AsObject()->Call(id::AddCompoundPath).AsObject();
  ObjectRef circles;
  // The circles need a compound path of their own, because they are filled without a stroke while
  // the marks are stroked without a fill.
  if (roland) circles = layer->Get(id::CompoundPathItems).AsObject()->Call(id::AddCompoundPath).AsObject();

  // Each mark runs from the end of its horizontal arm through the corner to the end of its
  // vertical arm, both arms pointing away from the box; a circle's square has one corner on the
  // mark's corner and lies towards the box.
  struct Corner {
    double cx, cy;
    double armX, armY;                // the arms' directions
    double circleTop, circleLeft;     // relative to the corner
  };
  // For a box with its bottom left at (0, 0), gaps of 5 and arms of 10, the Standart corner is
  // (-5, -5) and the mark runs (-15, -5), (-5, -5), (-5, -15). circleTop is 0 for the upper
  // corners, where the circle hangs down from the corner, and kCircle for the lower ones, where it
  // stands on it.
  const Corner corners[4] = {
      {x0 - m.PL, y0 - m.PB, -1, -1, kCircle, 0},                  // bottom-left
      {x0 - m.PL, y0 + bh + m.PT, -1, 1, 0, 0},                    // top-left
      {x0 + bw + m.PR, y0 - m.PB, 1, -1, kCircle, -kCircle},       // bottom-right
      {x0 + bw + m.PR, y0 + bh + m.PT, 1, 1, 0, -kCircle},         // top-right
  };
  for (int i = 0; i < 4; ++i) {
    const Corner& c = corners[i];
    ObjectRef mark = marks->Get("PathItems").AsObject()->Call("Add").AsObject();
    mark->Put("filled", false);
    mark->Call("SetEntirePath", {PointList({{c.cx + c.armX * m.PW, c.cy}, {c.cx, c.cy}, {c.cx, c.cy + c.armY * m.PH}})});
    // The compound path has one paint: the first mark's stroke paints them all.
    if (i == 0) {
      mark->Put("filled", false);
      mark->Put("Stroked", true);
      mark->Put("StrokeColor", Variant(black));
      mark->Put("StrokeWidth", kStrokeWidth / f);
    }
    if (roland) {
      // Ellipse takes the top first, then the left, the width and the height. With a bottom left
      // corner at (-10, -10) the top is 0 and the left -10, so the circle fills the square from
      // (-10, -10) to (0, 0).
      ObjectRef circle = circles->Get("PathItems").AsObject()->Call(
          "Ellipse", {(c.cy + c.circleTop) / f, (c.cx + c.circleLeft) / f, kCircle / f, kCircle / f, Variant(false)}).AsObject();
      // As with the marks, painting the first circle paints the whole compound path.
      if (i == 0) {
        circle->Put("filled", true);
        circle->Put("Stroked", false);
        circle->Put("FillColor", Variant(black));
      }
    }
  }
}

void StartCropMarksTool() {
  illustrator::TSessionInfo info;
  illustrator::CheckSession(info);
  if (!info.HasSelection) {
    ui::ShowMessageBox(ui::Errors[ui::lang::kSelectObjects]);
    return;
  }
  // The collection has to run before the box is built, as it fills the ShapeData read below.
  illustrator::SetCollectOptions(false, false);
  illustrator::RunCollector(1);
  // The box of what was collected, before the dialog opens; a collection that gave nothing, or
  // an item whose bounds could not be read, leaves no box to mark.
  // Items that draw nothing (empty groups) have no box and are left out of it.
  illustrator::TBoundRect box = illustrator::TBoundRect::Empty();
  for (const auto& shape : illustrator::ShapeData.Shape)
    if (shape.SbpCount > 0) box.Add(shape.BoundBox);
  if (illustrator::ShapeData.count == 0 || box.IsEmpty() || illustrator::CollectBoundsFailures > 0) return;

  auto form = std::make_unique<TCropFm>(nullptr);
  ui::TranslateForm(*form);
  ui::PersistControls(*form, CropMarksConfigPath, kSection, true, 0);
  // The two handlers are called directly so that the edits' units and the enabled state of the arm
  // fields agree with the lists before the dialog appears.
  form->UnitsChange(*form->Units);
  form->MethodChange(*form->Method);
  // Cancelling leaves here, before anything is stored or drawn. After OK the settings are stored
  // first, so they are kept even when the drawing fails.
  if (form->ShowModal() != vcl::mrOk) return;
  ui::PersistControls(*form, CropMarksConfigPath, kSection, true, 1);
  TCropMarks marks;
  marks.Method = form->Method->ItemIndex();
  // These are added to the box's coordinates as they are, so they have to be in millimetres
  // whatever unit the dialog shows.
  marks.PL = form->PL->Value();
  marks.PR = form->PR->Value();
  marks.PB = form->PB->Value();
  marks.PT = form->PT->Value();
  marks.PW = form->PW->Value();
  marks.PH = form->PH->Value();
  try {
    DrawCropMarks(box, marks);
  } catch (const illustrator::AutomationError&) {
    // The drawing stops here; what was made stays.
  }
}

}  // namespace tools
