// The Crop marks tool: four L-shaped marks at the corners of the selection's box, "Standart", or
// "Roland": around the box grown by 10 mm, with a filled 10 mm circle inside each mark's corner.
#pragma once

#include "illustrator/GeometryModel.h"
#include "ui/RaloNumericEdit.h"
#include "ui/vcl/Form.h"

namespace tools {

extern const char* const CropMarksConfigPath;  // "c:\Ralo\ini\AI\CropMark\Config.ini"

class TCropFm : public vcl::Form {
 public:
  explicit TCropFm(vcl::Component* owner);

  vcl::GroupBox* GroupBox1;
  vcl::Label* Label1;
  vcl::ComboBox* Method;
  vcl::GroupBox* GroupBox2;
  vcl::Label* Label2;
  ui::TRaloNumericEdit* PL;
  vcl::Label* Label3;
  ui::TRaloNumericEdit* PR;
  vcl::Label* Label5;
  ui::TRaloNumericEdit* PB;
  vcl::Label* Label4;
  ui::TRaloNumericEdit* PT;
  vcl::GroupBox* GroupBox3;
  vcl::Label* Label6;
  ui::TRaloNumericEdit* PW;
  vcl::Label* Label7;
  ui::TRaloNumericEdit* PH;
  vcl::Label* Label11;
  vcl::ComboBox* Units;
  vcl::Button* Button2;
  vcl::Button* Button1;

  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
  void MethodChange(vcl::Component& sender);
  void UnitsChange(vcl::Component& sender);
};

enum class CropMethod { Standart = 0, Roland = 1 };

struct TCropMarks {
  int Method = 0;
  double PL = 0, PR = 0, PB = 0, PT = 0;  // gaps, mm
  double PW = 10, PH = 10;                // arm lengths, mm
};

// Draws the marks around the box (millimetres) into the active layer. Throws AutomationError;
// what was made stays.
void DrawCropMarks(const illustrator::TBoundRect& box, const TCropMarks& marks);

void StartCropMarksTool();

}  // namespace tools
