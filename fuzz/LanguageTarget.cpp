#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "Targets.h"
#include "tools/edit/AlignForm.h"
#include "tools/edit/CropForm.h"
#include "tools/edit/GridForm.h"
#include "tools/edit/StripsForm.h"
#include "tools/edit/ReplaceForm.h"
#include "tools/edit/SetSizeForm.h"
#include "tools/measure/CostConfigForm.h"
#include "tools/measure/CostForm.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/EventLoop.h"

namespace fuzz {

int Language(const uint8_t* data, size_t size) {
  Platform();
  // The first two bytes say where the language file ends and the hint file begins.
  Bytes in(data, size);
  const size_t split = std::min<size_t>(in.Word(), in.Left());
  const uint8_t* rest = data + (size - in.Left());
  WriteRootFile("ini/LangAI.ini", rest, split);
  WriteRootFile("ini/HintAI.ini", rest + split, in.Left() - split);
  ui::ResetLanguageTables();
  ui::LoadLanguageTables();
  if (ui::Errors.size() != 101 || ui::ProgressCaptions.size() != 47) Broken("a language table changed its size");
  // The largest windows of the program: every kind of captioned and list-like component.
  std::vector<std::unique_ptr<vcl::Form>> windows;
  windows.push_back(std::make_unique<tools::TAlignFm>(nullptr));  // the largest: about 120 components
  windows.push_back(std::make_unique<tools::TSetSizeFm>(nullptr));
  windows.push_back(std::make_unique<tools::TReplaceFm>(nullptr));
  windows.push_back(std::make_unique<tools::TCostConfigFm>(nullptr));
  windows.push_back(std::make_unique<tools::TeCostFm>(nullptr));
  windows.push_back(std::make_unique<tools::TLapshFm>(nullptr));
  windows.push_back(std::make_unique<tools::TGridFm>(nullptr));
  windows.push_back(std::make_unique<tools::TCropFm>(nullptr));
  for (auto& w : windows) ui::TranslateForm(*w);
  windows.clear();
  vcl::EventLoop::Instance().Reset();
  return 0;
}

}  // namespace fuzz
