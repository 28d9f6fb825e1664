// The row price editor of the cost window: the material and service entries and prices of a row.
#pragma once

#include "ui/RaloNumericEdit.h"
#include "ui/vcl/Form.h"

namespace tools {

class TCostEditFm : public vcl::Form {
 public:
  explicit TCostEditFm(vcl::Component* owner);
  vcl::GroupBox* GroupBox1;
  vcl::Label* Label1;
  vcl::ComboBox* ComboBox1;
  vcl::Label* Label2;
  ui::TRaloNumericEdit* RaloNumericEdit1;
  vcl::Label* Label3;
  vcl::ComboBox* ComboBox2;
  vcl::Label* Label4;
  ui::TRaloNumericEdit* RaloNumericEdit2;
  vcl::Button* Button1;
  int Units = 1;  // 1 metres, 2 inches

  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
  void ComboBox1Change(vcl::Component& sender);
  void ComboBox2Change(vcl::Component& sender);
};

}  // namespace tools
