#include "ui/vcl/EventLoop.h"

#include <algorithm>

#include "platform/OsServices.h"
#include "platform/WindowPeers.h"
#include "ui/vcl/Form.h"

namespace vcl {

EventLoop& EventLoop::Instance() {
  static EventLoop loop;
  return loop;
}

void EventLoop::Post(std::function<void()> call) {
  posted_.push_back(std::move(call));
  if (platform::HasCurrent()) platform::Peers().RequestWake(0);
}

int EventLoop::AddTimer(int intervalMs, std::function<void()> onTimer) {
  int id = nextTimerId_++;
  int64_t now = platform::HasCurrent() ? platform::Os().NowMs() : 0;
  timers_[id] = {intervalMs, now + intervalMs, std::move(onTimer)};
  if (platform::HasCurrent()) platform::Peers().RequestWake(intervalMs);
  return id;
}

void EventLoop::RemoveTimer(int id) { timers_.erase(id); }

void EventLoop::Reset() {
  posted_.clear();
  timers_.clear();
}

void EventLoop::ReleaseLater(Form& form) {
  released_.emplace_back(&form);
  if (platform::HasCurrent()) platform::Peers().RequestWake(0);
}

void EventLoop::FreeReleased() {
  if (handlerDepth_ > 0) return;
  // A destructor may release another form: take the list first.
  auto released = std::move(released_);
  released_.clear();
  for (auto& form : released)
    if (Form* f = form.Get()) delete f;
}

HandlerScope::HandlerScope(bool freeOnExit) : freeOnExit_(freeOnExit) { ++EventLoop::Instance().handlerDepth_; }

HandlerScope::~HandlerScope() {
  EventLoop& loop = EventLoop::Instance();
  if (--loop.handlerDepth_ > 0 || loop.released_.empty()) return;
  if (freeOnExit_)
    loop.FreeReleased();
  else if (platform::HasCurrent())
    platform::Peers().RequestWake(0);
}

int EventLoop::NextTimeout() {
  if (!posted_.empty()) return 0;
  if (timers_.empty() || !platform::HasCurrent()) return -1;
  int64_t now = platform::Os().NowMs();
  int64_t next = INT64_MAX;
  for (auto& [id, t] : timers_) next = std::min(next, t.due);
  return static_cast<int>(std::clamp<int64_t>(next - now, 0, 1 << 30));
}

void EventLoop::RunDue() {
  // Posted calls first, in order; calls posted while they run wait for the next round.
  auto calls = std::move(posted_);
  posted_.clear();
  {
    HandlerScope scope(false);
    for (auto& c : calls) c();
  }
  if (platform::HasCurrent()) {
    HandlerScope scope(false);
    int64_t now = platform::Os().NowMs();
    std::vector<int> due;
    for (auto& [id, t] : timers_)
      if (t.due <= now) due.push_back(id);
    for (int id : due) {
      auto it = timers_.find(id);
      if (it == timers_.end()) continue;  // removed by an earlier timer's handler
      it->second.due = now + it->second.interval;
      auto call = it->second.onTimer;  // the handler may remove its own timer
      call();
    }
    int next = NextTimeout();
    if (next >= 0) platform::Peers().RequestWake(next);
  }
  FreeReleased();
}

void EventLoop::ProcessMessages() {
  RunDue();
  if (platform::HasCurrent()) platform::Peers().Pump(0);
  RunDue();
}

int EventLoop::RunModal(Form& form) {
  // Other forms cannot be used while a modal one runs.
  // Weak handles: a form freed while the loop runs reads empty, and one made later at its
  // address is not taken for it.
  std::vector<WeakRef<Form>> disabled;
  for (Form* f : AllForms())
    if (f != &form && f->Visible() && f->Enabled()) {
      f->SetEnabled(false);
      disabled.emplace_back(f);
    }
  ++modalDepth_;
  platform::WindowPeers* p = platform::HasCurrent() ? &platform::Peers() : nullptr;
  if (p) p->ModalStarted(form);
  // Whatever ends the loop, a failure thrown through it too, the depth and the disabled forms are
  // put back.
  struct Restore {
    EventLoop& loop;
    Form& form;
    platform::WindowPeers* p;
    std::vector<WeakRef<Form>>& disabled;
    ~Restore() {
      --loop.modalDepth_;
      if (p) p->ModalEnded(form);
      for (const WeakRef<Form>& f : disabled)
        if (f) f->SetEnabled(true);
    }
  } restore{*this, form, p, disabled};
  form.Activate();
  int idle = 0;
  for (;;) {
    RunDue();
    if (form.ModalResult() != mrNone) {
      if (form.CloseModal()) break;
    }
    if (!form.Visible()) {
      if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
      break;
    }
    if (!p) {
      form.SetModalResult(mrCancel);
      break;
    }
    if (!p->Pump(NextTimeout())) {
      // Nothing can answer this window any more: end it as cancelled rather than hang.
      if (++idle > 3) {
        form.SetModalResult(mrCancel);
        break;
      }
    } else {
      idle = 0;
    }
  }
  return form.ModalResult();
}

}  // namespace vcl
