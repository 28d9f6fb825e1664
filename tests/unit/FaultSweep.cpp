#include "FaultSweep.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>

#include "Automation.h"
#include "Dump.h"
#include "Session.h"
#include "entry/ToolRegistry.h"
#include "illustrator/Automation.h"
#include "illustrator/GeometryModel.h"
#include "illustrator/Session.h"
#include "peers/headless/HeadlessPlatform.h"
#include "peers/headless/User.h"
#include "ui/CrashLog.h"
#include "ui/LanguageTables.h"
#include "ui/RaloNumericEdit.h"
#include "ui/Text.h"
#include "ui/vcl/EventLoop.h"

namespace sweep {

namespace {

bool HasNumericEdit(vcl::Form& f) {
  for (int i = 0; i < f.ComponentCount(); ++i)
    if (dynamic_cast<ui::TRaloNumericEdit*>(f.Components(i))) return true;
  return false;
}

bool Has(vcl::Form& f, const std::string& name) {
  for (int i = 0; i < f.ComponentCount(); ++i)
    if (f.Components(i)->Name == name) return true;
  return false;
}

// A progress window shows a bar and closes itself; nothing in it is to be answered.
bool IsProgress(vcl::Form& f) {
  bool bar = false;
  for (int i = 0; i < f.ComponentCount(); ++i) {
    vcl::Component* c = f.Components(i);
    if (dynamic_cast<vcl::ProgressBar*>(c)) bar = true;
    if (dynamic_cast<vcl::Edit*>(c) || dynamic_cast<vcl::ListView*>(c) || dynamic_cast<vcl::ComboBox*>(c) ||
        dynamic_cast<vcl::CheckBox*>(c) || dynamic_cast<vcl::ListBox*>(c))
      return false;
  }
  return bar;
}

void AnswerOk(vcl::Form& f) {
  for (int i = 0; i < f.ComponentCount(); ++i)
    if (auto* b = dynamic_cast<vcl::Button*>(f.Components(i)); b && b->ModalResult == vcl::mrOk && b->Enabled() && b->Visible()) {
      headless::Click(*b);
      return;
    }
  f.SetModalResult(vcl::mrOk);
}

bool Alive(vcl::Form* f) {
  const auto& all = vcl::AllForms();
  return std::find(all.begin(), all.end(), f) != all.end();
}

std::filesystem::path FreshRoot() {
  static std::mt19937_64 gen{std::random_device{}()};
  auto p = std::filesystem::temp_directory_path() / ("ralo-sweep-" + std::to_string(gen()));
  std::filesystem::create_directories(p);
  return p;
}

// The first control under the form (itself included) that has no native window, or null.
const vcl::Control* WithoutWindow(const vcl::Control& c) {
  if (!c.Peer() || !c.Peer()->HasWindow()) return &c;
  for (int i = 0; i < c.ChildCount(); ++i)
    if (const vcl::Control* missing = WithoutWindow(*c.Child(i))) return missing;
  return nullptr;
}

}  // namespace

RunResult RunScenario(const Scenario& sc, int failAt, bool recordDumps, int failWindowAt) {
  RunResult r;
  const std::filesystem::path root = FreshRoot();
  headless::HeadlessPlatform p(root.string());
  for (const std::string& name : sc.saveAs) p.SaveDialogAnswers.push_back((root / name).string());
  platform::SetCurrent(&p);
  ui::ResetLanguageTables();
  host::Editor editor;
  editor.document = sc.document();
  editor.faults.failAtCall = failAt;
  if (recordDumps) editor.faults.beforeCall = [&] { r.dumps.push_back(host::DumpDocument(editor.document.get())); };
  p.FailWindowAt = failWindowAt;
  host::EditorFactory factory(editor);
  illustrator::ResetSession();
  illustrator::SetApplicationFactory(&factory);

  const bool faulted = failAt > 0 || failWindowAt > 0;
  auto failed = [&] {
    return (failAt > 0 && editor.faults.total >= failAt) || (failWindowAt > 0 && p.WindowsMade >= failWindowAt);
  };
  std::deque<Step> steps(sc.steps.begin(), sc.steps.end());
  std::vector<vcl::Form*> shown;
  auto guard = [&](const std::string& what, const std::function<void()>& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      r.problems.push_back("exception out of " + what + ": " + e.what());
    } catch (...) {
      r.problems.push_back("exception out of " + what);
    }
  };
  // The user selects top-level items of the first layer, in the order given.
  auto select = [&](const std::vector<size_t>& items) {
    auto& d = *editor.document;
    d.selection.clear();
    for (size_t i : items)
      if (i < d.layers[0].items.size()) d.selection.push_back(d.layers[0].items[i]);
  };
  // Applies the steps that the window can take, in order; none once the failure happened.
  auto act = [&](vcl::Form& f) {
    while (!steps.empty() && !failed()) {
      Step& s = steps.front();
      if (s.kind == Step::Kind::Select) {
        select(s.items);
        steps.pop_front();
        continue;
      }
      if (!Has(f, s.name)) return;
      const Step step = s;
      steps.pop_front();
      guard((step.kind == Step::Kind::Set ? "--set " : "--press ") + step.name, [&] {
        std::string why;
        if (step.kind == Step::Kind::Set) {
          if (!cli::ApplySet(f, step.name, step.value, why)) r.problems.push_back("--set " + step.name + ": " + why);
        } else if (!cli::ApplyPress(f, step.name)) {
          r.problems.push_back("--press " + step.name + ": cannot be clicked");
        }
      });
      if (!Alive(&f) || !f.Visible()) return;
    }
  };
  p.OnFormShown = [&](vcl::Form& f) {
    // A window is shown whole or not at all.
    if (const vcl::Control* missing = WithoutWindow(f))
      r.problems.push_back("the window " + f.ClassName() + " was shown without the window of " + missing->Name);
    if (std::find(shown.begin(), shown.end(), &f) == shown.end()) shown.push_back(&f);
  };
  p.Answer = [&](vcl::Form& f) {
    if (IsProgress(f)) return false;
    if (f.ClassName() == "TDialogFm" && HasNumericEdit(f)) {
      if (sc.value && !failed())
        for (int i = 0; i < f.ComponentCount(); ++i)
          if (auto* e = dynamic_cast<ui::TRaloNumericEdit*>(f.Components(i))) {
            // Typed over the whole text, then the field is left, as a user does.
            e->SetFocus();
            e->SetSelection(0, static_cast<int>(e->Text().size()));
            headless::Type(*e, ui::FormatGeneral(*sc.value));
            headless::MoveFocusAway(*e);
            break;
          }
    } else if (f.ClassName() != "TDialogFm") {
      act(f);
      if (!Alive(&f) || !f.IsModal() || f.ModalResult() != vcl::mrNone || !f.Visible()) return true;
    }
    // Once the failure happened the user cancels what is still asked; message boxes are read.
    if (failed() && f.ClassName() != "TDialogFm")
      headless::ClickCloseBox(f);
    else
      AnswerOk(f);
    return true;
  };

  // The selection the scenario starts from is made before the tool starts.
  while (!steps.empty() && steps.front().kind == Step::Kind::Select) {
    select(steps.front().items);
    steps.pop_front();
  }
  auto& loop = vcl::EventLoop::Instance();
  bool returned = false;
  try {
    returned = entry::RunStarter(sc.functionId);
  } catch (...) {
    r.problems.push_back("exception out of the export");
  }
  if (!returned) r.problems.push_back("the export caught a failure");
  if (loop.ModalDepth() != 0 || p.TopModal()) r.problems.push_back("a modal window still runs after the export returned");

  // The windows that stay open take the remaining steps, window after window as they appear.
  for (bool progress = true; progress && !steps.empty() && !failed();) {
    progress = false;
    for (vcl::Form* f : std::vector<vcl::Form*>(shown)) {
      if (!Alive(f) || !f->Visible() || f->IsModal()) continue;
      const size_t before = steps.size();
      act(*f);
      guard("the message loop", [&] { loop.ProcessMessages(); });
      if (steps.size() != before) progress = true;
    }
  }
  if (!faulted && !steps.empty())
    r.problems.push_back("the scenario's step " + (steps.front().name.empty() ? "select" : steps.front().name) +
                         " found no window");

  // The user closes every window that is still shown.
  for (int round = 0; round < 10; ++round) {
    bool any = false;
    for (vcl::Form* f : std::vector<vcl::Form*>(vcl::AllForms()))
      if (Alive(f) && f->Visible() && !f->IsModal()) {
        guard("closing " + f->ClassName(), [&] { headless::ClickCloseBox(*f); });
        any = true;
      }
    guard("the message loop", [&] {
      loop.ProcessMessages();
      loop.ProcessMessages();
    });
    if (!any) break;
  }
  for (vcl::Form* f : vcl::AllForms())
    if (f->Visible()) r.problems.push_back("the window " + f->ClassName() + " is still shown");
  if (loop.PostedCount()) r.problems.push_back(std::to_string(loop.PostedCount()) + " posted calls left behind");
  if (loop.TimerCount()) r.problems.push_back(std::to_string(loop.TimerCount()) + " timers left behind");
  for (const auto& t : entry::Tools())
    if (t.Guard && *t.Guard) {
      r.problems.push_back("the guard of tool " + std::to_string(t.FunctionId) + " stays set after its window closed");
      *t.Guard = false;
    }
  {
    std::ifstream log(p.MapPath(ui::CrashLogPath));
    // An injected automation failure that ends a collection is logged as such, a window that
    // could not be made once; anything else is a fault.
    int windowLines = 0;
    for (std::string line; std::getline(log, line);)
      if (line.find("  A window could not be created: ") != std::string::npos)
        ++windowLines;
      else if (line.find("  Automation failure") == std::string::npos)
        r.problems.push_back("crash log: " + line);
    if (windowLines != (failWindowAt > 0 && p.WindowsMade >= failWindowAt ? 1 : 0))
      r.problems.push_back(std::to_string(windowLines) + " crash-log lines for a window that could not be made");
  }

  r.calls = editor.faults.total;
  r.finalDump = host::DumpDocument(editor.document.get());
  r.messages = p.Messages;
  r.formsAlive = vcl::AllForms().size();
  r.windowsMade = p.WindowsMade;

  // Nothing of this run reaches the next one.
  p.OnFormShown = nullptr;
  p.OnFormHidden = nullptr;
  p.Answer = nullptr;
  for (vcl::Form* f : std::vector<vcl::Form*>(vcl::AllForms())) delete f;
  loop.Reset();
  editor.faults.beforeCall = nullptr;
  illustrator::ShapeData = {};  // its items refer to this run's editor
  illustrator::ResetSession();
  illustrator::SetApplicationFactory(nullptr);
  platform::SetCurrent(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return r;
}

}  // namespace sweep
