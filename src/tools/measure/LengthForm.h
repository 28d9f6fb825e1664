// The Length tool: the total outline length of the selected paths, with a price per unit of
// length and the common price, in a floating window that can measure again.
#pragma once

#include "ui/RaloNumericEdit.h"
#include "ui/vcl/Form.h"

namespace tools {

extern const char* const LengthConfigPath;  // "c:\Ralo\ini\AI\Length\Config.ini"

struct TData {
  int Count = 0;
  double TotalLength = 0;  // millimetres
};

class TeLengthFm : public vcl::Form {
 public:
  explicit TeLengthFm(vcl::Component* owner);
  ~TeLengthFm() override;

  vcl::Label* Label1;
  ui::TRaloNumericEdit* RaloNumericEdit1;
  vcl::Label* Label2;
  ui::TRaloNumericEdit* elCost;
  vcl::Label* Label3;
  ui::TRaloNumericEdit* RaloNumericEdit3;
  vcl::ComboBox* elUnits;
  vcl::Button* Button3;
  vcl::Button* OKButton;
  TData D;

  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
  void FormClose(vcl::Component& sender, vcl::CloseAction& action);
  void OKButtonClick(vcl::Component& sender);
  void Button3Click(vcl::Component& sender);
  void elUnitsChange(vcl::Component& sender);
  void elCostChange(vcl::Component& sender);
  void RaloNumericEdit1KeyPress(vcl::Component& sender, char16_t& key);
};

// The window the module works on: the newest, or the one whose Update runs.
extern vcl::WeakRef<TeLengthFm> eLengthFm;  // empty once the window is gone
extern bool LengthReentry;

// Measures the selection; with a window (Update) into that window, else into a new one.
void StartLengthTool(TeLengthFm* window);

// The start routine the export dispatches to.
void StartLengthTool();
// Puts the tool's flags back as they are at load.
void ResetLengthTool();

}  // namespace tools
