// The set-up every window's FormCreate shares.
#pragma once

namespace vcl {
class Form;
}

namespace ui {

// Gives the form the tool-window frame, switches key preview on and, unless told not to,
// grows the client height by one pixel.
void SetupToolWindow(vcl::Form& form, bool growClientHeight = true);

// Escape (27) closes the window: the FormKeyPress of every window.
void CloseOnEscape(vcl::Form& form, char16_t key);

}  // namespace ui
