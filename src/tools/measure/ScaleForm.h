// The Area tool: the net area of the selected paths, outer contours minus holes.
#pragma once

#include "ui/vcl/Form.h"

namespace tools {

extern const char* const ScaleConfigPath;  // "c:\Ralo\ini\AI\Scale\Config.ini"

class TScaleFm : public vcl::Form {
 public:
  explicit TScaleFm(vcl::Component* owner);
  ~TScaleFm() override;

  vcl::ListView* ListView1;
  vcl::Label* Label1;
  vcl::ComboBox* esUnits;
  vcl::Button* Button1;

  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
  void FormClose(vcl::Component& sender, vcl::CloseAction& action);
  void Button1Click(vcl::Component& sender);
  void esUnitsChange(vcl::Component& sender);
};

extern vcl::WeakRef<TScaleFm> ScaleFm;  // empty once the window is gone

struct AreaSums {
  double Outer = 0;  // square millimetres
  double Inner = 0;
};
// The absolute shoelace areas of the collected curves' polylines, split into outer contours and holes.
AreaSums SumAreas();

// The start routine the export dispatches to.
void StartAreaTool();

}  // namespace tools
