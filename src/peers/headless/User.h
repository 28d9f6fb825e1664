// Acts on the model as a user does, for tests and the CLI: typing goes through the key filter
// and then the text change, keys through the form's preview, clicks through the control.
#pragma once

#include <string>

#include "ui/vcl/Form.h"

namespace headless {

// Types text into a control character by character; an edit inserts what its filter let pass
// at its selection (backspace removes), then sees the text change.
void Type(vcl::Control& control, const std::string& text);
// One key: Enter (13) and Escape (27) go to the form's dialog keys first.
void PressKey(vcl::Control& control, char16_t key);
void Click(vcl::Control& control);
void PickComboItem(vcl::ComboBox& combo, int index);
void SetChecked(vcl::CheckBox& box, bool checked);
void SelectRow(vcl::ListView& list, int row);
void DoubleClickRow(vcl::ListView& list, int row);
// The focus leaves the control (to nothing), which runs its exit handling.
void MoveFocusAway(vcl::Control& control);
void ClickCloseBox(vcl::Form& form);
void ClickMenuItem(vcl::MenuItem& item);

}  // namespace headless
