// The entry window of the cost settings: the name and price of one price-list entry.
#pragma once

#include "ui/RaloNumericEdit.h"
#include "ui/vcl/Form.h"

namespace tools {

class TCostAddFm : public vcl::Form {
 public:
  explicit TCostAddFm(vcl::Component* owner);
  vcl::GroupBox* GroupBox1;
  vcl::Label* Label2;
  vcl::Edit* Edit1;
  vcl::Label* Label3;
  ui::TRaloNumericEdit* Edit2;
  vcl::Button* Button1;
  vcl::Button* OKButton;
  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
};

}  // namespace tools
