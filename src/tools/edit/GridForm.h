// The Grid tool: a cutting grid of columns by rows of equal cells, drawn on the active artboard
// as one compound path whose neighbouring lines run in alternating directions.
#pragma once

#include "ui/RaloNumericEdit.h"
#include "ui/vcl/Form.h"

namespace tools {

extern const char* const GridConfigPath;  // "c:\Ralo\ini\AI\Grid\Config.ini"

class TGridFm : public vcl::Form {
 public:
  explicit TGridFm(vcl::Component* owner);

  vcl::GroupBox* GroupBox1;
  vcl::Label* Label1;
  ui::TRaloNumericEdit* GW;
  vcl::Label* Label2;
  ui::TRaloNumericEdit* GH;
  vcl::Bevel* Bevel2;
  vcl::Label* Label4;
  ui::TRaloNumericEdit* GC;
  vcl::Label* Label3;
  ui::TRaloNumericEdit* GR;
  vcl::Bevel* Bevel1;
  vcl::Label* Label11;
  vcl::ComboBox* egUnits;
  vcl::Button* Button2;
  vcl::Button* Button1;

  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
  void egUnitsChange(vcl::Component& sender);
};

// Draws c columns by r rows of W x H millimetre cells, the grid's bottom-left corner on the active
// artboard's (ShapeData's page origin). Throws AutomationError; what was made stays.
void DrawGrid(int c, int r, double W, double H);

void StartGridTool();

}  // namespace tools
