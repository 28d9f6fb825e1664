// The event loop both platforms share: posted calls, timers on the platform clock,
// ProcessMessages and the modal loop. The platform only waits for and dispatches its own events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "ui/vcl/Component.h"

namespace vcl {

class Form;

class EventLoop {
 public:
  static EventLoop& Instance();

  void Post(std::function<void()> call);
  int AddTimer(int intervalMs, std::function<void()> onTimer);
  void RemoveTimer(int id);
  // Runs the posted calls and the timers that are due; asks the platform to wake it for the next.
  void RunDue();
  // Lets pending events through without waiting.
  void ProcessMessages();
  // Runs a modal loop until the form has a modal result it accepts or is hidden.
  int RunModal(Form& form);
  int ModalDepth() const { return modalDepth_; }
  // What is still waiting: posted calls not yet run, timers not yet removed.
  size_t PostedCount() const { return posted_.size(); }
  size_t TimerCount() const { return timers_.size(); }
  // Drops every posted call and timer (a platform being torn down).
  void Reset();

  // A released form is deleted only once no model handler is on the stack: not inside a nested
  // pump under one of its own handlers, only when control is back in the outermost loop.
  void ReleaseLater(Form& form);
  // Deletes the released forms, when no handler runs; a no-op otherwise.
  void FreeReleased();
  size_t ReleasedCount() const { return released_.size(); }
  bool HandlerRunning() const { return handlerDepth_ > 0; }

 private:
  struct TimerEntry {
    int interval;
    int64_t due;
    std::function<void()> onTimer;
  };
  int NextTimeout();  // ms to the next timer, -1 without timers

  std::vector<std::function<void()>> posted_;
  std::map<int, TimerEntry> timers_;
  int nextTimerId_ = 1;
  int modalDepth_ = 0;
  int handlerDepth_ = 0;
  std::vector<WeakRef<Form>> released_;
  friend class HandlerScope;
};

// Marks a model handler on the stack while alive: the platforms open one where they deliver a
// user's action or a window message to the model. The outermost one, on leaving, frees the forms
// released meanwhile (freeOnExit) or asks the loop to (a window procedure must not destroy its
// own window under it).
class HandlerScope {
 public:
  explicit HandlerScope(bool freeOnExit);
  ~HandlerScope();
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

 private:
  bool freeOnExit_;
};

}  // namespace vcl
