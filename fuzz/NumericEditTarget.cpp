#include <cmath>
#include <memory>

#include "FuzzSupport.h"
#include "Targets.h"
#include "peers/headless/User.h"
#include "ui/RaloNumericEdit.h"
#include "ui/vcl/EventLoop.h"
#include "ui/vcl/Form.h"

namespace fuzz {

int NumericEdit(const uint8_t* data, size_t size) {
  auto& p = Platform();
  p.Separator = (size && data[0] & 1) ? ',' : '.';
  Bytes in(data, size);
  in.Byte();
  auto form = std::make_unique<vcl::Form>(nullptr, "TFuzzFm");
  auto* edit = new ui::TRaloNumericEdit(form.get());
  edit->Name = "RaloNumericEdit1";
  edit->SetParent(form.get());
  auto* other = new vcl::Edit(form.get());
  other->Name = "Edit1";
  other->SetParent(form.get());
  form->Show();

  // Set once a number that is not finite went in through the code (never through the user).
  bool special = false;
  auto number = [&] {
    const double d = in.Number();
    if (!std::isfinite(d) || std::fabs(d) > 1e15) special = true;
    return d;
  };
  edit->SetValueType(in.Byte() & 1 ? ui::vtFloat : ui::vtInteger);
  edit->SetDecimal(in.Byte());
  edit->SetMinValue(number());
  edit->SetMaxValue(number());
  edit->SetMinKoef(number());
  edit->SetMaxKoef(number());
  edit->SetEnableConvert(in.Byte() & 1);
  edit->SetConvertTo(static_cast<ui::TRaloConvertType>(in.Byte() % 8));
  edit->SetValue(number());
  // What the user does keeps the value finite and inside the limits.
  auto check = [&] {
    // A factor of zero (possible only with factor limits the code sets to zero or below) divides
    // by zero; what follows is not the user's doing.
    if (!std::isnormal(edit->Koef())) special = true;
    if (special) return;
    const double v = edit->Value(), lo = edit->MinValue(), hi = edit->MaxValue();
    if (!std::isfinite(v)) Broken("typing gave a value that is not finite");
    if (lo < hi && (v < lo || v > hi)) Broken("typing left the value outside its limits");
  };

  static const char16_t keys[] = {u'0', u'1', u'5', u'9', u'.', u',', u'-', u'+', u'e', u'a', u' ', 8, 13, 27, 3, 22, 24, 0x00E9, 0x4E2D};
  for (int op = 0; op < 2000 && !in.Empty(); ++op) {
    switch (in.Byte() % 9) {
      case 0:
      case 1:
        headless::PressKey(*edit, keys[in.Byte() % (sizeof keys / sizeof keys[0])]);
        check();
        break;
      case 2: {
        const int start = in.Byte(), len = in.Byte();
        edit->SetSelection(start, len);
        break;
      }
      case 3: {
        // A paste inserts at the selection without passing the key filter.
        std::string text = edit->Text();
        const size_t start = std::min(text.size(), static_cast<size_t>(std::max(0, edit->SelStart())));
        const size_t len = std::min(text.size() - start, static_cast<size_t>(std::max(0, edit->SelLength())));
        text.replace(start, len, in.Text(40));
        edit->UserTextChanged(text);
        check();
        break;
      }
      case 4:
        edit->SetFocus();
        headless::MoveFocusAway(*edit);
        check();
        break;
      case 5:
        edit->SetValue(number());
        break;
      case 6:
        edit->SetConvertTo(static_cast<ui::TRaloConvertType>(in.Byte() % 8));
        if (!std::isnormal(edit->Koef())) special = true;
        break;
      case 7:
        edit->SetDecimal(in.Byte());
        break;
      case 8:
        edit->SetKoef(number());
        if (!std::isnormal(edit->Koef())) special = true;
        break;
    }
  }
  form.reset();
  vcl::EventLoop::Instance().Reset();
  return 0;
}

}  // namespace fuzz
