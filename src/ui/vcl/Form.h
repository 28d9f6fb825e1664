// Forms: the top-level windows of the model, with their modal loop and close rules.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/vcl/Controls.h"

namespace vcl {

enum class CloseAction { None, Hide, Free, Minimize };
enum class BorderStyle { None, Single, Sizeable, Dialog, ToolWindow };
enum class FormPosition { Designed, ScreenCenter };

using CloseEvent = std::function<void(Component& sender, CloseAction& action)>;

class Form : public Control {
 public:
  // className is the window class ("TDialogFm"); it derives directly from "TForm".
  Form(Component* owner, std::string className);
  ~Form() override;
  std::string ParentClassName() const override {
    return ClassName() == "TForm" ? "TCustomForm" : "TForm";
  }

  // The size of a form is its client area; the frame belongs to the platform.
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetClientWidth(int w) { SetWidth(w); }
  void SetClientHeight(int h) { SetHeight(h); }

  BorderStyle Border = BorderStyle::Single;
  bool SystemMenuOnly = true;  // border icons: the system menu (close box), nothing else
  bool StayOnTop = true;
  FormPosition Position = FormPosition::ScreenCenter;
  bool Scaled = false;
  bool KeyPreview = false;
  // The tool-window frame (small caption, no task-bar button); the platform maps it to its style.
  bool ToolWindowStyle = false;

  int ModalResult() const { return modalResult_; }
  void SetModalResult(int r) { modalResult_ = r; }
  bool IsModal() const { return modal_; }
  // The form's place in the order forms were made: no two forms of a run share it.
  uint64_t Serial() const { return serial_; }
  bool Showing() const { return Visible(); }
  Control* ActiveControl() const { return activeControl_; }
  void SetActiveControl(Control* c);
  // Clears the active control without its exit event: for a control being destroyed, whose
  // handlers must not run any more.
  void ForgetActiveControl() { activeControl_ = nullptr; }

  NotifyEvent OnCreate;
  NotifyEvent OnActivate;
  NotifyEvent OnDestroy;
  CloseEvent OnClose;
  // The window is about to move: a handler may change the requested position (screen pixels).
  std::function<void(int& x, int& y, int cx, int cy)> OnPositionChanging;

  // Runs OnCreate; every window's constructor calls it once its components exist.
  void DoCreate();
  void Show();
  int ShowModal();
  // Closing a modal form ends its loop with mrCancel; a non-modal one asks OnClose and hides
  // (or frees itself when the action says so).
  void Close();
  void Hide();
  // Frees the form once the current event has been handled.
  void Release();
  bool Releasing() const { return releasing_; }
  void Activate();  // the form became the active window

  // Keys the form handles before its controls: Enter clicks the focused or default button,
  // Escape the cancel button. Returns true when the key was used.
  bool DialogKey(char16_t key);

  void SetVisible(bool b) override;

  // Closing check of the modal loop: asks OnClose; returns false when it refused.
  bool CloseModal();

 private:
  uint64_t serial_;  // place in the order the forms were made
  int modalResult_ = mrNone;
  bool modal_ = false;
  bool releasing_ = false;
  Control* activeControl_ = nullptr;
  friend void DeleteFormsMadeSince(uint64_t mark);
};

// All forms alive, in creation order (the platform's screen list).
const std::vector<Form*>& AllForms();
// How many forms have been made so far: a mark for DeleteFormsMadeSince.
uint64_t FormsMade();
// Deletes the forms made after the mark that still exist, newest first.
void DeleteFormsMadeSince(uint64_t mark);

// Runs a tool start or a user's action. When a window cannot be created the action ends there and
// the user sees nothing of it: the forms it made, shown or not, are deleted (their timers and the
// one-window flags their destructors clear go with them). Returns false in that case; the platform
// has logged the window, so nothing more is logged here. Other failures pass through.
template <typename Action>
bool RunShowingNothingOnFailure(Action&& action) {
  const uint64_t mark = FormsMade();
  try {
    action();
    return true;
  } catch (const WindowNotCreated&) {
    DeleteFormsMadeSince(mark);
    return false;
  }
}
// Whether the form a handle refers to still exists and is not being released: a handler that let
// messages run (a modal loop, ProcessMessages) asks this before it touches its form again.
template <typename T>
bool IsLive(const WeakRef<T>& form) {
  return form && !form->Releasing();
}

}  // namespace vcl
