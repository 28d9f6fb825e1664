#include "peers/headless/User.h"

#include "base/Text.h"
#include "ui/vcl/EventLoop.h"

namespace headless {

namespace {

// Removes the UTF-8 character that ends at byte position `end`.
size_t PrevCharStart(const std::string& s, size_t end) {
  if (end == 0) return 0;
  size_t i = end - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

void TypeOne(vcl::Control& control, char16_t ch) {
  control.SetFocus();
  char16_t key = ch;
  if (key == 13 || key == 27) {
    if (vcl::Form* f = control.ParentForm(); f && f->DialogKey(key)) return;
  }
  control.UserKeyPress(key);
  if (key == 0) return;
  auto* edit = dynamic_cast<vcl::Edit*>(&control);
  if (!edit || edit->ReadOnly()) return;
  std::string text = edit->Text();
  size_t start = std::min(text.size(), static_cast<size_t>(std::max(0, edit->SelStart())));
  size_t len = std::min(text.size() - start, static_cast<size_t>(std::max(0, edit->SelLength())));
  if (key == 8) {
    if (len == 0) {
      size_t from = PrevCharStart(text, start);
      text.erase(from, start - from);
      start = from;
    } else {
      text.erase(start, len);
    }
  } else if (key >= 32) {
    std::string ins = base::ToUtf8(std::u16string(1, key));
    text.replace(start, len, ins);
    start += ins.size();
  } else {
    return;  // other control characters change no text
  }
  edit->SetSelection(static_cast<int>(start), 0);
  edit->UserTextChanged(text);
  edit->SetSelection(static_cast<int>(std::min(start, edit->Text().size())), 0);
}

// Each action is a user's event delivered by the loop: the forms it released are freed after it,
// and a window it could not create ends it with nothing of it left, as the Win32 window procedure
// ends a message.
template <typename F>
void Deliver(F&& action) {
  vcl::RunShowingNothingOnFailure([&] {
    vcl::HandlerScope scope(true);
    action();
  });
}

}  // namespace

void Type(vcl::Control& control, const std::string& text) {
  Deliver([&] {
    for (char16_t ch : base::ToUtf16(text)) TypeOne(control, ch);
  });
}

void PressKey(vcl::Control& control, char16_t key) {
  Deliver([&] { TypeOne(control, key); });
}

void Click(vcl::Control& control) {
  if (!control.Enabled() || !control.Visible()) return;
  Deliver([&] {
    // A click focuses what can take the focus, so the field that had it sees its exit first.
    if (control.IsWindowed() && control.TabStop) control.SetFocus();
    control.Click();
  });
}

void PickComboItem(vcl::ComboBox& combo, int index) {
  Deliver([&] {
    if (combo.Enabled()) combo.UserSelect(index);
  });
}

void SetChecked(vcl::CheckBox& box, bool checked) {
  Deliver([&] {
    if (box.Enabled() && box.Checked() != checked) box.Click();
  });
}

void SelectRow(vcl::ListView& list, int row) {
  Deliver([&] { list.UserSelect(row); });
}
void DoubleClickRow(vcl::ListView& list, int row) {
  Deliver([&] { list.UserDoubleClick(row); });
}

void MoveFocusAway(vcl::Control& control) {
  Deliver([&] {
    if (vcl::Form* f = control.ParentForm(); f && f->ActiveControl() == &control)
      f->SetActiveControl(nullptr);
    else
      control.DoExit();
  });
}

void ClickCloseBox(vcl::Form& form) {
  Deliver([&] { form.Close(); });
}
void ClickMenuItem(vcl::MenuItem& item) {
  Deliver([&] { item.Click(); });
}

}  // namespace headless
