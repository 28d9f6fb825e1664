// Runs one tool's scenario on a fresh root folder, a fresh simulated editor and the headless
// platform, optionally with one automation call failing, and reports what a user and the
// document were left with.
#pragma once

#include <string>
#include <vector>

#include "ToolScenarios.h"

namespace sweep {

struct RunResult {
  int calls = 0;                   // automation calls the run made
  std::vector<std::string> dumps;  // when recorded: the document before call j + 1, j = 0 ... calls - 1
  std::string finalDump;           // the document after the run
  std::vector<std::string> messages;
  size_t formsAlive = 0;  // windows still existing (hidden) once the user closed every window
  int windowsMade = 0;    // native windows the platform was asked for (one per control of a shown form)
  // What went wrong: an exception out of the export or a handler, a modal window left running,
  // a window, timer, posted call or guard left behind, a crash-log line, a step never reached.
  std::vector<std::string> problems;
};

// failAt 0 runs clean; k > 0 makes the k-th automation call fail; failWindowAt n > 0 makes the
// n-th native window fail to be created (logged once, as the platform logs it). After the failure
// the user stops following the scenario and closes every window.
RunResult RunScenario(const Scenario& scenario, int failAt, bool recordDumps, int failWindowAt = 0);

}  // namespace sweep
