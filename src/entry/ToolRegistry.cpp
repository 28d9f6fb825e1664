/*
 * Maps function identifiers to tools through one constant table that the functions here walk row
 * by row. A start finds its row by identifier and calls that row's routine inside handlers that
 * turn a failure into a log line and a false result. The reset and the unload visit every row and
 * act through its pointers on state that lives in the tool modules. A null pointer or an empty
 * span means the tool has nothing of that kind.
 */
#include "entry/ToolRegistry.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "tools/edit/AlignForm.h"
#include "tools/edit/BoundBoxForm.h"
#include "tools/edit/CropForm.h"
#include "tools/edit/GridForm.h"
#include "tools/edit/ReplaceForm.h"
#include "tools/edit/SetSizeForm.h"
#include "tools/edit/StripsForm.h"
#include "tools/measure/CostAddForm.h"
#include "tools/measure/CostConfigForm.h"
#include "tools/measure/CostEditForm.h"
#include "tools/measure/CostForm.h"
#include "tools/measure/LengthForm.h"
#include "tools/measure/ScaleForm.h"
#include "ui/AboutForm.h"
#include "ui/CrashLog.h"
#include "ui/vcl/EventLoop.h"
#include "ui/vcl/Form.h"

namespace entry {

namespace {

// Each instantiation is a plain function of the type WindowEntry::Make holds. The form is handed
// on as a pointer to its base and is later destroyed through it.
template <typename T>
std::unique_ptr<vcl::Form> Make() {
  return std::make_unique<T>(nullptr);
}

const WindowEntry kLengthWindows[] = {{"TeLengthFm", Make<tools::TeLengthFm>}};
const WindowEntry kAreaWindows[] = {{"TScaleFm", Make<tools::TScaleFm>}};
const WindowEntry kCostWindows[] = {{"TeCostFm", Make<tools::TeCostFm>},
                                    {"TCostConfigFm", Make<tools::TCostConfigFm>},
                                    {"TCostEditFm", Make<tools::TCostEditFm>},
                                    {"TCostAddFm", Make<tools::TCostAddFm>}};
const WindowEntry kStripsWindows[] = {{"TLapshFm", Make<tools::TLapshFm>}};
const WindowEntry kGridWindows[] = {{"TGridFm", Make<tools::TGridFm>}};
const WindowEntry kCropWindows[] = {{"TCropFm", Make<tools::TCropFm>}};
const WindowEntry kAlignWindows[] = {{"TAlignFm", Make<tools::TAlignFm>}};
const WindowEntry kSetSizeWindows[] = {{"TSetSizeFm", Make<tools::TSetSizeFm>}};
const WindowEntry kReplaceWindows[] = {{"TReplaceFm", Make<tools::TReplaceFm>}};
const WindowEntry kAboutWindows[] = {{"TConfFm", Make<ui::TConfFm>}};

// Holds the address of the variable, not its value, so the reset and the unload see whatever
// object is held at that moment.
base::Variant* const kReplaceKept[] = {&tools::MasterShape};

// Members left out at the end of a row take their defaults, null or empty. To set a later member
// the ones before it must be written out, as the nullptr before kReplaceKept is. Identifiers must
// stay unique, since a lookup stops at the first match.
const ToolEntry kTools[] = {
    {2, "length", tools::StartLengthTool, nullptr, kLengthWindows, tools::ResetLengthTool},
    {3, "area", tools::StartAreaTool, nullptr, kAreaWindows},
    {4, "cost", tools::StartCostTool, nullptr, kCostWindows, tools::ResetCostTool},
    {25, "strips", tools::StartStripsTool, nullptr, kStripsWindows, tools::ResetStripsTool},
    {26, "grid", tools::StartGridTool, nullptr, kGridWindows},
    {27, "cropmarks", tools::StartCropMarksTool, nullptr, kCropWindows},
    {38, "boundbox", tools::StartBoundBoxTool},
    {39, "align", tools::StartAlignTool, &tools::AlignOpen, kAlignWindows},
    {41, "setsize", tools::StartSetSizeTool, &tools::SetSizeOpen, kSetSizeWindows},
    {47, "replace", tools::StartReplaceTool, &tools::ReplaceOpen, kReplaceWindows, nullptr, kReplaceKept},
    {50, "about", ui::ShowAboutWindow, nullptr, kAboutWindows},
    {51, nullptr, ui::ShowAboutWindow},
    {52, nullptr, ui::ShowAboutWindow},
    {53, nullptr, ui::ShowAboutWindow},
};

}  // namespace

std::span<const ToolEntry> Tools() { return kTools; }

const ToolEntry* FindTool(int32_t functionId) {
  for (const auto& t : kTools)
    if (t.FunctionId == functionId) return &t;
  return nullptr;
}

// Rows without a name are skipped before the comparison, because a string_view cannot be built
// from a null pointer. Identifiers 51 to 53 are therefore found by number only.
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
      // An identifier without a row starts nothing and still counts as success.
      if (const ToolEntry* tool = FindTool(functionId)) tool->Start();
    });
    return true;
  } catch (const std::exception& e) {
    ui::LogCrash(std::string("Crash Ralo_Starter(") + std::to_string(functionId) + "): " + e.what());
  } catch (...) {
    // Catches what is thrown without deriving from std::exception, so there is no text to log
    // beyond the identifier.
    ui::LogCrash("Crash Ralo_Starter(" + std::to_string(functionId) + "): unknown failure");
  }
  return false;
}

void ResetTools() {
  for (const ToolEntry& t : kTools) {
    // The flag itself lives in the tool's module; a row without one must not be dereferenced.
    if (t.Guard) *t.Guard = false;
    if (t.ResetState) t.ResetState();
    for (base::Variant* kept : t.KeptObjects) *kept = {};
  }
}

void AbandonKeptObjects() noexcept {
  // A list that is never freed: no destructor at unload releases what it holds.
  static auto* const abandoned = new (std::nothrow) std::vector<base::Variant>;
  // The nothrow allocation gives null instead of throwing in a noexcept function; the objects then
  // stay where they are.
  if (!abandoned) return;
  for (const ToolEntry& t : kTools)
    for (base::Variant* kept : t.KeptObjects) {
      if (kept->IsEmpty()) continue;
      try {
        // The reference moves into the list first, and the variable is then set empty explicitly,
        // whatever the move left in it.
        abandoned->push_back(std::move(*kept));
        *kept = {};
      } catch (const std::bad_alloc&) {
        // Without the memory the object stays where it is: still no call into the editor.
      }
    }
}

}  // namespace entry
