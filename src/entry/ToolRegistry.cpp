#include "entry/ToolRegistry.h"

#include <exception>
#include <string>

#include "tools/edit/AlignForm.h"
#include "tools/edit/BoundBoxForm.h"
#include "tools/edit/CropForm.h"
#include "tools/edit/GridForm.h"
#include "tools/edit/StripsForm.h"
#include "tools/edit/ReplaceForm.h"
#include "tools/edit/SetSizeForm.h"
#include "tools/measure/CostForm.h"
#include "tools/measure/LengthForm.h"
#include "tools/measure/ScaleForm.h"
#include "ui/AboutForm.h"
#include "ui/CrashLog.h"
#include "ui/vcl/EventLoop.h"
#include "ui/vcl/Form.h"

namespace entry {

namespace {

const ToolEntry kTools[] = {
    {2, "length", tools::StartLengthTool, nullptr},
    {3, "area", tools::StartAreaTool, nullptr},
    {4, "cost", tools::StartCostTool, nullptr},
    {25, "strips", tools::StartStripsTool, nullptr},
    {26, "grid", tools::StartGridTool, nullptr},
    {27, "cropmarks", tools::StartCropMarksTool, nullptr},
    {38, "boundbox", tools::StartBoundBoxTool, nullptr},
    {39, "align", tools::StartAlignTool, &tools::AlignOpen},
    {41, "setsize", tools::StartSetSizeTool, &tools::SetSizeOpen},
    {47, "replace", tools::StartReplaceTool, &tools::ReplaceOpen},
    {50, "about", ui::ShowAboutWindow, nullptr},
    {51, nullptr, ui::ShowAboutWindow, nullptr},
    {52, nullptr, ui::ShowAboutWindow, nullptr},
    {53, nullptr, ui::ShowAboutWindow, nullptr},
};

}  // namespace

std::span<const ToolEntry> Tools() { return kTools; }

const ToolEntry* FindTool(int32_t functionId) {
  for (const auto& t : kTools)
    if (t.FunctionId == functionId) return &t;
  return nullptr;
}

const ToolEntry* FindTool(std::string_view cliName) {
  for (const auto& t : kTools)
    if (t.CliName && cliName == t.CliName) return &t;
  return nullptr;
}

bool RunStarter(int32_t functionId) noexcept {
  try {
    // A window that cannot be created ends the start with nothing shown; the call still succeeded
    // as far as the host is concerned, and a later start of the tool begins afresh.
    vcl::RunShowingNothingOnFailure([functionId] {
      // The start routine holds its window: one closed under it is freed once it has returned.
      vcl::HandlerScope scope(true);
      if (const ToolEntry* tool = FindTool(functionId)) tool->Start();
    });
    return true;
  } catch (const std::exception& e) {
    ui::LogCrash(std::string("Crash Ralo_Starter(") + std::to_string(functionId) + "): " + e.what());
  } catch (...) {
    ui::LogCrash("Crash Ralo_Starter(" + std::to_string(functionId) + "): unknown failure");
  }
  return false;
}

}  // namespace entry
