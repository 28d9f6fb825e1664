// The progress window of a replacement: it runs the replacement when it becomes active and
// closes itself 10 ms after the run returned.
#pragma once

#include "ui/vcl/Form.h"

namespace tools {

class TReplaceProgressFm : public vcl::Form {
 public:
  explicit TReplaceProgressFm(vcl::Component* owner);

  vcl::ProgressBar* ProgressBar1;
  vcl::Timer* Timer1;

  void FormCreate(vcl::Component& sender);
  void FormActivate(vcl::Component& sender);
  void Timer1Timer(vcl::Component& sender);

 private:
  bool ran_ = false;
};

}  // namespace tools
