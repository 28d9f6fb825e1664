// The Replace tool: replace the selected items by copies of a master shape.
#pragma once

#include "illustrator/Automation.h"
#include "ui/vcl/Form.h"

namespace tools {

class TReplaceFm : public vcl::Form {
 public:
  explicit TReplaceFm(vcl::Component* owner);
  ~TReplaceFm() override;

  vcl::GroupBox* GroupBox1;
  vcl::SpeedButton* SpeedButton2;
  vcl::SpeedButton* SpeedButton3;
  vcl::Button* ApplyButton;

  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
  void FormClose(vcl::Component& sender, vcl::CloseAction& action);
  void SpeedButton2Click(vcl::Component& sender);
  void SpeedButton3Click(vcl::Component& sender);
  void ApplyButtonClick(vcl::Component& sender);
};

// Set while the tool's window is open; a second start then does nothing. The window's close
// handler clears it (and so does the window's end, however it comes).
extern bool ReplaceOpen;
// The open window, empty while there is none.
extern vcl::WeakRef<TReplaceFm> ReplaceFm;

// The page item copies are made of; empty until a master is set. It outlives the window: only
// the library's unload clears it.
extern illustrator::Variant MasterShape;

// Replaces every selected shape but the master by a copy of the master centred on the shape's
// box, in the active layer, and deletes the shape; redraws also after a failure.
void ReplaceWithMaster();
// Runs ReplaceWithMaster in the small modal progress window.
void ShowReplaceProgress();

void StartReplaceTool();

}  // namespace tools
