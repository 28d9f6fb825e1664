// The Strips tool: the cutting lines that divide a sheet into equal horizontal strips, drawn on
// the active artboard as one open "snake" path, or as a compound path of lines with or without
// the two side lines.
#pragma once

#include "ui/RaloNumericEdit.h"
#include "ui/vcl/Form.h"

namespace tools {

extern const char* const StripsConfigPath;  // "c:\Ralo\ini\AI\Lapsha\Config.ini"

// Set while the saved settings are restored: the dependent values are then left alone.
extern bool StripsLoading;

class TLapshFm : public vcl::Form {
 public:
  explicit TLapshFm(vcl::Component* owner);

  vcl::GroupBox* GroupBox1;
  vcl::Label* Label1;
  vcl::ComboBox* Method;
  vcl::Label* Label2;
  ui::TRaloNumericEdit* LW;
  vcl::Label* Label4;
  ui::TRaloNumericEdit* LH;
  vcl::RadioButton* Label3;
  ui::TRaloNumericEdit* LC;
  vcl::RadioButton* Label5;
  ui::TRaloNumericEdit* LF;
  vcl::Label* Label11;
  vcl::ComboBox* elUnits;
  vcl::Button* Button2;
  vcl::Button* Button1;

  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
  void LHChange(vcl::Component& sender);
  void LCChange(vcl::Component& sender);
  void LFChange(vcl::Component& sender);
  void Label3Click(vcl::Component& sender);
  void elUnitsChange(vcl::Component& sender);
};

enum class StripsMethod { Snake = 0, Grid = 1, Lines = 2 };

// Draws n strips of W x H millimetres by the method, the drawing's bottom-left corner on the
// active artboard's (ShapeData's page origin). Throws AutomationError; what was made stays.
void DrawStrips(int method, int n, double W, double H);

void StartStripsTool();
// Puts the tool's flags back as they are at load.
void ResetStripsTool();

}  // namespace tools
