/*
 * Shows a modeless window with two jobs: 33 buttons that place one selected item against another,
 * and two buttons that space the selected shapes evenly. A placement button's Tag is its case
 * number, which AlignToReference turns into a target for the moved item's centre and then into the
 * position to write. Distribution runs the collector first and works from the boxes it leaves in
 * ShapeData. AlignOpen and AlignFm hold the single open window, and StartAlignTool, the close
 * handler and the destructor keep them in step.
 */
#include "tools/edit/AlignForm.h"

#include <memory>
#include <string>

#include "illustrator/CollectorForm.h"
#include "illustrator/Members.h"
#include "illustrator/Session.h"
#include "tools/edit/EditGlyphs.h"
#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"
#include "ui/Units.h"

namespace tools {

const char* const AlignConfigPath = "c:\\Ralo\\ini\\AI\\Align\\Config.ini";
bool AlignOpen = false;
vcl::WeakRef<TAlignFm> AlignFm;

namespace {

using illustrator::IllustratorApp;
using illustrator::ObjectRef;
using illustrator::Variant;
namespace dispid = illustrator::dispid;

const char* const kSection = "Main";

// Where the moved item's centre goes across and up, from the reference's edges and centre and
// the moved item's half extents.
enum class Across { OutsideLeft, LeftAligned, Centre, RightAligned, OutsideRight, OnLeftEdge, OnRightEdge };
// The first five values here and in Across stand in grid order, because PlacementOf casts a row or
// column number straight to them. New values belong after those five.
enum class Up { Above, TopAligned, Middle, BottomAligned, Below, OnTopEdge, OnBottomEdge };

struct Placement {
  Across x;
  Up y;
};

// Cases 1 to 25 follow the 5 x 5 grid (row: vertical, column: horizontal); 26 to 33 put the
// centre on a corner or an edge midpoint.
bool PlacementOf(int caseNumber, Placement& p) {
  if (caseNumber >= 1 && caseNumber <= 25) {
    // Case 8 gives (8 - 1) % 5 = 2, Centre, and (8 - 1) / 5 = 1, TopAligned: centred across, with
    // the tops level.
    p.x = static_cast<Across>((caseNumber - 1) % 5);
    p.y = static_cast<Up>((caseNumber - 1) / 5);
    return true;
  }
  // Same order as the button positions in the constructor's kRing, so the two tables must change
  // together. The ring has eight entries and not nine because the centre on the centre is already
  // case 13 of the grid.
  static const Placement kRing[8] = {
      {Across::OnLeftEdge, Up::OnTopEdge},    {Across::Centre, Up::OnTopEdge},     {Across::OnRightEdge, Up::OnTopEdge},
      {Across::OnLeftEdge, Up::Middle},       {Across::OnRightEdge, Up::Middle},   {Across::OnLeftEdge, Up::OnBottomEdge},
      {Across::Centre, Up::OnBottomEdge},     {Across::OnRightEdge, Up::OnBottomEdge}};
  if (caseNumber >= 26 && caseNumber <= 33) {
    p = kRing[caseNumber - 26];
    return true;
  }
  return false;
}

// Gives the x of the moved item's centre, with w half its width. For a reference from L = 0 to Rt
// = 100 and w = 10: OutsideLeft is -10, LeftAligned 10, RightAligned 90 and OutsideRight 110.
// Outside placements leave the edges touching, with no gap.
double TargetX(Across a, double L, double cx, double Rt, double w) {
  switch (a) {
    case Across::OutsideLeft: return L - w;
    case Across::LeftAligned: return L + w;
    case Across::Centre: return cx;
    case Across::RightAligned: return Rt - w;
    case Across::OutsideRight: return Rt + w;
    case Across::OnLeftEdge: return L;
    case Across::OnRightEdge: return Rt;
  }
  return cx;
}

// The y axis points up, so T is greater than B and "above" adds. With T = 0, B = -50 and h = 10:
// Above is 10, TopAligned -10, BottomAligned -40 and Below -60.
double TargetY(Up u, double T, double cy, double B, double h) {
  switch (u) {
    case Up::Above: return T + h;
    case Up::TopAligned: return T - h;
    case Up::Middle: return cy;
    case Up::BottomAligned: return B + h;
    case Up::Below: return B - h;
    case Up::OnTopEdge: return T;
    case Up::OnBottomEdge: return B;
  }
  return cy;
}

// Button n of the left bevel's 5 x 5 grid: its left and top on the page.
void GridButtonAt(int n, int& left, int& top) {
  static const int kColumns[5] = {10, 35, 55, 75, 100};
  static const int kRows[5] = {11, 36, 56, 76, 101};
  // Button 8 is in row (8 + 4) / 5 = 2 and column 8 - 5 = 3, which gives left 55 and top 36. Valid
  // for n from 1 to 25; other numbers would index outside the tables.
  const int row = (n + 4) / 5, column = n - 5 * (row - 1);
  left = kColumns[column - 1];
  top = n == 1 ? 10 : kRows[row - 1];
}

}  // namespace

TAlignFm::TAlignFm(vcl::Component* owner) : vcl::Form(owner, "TAlignFm") {
  Name = "AlignFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 306, 195);
  KeyPreview = true;
  PageControl1 = vcl::Make<vcl::PageControl>(this, this, "PageControl1", 4, 4, 298, 156);
  TabSheet1 = vcl::Make<vcl::TabSheet>(this, PageControl1, "TabSheet1", 4, 24, 290, 128);
  TabSheet1->SetCaption("Align");
  TabSheet2 = vcl::Make<vcl::TabSheet>(this, PageControl1, "TabSheet2", 4, 24, 290, 128);
  TabSheet2->SetCaption("Distribute");

  T_PanelBar1 = vcl::Make<vcl::Bevel>(this, TabSheet1, "T_PanelBar1", 30, 31, 64, 64);
  T_PanelBar2 = vcl::Make<vcl::Bevel>(this, TabSheet1, "T_PanelBar2", 160, 31, 64, 64);
  static const int kRing[8][2] = {{153, 23}, {186, 23}, {217, 23}, {153, 56},
                                  {217, 56}, {154, 88}, {186, 88}, {217, 88}};
  for (int n = 1; n <= 33; ++n) {
    int left, top;
    if (n <= 25) {
      GridButtonAt(n, left, top);
    } else {
      left = kRing[n - 26][0];
      top = kRing[n - 26][1];
    }
    const std::string name = "T_PanelSB" + std::to_string(n);
    vcl::SpeedButton* b = vcl::Make<vcl::SpeedButton>(this, TabSheet1, name.c_str(), left, top, 15, 15);
    // The Tag is all the shared click handler has to tell the 33 buttons apart, and it goes to
    // AlignToReference unchanged.
    b->Tag = n;
    b->OnClick = [this](vcl::Component& s) { T_PanelSB1Click(s); };
    T_PanelSB[n - 1] = b;
  }

  T_PanelDistrLabel1 = vcl::Make<vcl::Label>(this, TabSheet2, "T_PanelDistrLabel1", 12, 22, 60, 13);
  T_PanelDistrLabel1->SetCaption("Distance");
  T_PanelDistrOffset = vcl::Make<ui::TRaloNumericEdit>(this, TabSheet2, "T_PanelDistrOffset", 80, 18, 100, 21);
  T_PanelDistrOffset->SetValueType(ui::vtFloat);
  T_PanelDistrOffset->SetDecimal(2);
  T_PanelDistrOffset->SetConvertTo(ui::ctMM);
  T_PanelDistrOffset->SetEnableConvert(true);
  // A negative distance is allowed: the shapes then overlap by that amount.
  T_PanelDistrOffset->SetMinValue(-40000);
  T_PanelDistrOffset->SetMaxValue(40000);
  T_PanelDistrOffset->SetMinKoef(0.001);
  T_PanelDistrOffset->SetMaxKoef(1000);
  T_PanelDistrOffset->SetKoef(1);
  T_PanelDistrOffset->SetValue(0);
  T_PanelDistrBH = vcl::Make<vcl::SpeedButton>(this, TabSheet2, "T_PanelDistrBH", 12, 56, 60, 25);
  T_PanelDistrBH->Tag = 1;
  T_PanelDistrBH->SetGlyph(DistributeGlyph(false));
  T_PanelDistrBV = vcl::Make<vcl::SpeedButton>(this, TabSheet2, "T_PanelDistrBV", 80, 56, 60, 25);
  T_PanelDistrBV->Tag = 2;
  T_PanelDistrBV->SetGlyph(DistributeGlyph(true));

  Label11 = vcl::Make<vcl::Label>(this, this, "Label11", 8, 171, 30, 13);
  Label11->SetCaption("Units");
  ecUnits = vcl::Make<vcl::ComboBox>(this, this, "ecUnits", 44, 167, 64, 21);
  ecUnits->SetItems({"mm", "M", "inch"});
  ecUnits->SetItemIndex(0);
  Button1 = vcl::Make<vcl::Button>(this, this, "Button1", 225, 165, 75, 25);
  Button1->SetCaption("Close");

  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  OnClose = [this](vcl::Component& s, vcl::CloseAction& a) { FormClose(s, a); };
  T_PanelDistrBH->OnClick = [this](vcl::Component& s) { T_PanelDistrBHClick(s); };
  T_PanelDistrBV->OnClick = [this](vcl::Component& s) { T_PanelDistrBHClick(s); };
  Button1->OnClick = [this](vcl::Component& s) { Button1Click(s); };
  ecUnits->OnChange = [this](vcl::Component& s) { ecUnitsChange(s); };
  // Comes last, when the controls and the OnCreate handler are in place.
  DoCreate();
}

// However the window ends (closed, or freed with the library), a later start may open a new one.
TAlignFm::~TAlignFm() {
  // A form destroyed before StartAlignTool has registered it must not clear the state, hence the
  // comparison.
  if (AlignFm == this) {
    AlignFm.Reset();
    AlignOpen = false;
  }
}

void TAlignFm::FormCreate(vcl::Component&) { ui::SetupToolWindow(*this); }

void TAlignFm::FormKeyPress(vcl::Component&, char16_t& key) { ui::CloseOnEscape(*this, key); }

void TAlignFm::FormClose(vcl::Component&, vcl::CloseAction& action) {
  // The controls are stored while they still exist; the Free action below ends the form after
  // closing.
  ui::PersistControls(*this, AlignConfigPath, kSection, true, 1);
  AlignOpen = false;
  action = vcl::CloseAction::Free;
}

void TAlignFm::T_PanelSB1Click(vcl::Component& sender) { AlignToReference(sender.Tag); }

void TAlignFm::T_PanelDistrBHClick(vcl::Component& sender) {
  DistributeSelection(T_PanelDistrOffset->Value(), sender.Tag);
}

void TAlignFm::Button1Click(vcl::Component&) { Close(); }

void TAlignFm::ecUnitsChange(vcl::Component&) {
  const int i = ecUnits->ItemIndex();
  // An index of -1, with nothing chosen, leaves the fields in their present units.
  if (i < 0 || i > 2) return;
  ui::SetEditUnits(*this, i, 2);
}

// Element 0 of the selection is the fixed reference and element 1 moves. Positions and sizes are
// read and written in the editor's own units, so unlike DistributeSelection nothing is converted
// here.
void AlignToReference(int caseNumber) {
  illustrator::TSessionInfo info;
  illustrator::CheckSession(info);
  if (info.SelectionCount != 2) {
    ui::ShowMessageBox("Select two shapes!");
    return;
  }
  Placement place{};
  if (!PlacementOf(caseNumber, place)) return;
  try {
    ObjectRef doc = IllustratorApp->Get(dispid::ActiveDocument).AsObject();
    const Variant selection = doc->Get(dispid::Selection);
    const auto& items = selection.AsArray();
    if (items.size() < 2) return;
    ObjectRef r = items[0].AsObject(), m = items[1].AsObject();
    const Variant rPosition = r->Get("Position");
    m->Get("Position");
    const double rWidth = r->Get("Width").AsDouble(), mWidth = m->Get("Width").AsDouble();
    const double rHeight = r->Get("Height").AsDouble(), mHeight = m->Get("Height").AsDouble();
    double rx, ry;
    rPosition.AsPoint(rx, ry);
    // Position is the top left corner, so the centre lies right of it and below it. A reference at
    // (100, 200), 40 wide and 20 high, has its centre at (120, 190), with L = 100, Rt = 140, T =
    // 200 and B = 180.
    const double cx = rx + rWidth / 2, cy = ry - rHeight / 2;
    const double L = cx - rWidth / 2, Rt = cx + rWidth / 2, T = cy + rHeight / 2, B = cy - rHeight / 2;
    const double w = mWidth / 2, h = mHeight / 2;
    const double X = TargetX(place.x, L, cx, Rt, w), Y = TargetY(place.y, T, cy, B, h);
    // Back from the centre to the top left corner. In case 1, with that reference's corner at
    // (100, 200) and a moved item of 10 by 10, the centre is (95, 205) and the position (90, 210),
    // so the two items meet at one corner.
    m->Put("Position", Variant::Point(X - w, Y + h));
    IllustratorApp->Call(dispid::Redraw);
  } catch (const illustrator::AutomationError&) {
    // the operation ends; what was written stays
  }
}

void DistributeSelection(double distance, int direction) {
  illustrator::TSessionInfo info;
  illustrator::CheckSession(info);
  if (info.SelectionCount < 2) return;
  illustrator::SetCollectOptions(false, false);
  illustrator::RunCollector(1);
  const auto& data = illustrator::ShapeData;
  // The collected boxes and the distance are in millimetres; dividing by f gives the points that
  // Position takes.
  constexpr double f = illustrator::kMmPerPoint;
  // A box the collection could not read is a failed call: the operation ends.
  if (!data.EveryBoundBoxRead()) return;
  try {
    ObjectRef doc = IllustratorApp->Get(dispid::ActiveDocument).AsObject();
    doc->Get(dispid::PositionBuffer);  // the editor's position array; only its shape is used
    if (direction == 1) {
      // The row starts at the left edge of the whole collection and each shape keeps its own top.
      // With Left = 0, widths 10 and 20 and a distance of 5, the shapes start at 0 and 15, and a
      // third would start at 40.
      double c = data.BoundBox.Left;
      for (const auto& shape : data.Shape) {
        shape.OriginalShape.AsObject()->Put("Position", Variant::Point(c / f, shape.BoundBox.Top / f));
        c += distance + (shape.BoundBox.Right - shape.BoundBox.Left);
      }
    } else if (direction == 2) {
      // The column grows upwards from the bottom edge. c is the bottom of the next shape, but
      // Position wants its top, so the height is added: with c = 0, heights 10 and 20 and a
      // distance of 5, the tops go to 10 and 35.
      double c = data.BoundBox.Bottom;
      for (const auto& shape : data.Shape) {
        const auto& b = shape.BoundBox;
        shape.OriginalShape.AsObject()->Put("Position", Variant::Point(b.Left / f, (c + b.Top - b.Bottom) / f));
        c += distance + (b.Top - b.Bottom);
      }
    }
    IllustratorApp->Call(dispid::Redraw);
  } catch (const illustrator::AutomationError&) {
    // the operation ends; positions already written stay
  }
}

void StartAlignTool() {
  if (AlignOpen) return;
  auto form = std::make_unique<TAlignFm>(nullptr);
  ui::TranslateForm(*form);
  ui::PersistControls(*form, AlignConfigPath, kSection, true, 0);
  // Called directly so that the edit field matches the unit list before the window is first seen.
  form->ecUnitsChange(*form->ecUnits);
  // Registered only after the setup above: if that throws, the unique_ptr frees the form and
  // AlignOpen is still false, so the tool can be started again.
  AlignFm = form.get();
  AlignOpen = true;
  form.release()->Show();  // a shown window lives on after the call, until it is closed
}

}  // namespace tools
