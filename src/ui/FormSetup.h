// The set-up every window's FormCreate shares, and the pieces of the windows that close
// themselves once their work is done.
#pragma once

#include <functional>

namespace vcl {
class Component;
class Form;
class Timer;
}  // namespace vcl

namespace ui {

// Gives the form the tool-window frame, switches key preview on and, unless told not to,
// grows the client height by one pixel.
void SetupToolWindow(vcl::Form& form, bool growClientHeight = true);

// Escape (27) closes the window: the FormKeyPress of every window.
void CloseOnEscape(vcl::Form& form, char16_t key);

// The close timer of a window that closes itself after its work: a component "Timer1" of the form,
// 10 ms, off until the work starts; onTimer is the window's handler, which closes it.
vcl::Timer* MakeCloseTimer(vcl::Form& form, std::function<void(vcl::Component&)> onTimer);

// The activation of such a window: the first time it becomes active while shown modally it arms
// the close timer, runs the work and repaints, so it closes 10 ms after the work returned. A later
// activation (a window or a message box shown during the work closing) does nothing; ran records
// the one run.
void RunOnceOnActivation(vcl::Form& form, bool& ran, vcl::Timer& closeTimer, const std::function<void()>& work);

}  // namespace ui
