#include "FaultSweep.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>

#include "Automation.h"
#include "Dump.h"
#include "entry/ToolRegistry.h"
#include "illustrator/Automation.h"
#include "illustrator/GeometryModel.h"
#include "illustrator/Session.h"
#include "peers/headless/HeadlessPlatform.h"
#include "peers/headless/ScriptedUser.h"
#include "peers/headless/User.h"
#include "ui/CrashLog.h"
#include "ui/LanguageTables.h"
#include "ui/RaloNumericEdit.h"
#include "ui/Text.h"
#include "ui/vcl/EventLoop.h"

namespace sweep {

namespace {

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
    return std::string();
  };
  headless::ScriptedUser user(p);
  for (const Step& s : sc.steps) {
    if (s.kind == Step::Kind::Select)
      user.steps.push_back(headless::SelectStep("items", [&select, items = s.items] { return select(items); }));
    else if (s.kind == Step::Kind::Set)
      user.steps.push_back(headless::SetStep(s.name, s.value));
    else
      user.steps.push_back(headless::PressStep(s.name));
  }
  user.value = sc.value;
  user.stopped = failed;
  user.OnShown = [&](vcl::Form& f) {
    // A window is shown whole or not at all.
    if (const vcl::Control* missing = WithoutWindow(f))
      r.problems.push_back("the window " + f.ClassName() + " was shown without the window of " + missing->Name);
  };

  // The selection the scenario starts from is made before the tool starts.
  user.SelectNow();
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
  user.ActOnOpenWindows();
  if (user.Crashed()) r.problems.push_back("a handler failed while the open windows took their steps");
  if (!user.Failure().empty()) r.problems.push_back(user.Failure());
  if (!faulted && !user.steps.empty())
    r.problems.push_back("the scenario's step " + (user.steps.front().kind == headless::Step::Kind::Select ? "select" : user.steps.front().name) +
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
    if (t.Guard && *t.Guard)
      r.problems.push_back("the guard of tool " + std::to_string(t.FunctionId) + " stays set after its window closed");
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
  for (vcl::Form* f : std::vector<vcl::Form*>(vcl::AllForms())) delete f;
  loop.Reset();
  editor.faults.beforeCall = nullptr;
  entry::ResetTools();          // guards, flags and kept objects of this run's tools
  illustrator::ShapeData = {};  // its items refer to this run's editor
  illustrator::ResetSession();
  illustrator::SetApplicationFactory(nullptr);
  platform::SetCurrent(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return r;
}

}  // namespace sweep
