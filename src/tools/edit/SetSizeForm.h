// The Set size tool: give the selected items a common width or height.
#pragma once

#include "ui/vcl/Form.h"

namespace tools {

class TSetSizeFm : public vcl::Form {
 public:
  explicit TSetSizeFm(vcl::Component* owner);
  ~TSetSizeFm() override;

  vcl::SpeedButton* T_PanelSetSizeWB;
  vcl::SpeedButton* T_PanelSetSizeHB;
  vcl::SpeedButton* T_PanelSetSizeWHB;
  vcl::RadioButton* T_PanelSetSizeMax;
  vcl::RadioButton* T_PanelSetSizeMin;

  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
  void FormClose(vcl::Component& sender, vcl::CloseAction& action);
  void T_PanelSetSizeWBClick(vcl::Component& sender);
};

// Set while the tool's window is open; a second start then does nothing. The window's close
// handler clears it (and so does the window's end, however it comes).
extern bool SetSizeOpen;
// The open window, empty while there is none.
extern vcl::WeakRef<TSetSizeFm> SetSizeFm;

// Gives every selected shape the largest (or smallest) width (mode 1), height (2) or both (3)
// found among them; width and height are chosen independently.
void ApplyCommonSize(int mode, bool useMaximum);

void StartSetSizeTool();

}  // namespace tools
