// The progress window of the cost measurement, with its Cancel button.
#pragma once

#include "ui/vcl/Form.h"

namespace tools {

class TCostProgressFm : public vcl::Form {
 public:
  explicit TCostProgressFm(vcl::Component* owner);
  vcl::ProgressBar* ProgressBar1;
  vcl::Button* Button1;
  void FormCreate(vcl::Component& sender);
  void Button1Click(vcl::Component& sender);
};

}  // namespace tools
