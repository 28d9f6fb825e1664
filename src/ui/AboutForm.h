// The about window: banner, product line with the module version, contact lines and Help.
#pragma once

#include <string>

#include "ui/vcl/Form.h"

namespace ui {

extern const char* const HelpAddress;

class TConfFm : public vcl::Form {
 public:
  explicit TConfFm(vcl::Component* owner);

  vcl::Image* Image1;
  vcl::Image* Image2;
  vcl::Image* Image3;
  vcl::Image* Image4;
  vcl::Image* Image5;
  vcl::Label* Label1;
  vcl::ListBox* eaRegLB;
  vcl::Button* HelpButton;
  vcl::Button* Button1;

  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
  void HelpButtonClick(vcl::Component& sender);
};

// The banner of this module, drawn from code (400 x 150).
vcl::Bitmap DrawBanner();

void ShowAboutWindow();

}  // namespace ui
