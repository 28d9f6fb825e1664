// A failure at every automation call of every tool of the registry: for each tool the scenario
// runs once clean to count its calls N, then once for each k = 1 ... N with call k failing. Each
// run must end with nothing thrown, no modal window running, no window, timer, posted call or
// guard left behind, the document exactly as it was before call k (the failure ended the
// operation) or as the clean run left it (the failure was read softly, as a name or a colour is),
// and no message beyond the ones the tools give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <set>

#include "FaultSweep.h"
#include "ToolScenarios.h"
#include "entry/ToolRegistry.h"
#include "peers/headless/HeadlessPlatform.h"
#include "ui/vcl/EventLoop.h"
#include "ui/vcl/Form.h"
#include "ui/LanguageTables.h"

namespace {

// Messages a failure may bring that the clean run did not show: a failed session check reads as
// no document or no selection (or, to Align, not two shapes), and a collection cut short counts
// its items that are not curves.
bool MessageAFailureMayGive(const std::string& m) {
  ui::ResetLanguageTables();
  return m == ui::Errors[0] || m == ui::Errors[1] || m.rfind(ui::Errors[29], 0) == 0 ||
         m == ui::ProgressCaptions[32][12] || m == ui::ProgressCaptions[32][23] || m == "Select two shapes!";
}

std::string FirstDifference(const std::string& want, const std::string& got) {
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  const size_t from = want.rfind('\n', i) == std::string::npos ? 0 : want.rfind('\n', i) + 1;
  auto line = [&](const std::string& s) { return s.substr(from, s.find('\n', from) - from); };
  return "expected: " + line(want) + "\n     got: " + line(got);
}

TEST(FaultMatrixTest, EveryToolSurvivesAFailureAtEachOfItsAutomationCalls) {
  // before: the document as before the failing call; clean: as the clean run left it.
  std::printf("%-6s %-10s %5s %9s %6s %8s  %s\n", "tool", "name", "N", "survived", "before", "clean", "scenario");
  for (const entry::ToolEntry& tool : entry::Tools()) {
    const sweep::Scenario* sc = sweep::FindScenario(tool.FunctionId);
    if (!sc) {
      ADD_FAILURE() << "tool " << tool.FunctionId << " has no scenario in the sweep's table (ToolScenarios.cpp)";
      continue;
    }
    SCOPED_TRACE("tool " + std::to_string(tool.FunctionId));
    const sweep::RunResult clean = sweep::RunScenario(*sc, 0, true);
    for (const std::string& p : clean.problems) ADD_FAILURE() << "clean run: " << p;
    ASSERT_EQ(clean.dumps.size(), static_cast<size_t>(clean.calls));
    const std::set<std::string> cleanMessages(clean.messages.begin(), clean.messages.end());

    int survived = 0, ended = 0, absorbed = 0;
    for (int k = 1; k <= clean.calls; ++k) {
      const sweep::RunResult run = sweep::RunScenario(*sc, k, false);
      std::vector<std::string> problems = run.problems;
      // The failure either ended the operation (the document as it was before the failing call)
      // or, where the tool's collection reads softly (a name, a colour), was absorbed: the
      // document as the clean run left it.
      const std::string& before = clean.dumps[static_cast<size_t>(k - 1)];
      if (run.finalDump == before)
        ++ended;
      else if (run.finalDump == clean.finalDump && sc->softCollection)
        ++absorbed;
      else
        problems.push_back("the document differs from the one before the failing call\n" +
                           FirstDifference(before, run.finalDump));
      for (const std::string& m : run.messages)
        if (!cleanMessages.count(m) && !MessageAFailureMayGive(m)) problems.push_back("message '" + m + "'");
      if (run.formsAlive > clean.formsAlive)
        problems.push_back(std::to_string(run.formsAlive - clean.formsAlive) + " more windows alive than after the clean run");
      if (run.calls < k) problems.push_back("the failing call was never made");
      for (const std::string& p : problems) ADD_FAILURE() << "call " << k << " of " << clean.calls << " failing: " << p;
      if (problems.empty()) ++survived;
    }
    std::printf("%-6d %-10s %5d %4d/%-4d %6d %8d  %s\n", tool.FunctionId, tool.CliName ? tool.CliName : "", clean.calls,
                survived, clean.calls, ended, absorbed, sc->what);
  }
  std::fflush(stdout);
}

// A window that cannot be made, at each native window every tool of the registry makes: the
// scenario runs once clean to count its windows W, then once for each n = 1 ... W with window n
// failing, and after each such run once clean again. The failing run must log the window once,
// return normally from the export, never show a window without all its controls, and leave no
// window, timer, posted call or guard behind; the run after it must go exactly as the first did.
TEST(FaultMatrixTest, EveryToolShowsNothingWhenAWindowCannotBeMadeAndStartsAgainAfterwards) {
  std::printf("%-6s %-10s %5s %9s\n", "tool", "name", "W", "survived");
  for (const entry::ToolEntry& tool : entry::Tools()) {
    const sweep::Scenario* sc = sweep::FindScenario(tool.FunctionId);
    if (!sc) continue;  // the automation sweep reports it
    SCOPED_TRACE("tool " + std::to_string(tool.FunctionId));
    const sweep::RunResult clean = sweep::RunScenario(*sc, 0, false);
    for (const std::string& p : clean.problems) ADD_FAILURE() << "clean run: " << p;
    EXPECT_GT(clean.windowsMade, 0);
    int survived = 0;
    for (int n = 1; n <= clean.windowsMade; ++n) {
      const sweep::RunResult run = sweep::RunScenario(*sc, 0, false, n);
      std::vector<std::string> problems = run.problems;
      if (run.formsAlive > clean.formsAlive)
        problems.push_back(std::to_string(run.formsAlive - clean.formsAlive) + " more windows alive than after the clean run");
      const sweep::RunResult again = sweep::RunScenario(*sc, 0, false);
      for (const std::string& p : again.problems) problems.push_back("the next start: " + p);
      if (again.finalDump != clean.finalDump) problems.push_back("the next start left another document");
      if (again.messages != clean.messages) problems.push_back("the next start showed other messages");
      if (again.windowsMade != clean.windowsMade) problems.push_back("the next start made other windows");
      for (const std::string& p : problems)
        ADD_FAILURE() << "window " << n << " of " << clean.windowsMade << " failing: " << p;
      if (problems.empty()) ++survived;
    }
    std::printf("%-6d %-10s %5d %4d/%-4d\n", tool.FunctionId, tool.CliName ? tool.CliName : "", clean.windowsMade,
                survived, clean.windowsMade);
  }
  std::fflush(stdout);
}

// The sweep under Wine finds a pressed control on screen by what its step says; each such place
// must be the named component's caption or position in the tool's window, so the two sweeps
// press the same controls.
TEST(FaultMatrixTest, EveryOnScreenPlaceOfAStepIsItsComponentsCaptionOrPosition) {
  headless::HeadlessPlatform p(std::filesystem::temp_directory_path().string());
  platform::SetCurrent(&p);
  size_t checked = 0;
  for (const sweep::Scenario& sc : sweep::Scenarios()) {
    const entry::ToolEntry* tool = entry::FindTool(sc.functionId);
    ASSERT_NE(tool, nullptr) << "a scenario for " << sc.functionId << ", which the registry does not know";
    // A further identifier of a tool shows the windows of the row with its start routine.
    std::span<const entry::WindowEntry> windows = tool->Windows;
    for (const entry::ToolEntry& t : entry::Tools())
      if (windows.empty() && t.Start == tool->Start) windows = t.Windows;
    for (const sweep::Step& step : sc.steps) {
      if (step.kind != sweep::Step::Kind::Press || step.onScreen.empty()) continue;
      SCOPED_TRACE(std::to_string(sc.functionId) + " " + step.name + " at " + step.onScreen);
      const vcl::Control* found = nullptr;
      std::vector<std::unique_ptr<vcl::Form>> made;
      for (const entry::WindowEntry& w : windows) {
        made.push_back(w.Make());
        if (!found) found = dynamic_cast<const vcl::Control*>(made.back()->FindComponent(step.name));
      }
      ASSERT_NE(found, nullptr) << "no window of the tool has the component";
      const std::string& at = step.onScreen;
      if (at.rfind("speed@", 0) == 0) {
        EXPECT_EQ(found->ClassName(), "TSpeedButton");
        EXPECT_EQ(at, "speed@" + std::to_string(found->Left()) + "," + std::to_string(found->Top()));
      } else if (at.rfind("speed:", 0) == 0) {
        EXPECT_EQ(found->ClassName(), "TSpeedButton");
        EXPECT_EQ(at.substr(6), found->Caption());
      } else {
        EXPECT_TRUE(found->ClassName() == "TButton" || found->ClassName() == "TBitBtn") << found->ClassName();
        EXPECT_EQ(at, found->Caption());
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u);
  vcl::EventLoop::Instance().Reset();
  platform::SetCurrent(nullptr);
}

}  // namespace
