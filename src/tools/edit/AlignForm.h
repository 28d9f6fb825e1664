// The Align tool: align one item to another in 33 placements, or distribute items with a gap.
#pragma once

#include "ui/RaloNumericEdit.h"
#include "ui/vcl/Form.h"

namespace tools {

extern const char* const AlignConfigPath;  // "c:\Ralo\ini\AI\Align\Config.ini"

class TAlignFm : public vcl::Form {
 public:
  explicit TAlignFm(vcl::Component* owner);
  ~TAlignFm() override;

  vcl::PageControl* PageControl1;
  vcl::TabSheet* TabSheet1;
  vcl::TabSheet* TabSheet2;
  vcl::Bevel* T_PanelBar1;
  vcl::Bevel* T_PanelBar2;
  // T_PanelSB1 ... T_PanelSB33; element n - 1 is button n, whose Tag is n.
  vcl::SpeedButton* T_PanelSB[33];
  vcl::Label* T_PanelDistrLabel1;
  ui::TRaloNumericEdit* T_PanelDistrOffset;
  vcl::SpeedButton* T_PanelDistrBH;
  vcl::SpeedButton* T_PanelDistrBV;
  vcl::Label* Label11;
  vcl::ComboBox* ecUnits;
  vcl::Button* Button1;

  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
  void FormClose(vcl::Component& sender, vcl::CloseAction& action);
  void T_PanelSB1Click(vcl::Component& sender);
  void T_PanelDistrBHClick(vcl::Component& sender);
  void Button1Click(vcl::Component& sender);
  void ecUnitsChange(vcl::Component& sender);
};

// Set while the tool's window is open; a second start then does nothing. The window's close
// handler clears it (and so does the window's end, however it comes).
extern bool AlignOpen;
// The open window, empty while there is none.
extern vcl::WeakRef<TAlignFm> AlignFm;

// Moves element 1 of the selection relative to element 0 into placement 1 ... 33.
void AlignToReference(int caseNumber);
// Lays the selected shapes out in a row (direction 1) or a column (2), `distance` millimetres
// apart, in collection order.
void DistributeSelection(double distance, int direction);

void StartAlignTool();

}  // namespace tools
