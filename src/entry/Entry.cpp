/*
 * Finds the routine that belongs to a function id and runs it, turning an exception from it into a
 * crash-log line. RunStarter asks FindStartRoutine, which searches kDispatch, and calls what it
 * gets. Apart from that, the code builds the module's fixed path from ModuleCode and writes a
 * file's version as text.
 */
#include "entry/Entry.h"

#include <exception>

#include "entry/StartRoutines.h"
#include "platform/Platform.h"
#include "ui/AboutForm.h"
#include "ui/CrashLog.h"

namespace entry {

const char* const ModuleCode = "AS";

namespace {

// The word that names each module of the product in its fixed file name.
const char* ModuleWord(const std::string& code) {
  if (code == "AS") return "Starter";
  return "";
}

struct DispatchEntry {
  int32_t id;
  StartRoutine start;
};

const DispatchEntry kDispatch[] = {
    {2, tools::StartLengthTool},     {3, tools::StartAreaTool},     {4, tools::StartCostTool},
    {25, tools::StartStripsTool},    {26, tools::StartGridTool},    {27, tools::StartCropMarksTool},
    {38, tools::StartBoundBoxTool},  {39, tools::StartAlignTool},   {41, tools::StartSetSizeTool},
    {47, tools::StartReplaceTool},   {50, ui::ShowAboutWindow},     {51, ui::ShowAboutWindow},
    {52, ui::ShowAboutWindow},       {53, ui::ShowAboutWindow},
};

}  // namespace

std::string ModuleFilePath() { return std::string("c:\\Ralo\\RaloROZU_") + ModuleWord(ModuleCode) + ".dll"; }

std::string FileVersionText(const std::string& path, FileVersionNumbers& out) {
  out = {};
  platform::FileVersion v;
  if (platform::HasCurrent() && platform::Current().ReadFileVersion(path, v))
    out = {v.Major, v.Minor, v.Release, v.Build};
  return std::to_string(out.Major) + "." + std::to_string(out.Minor) + "." + std::to_string(out.Release) +
         "." + std::to_string(out.Build);
}

ToolGuards& Guards() {
  // Created on the first call; callers share this one object.
  static ToolGuards guards;
  return guards;
}

StartRoutine FindStartRoutine(int32_t functionId) {
  for (const auto& e : kDispatch)
    if (e.id == functionId) return e.start;
  return nullptr;
}

bool RunStarter(int32_t functionId) noexcept {
  try {
    // An id without a row starts nothing and still returns true; false means that the routine
    // threw.
    if (StartRoutine start = FindStartRoutine(functionId)) start();
    return true;
  } catch (const std::exception& e) {
    ui::LogCrash(std::string("Crash Ralo_Starter(") + std::to_string(functionId) + "): " + e.what());
  } catch (...) {
    ui::LogCrash("Crash Ralo_Starter(" + std::to_string(functionId) + "): unknown failure");
  }
  return false;
}

}  // namespace entry
