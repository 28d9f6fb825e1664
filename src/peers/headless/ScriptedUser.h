// The scripted user: answers the windows a tool shows, as the CLI, batch and the fault sweep need
// it. It follows a list of steps (type into a component, click a button or menu item, change the
// selection) in the order given, each on the first window that has the component it names, types
// the one-value dialog's number, and confirms or cancels what a modal window asks.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/vcl/Form.h"

namespace headless {

class HeadlessPlatform;

struct Step {
  enum class Kind { Set, Press, Select };
  Kind kind;
  std::string name;   // the component (Set, Press); what is selected, for messages (Select)
  std::string value;  // what is typed (Set)
  // Changes the document's selection (Select); returns why it could not, or empty.
  std::function<std::string()> select;
};

inline Step SetStep(std::string name, std::string value) {
  return {Step::Kind::Set, std::move(name), std::move(value), {}};
}
inline Step PressStep(std::string name) { return {Step::Kind::Press, std::move(name), {}, {}}; }
inline Step SelectStep(std::string what, std::function<std::string()> select) {
  return {Step::Kind::Select, std::move(what), {}, std::move(select)};
}

// Types VALUE into the named component of the window as a user would: a combo box picks the item
// with that text (or at that index), a check box takes 1 or 0, an edit is typed over. False when
// the window has no such component or it cannot take the value; `error` says why.
bool ApplySet(vcl::Form& form, const std::string& name, const std::string& value, std::string& error);
// Clicks the named button or menu item of the window. False when the window has none.
bool ApplyPress(vcl::Form& form, const std::string& name);
// The component of that name in the window's component list, or null.
vcl::Component* FindByName(vcl::Form& form, const std::string& name);
// A message box: the dialog form without an input field.
bool IsMessageBox(vcl::Form& form);
// A progress window shows progress (and perhaps Cancel) and closes itself.
bool IsProgressWindow(vcl::Form& form);
// A number as a user types it: fixed notation, the shortest text that reads back as the value
// (an edit's key filter drops exponent letters and signs inside a number).
std::string FixedNotation(double value);

class ScriptedUser {
 public:
  // A window of the tool (not a message box or a progress window), told apart by the serial of
  // its form, never by its address: a form made later at a freed one's address is another window.
  struct Window {
    uint64_t serial;
    vcl::WeakRef<vcl::Form> form;
  };

  // Answers the platform's modal windows and watches its forms until destroyed.
  explicit ScriptedUser(HeadlessPlatform& platform);
  ~ScriptedUser();
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  std::deque<Step> steps;
  // NAME=VALUE settings each typed into the first window that has the component, before that
  // window takes its steps (the CLI's --set).
  std::vector<std::pair<std::string, std::string>> sets;
  std::optional<double> value;  // typed into the one-value input dialog
  bool cancel = false;          // modal windows and message boxes are cancelled instead of confirmed
  // Once true, the user stops following the steps, cancels what the tool still asks and reads
  // the message boxes (the fault sweep: after the injected failure).
  std::function<bool()> stopped;
  // The tool window reached a state worth keeping: it is about to be confirmed, it is hidden, or
  // its modal loop ends. The CLI prints a window as it was last seen.
  std::function<void(const Window&, vcl::Form&)> OnKeep;
  // Every form shown, message boxes and progress windows too.
  std::function<void(vcl::Form&)> OnShown;

  // Applies the selections at the head of the steps (those before any set or press).
  void SelectNow();
  // The windows that stay open after the tool's start take the remaining steps, window after
  // window as they appear, with the event loop run after each.
  void ActOnOpenWindows();
  // A handler failed while the open windows took their steps (it is in the crash log).
  bool Crashed() const { return crashed_; }
  // The first step that failed ("--press X: X cannot be clicked"), or empty.
  const std::string& Failure() const { return failure_; }
  // Whether the step that failed was one the tool's windows never offered (a name nothing had).
  bool FailedForNoWindow() const { return noWindow_; }
  // The component that step named.
  const std::string& MissingName() const { return missing_; }
  // After the run: a step left names what no window had; sets Failure and returns false then.
  bool AllStepsTaken();
  // The tool's windows in the order they were first shown.
  const std::vector<Window>& Windows() const { return windows_; }
  const Window* Find(const vcl::Form& form) const;

 private:
  bool Stopped() const { return crashed_ || !failure_.empty() || (stopped && stopped()); }
  void Remember(vcl::Form& form);
  void Keep(vcl::Form& form);
  void Act(vcl::Form& form);
  void Take(vcl::Form& form, const Step& step);
  bool Answer(vcl::Form& form);
  void Fail(std::string why) {
    if (failure_.empty()) failure_ = std::move(why);
  }

  HeadlessPlatform& platform_;
  std::vector<Window> windows_;
  std::string failure_;
  bool noWindow_ = false;
  std::string missing_;
  bool crashed_ = false;
};

}  // namespace headless
