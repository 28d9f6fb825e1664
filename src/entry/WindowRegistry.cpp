#include "entry/WindowRegistry.h"

#include "tools/edit/AlignForm.h"
#include "tools/edit/CropForm.h"
#include "tools/edit/GridForm.h"
#include "tools/edit/StripsForm.h"
#include "tools/edit/ReplaceForm.h"
#include "tools/edit/SetSizeForm.h"
#include "tools/measure/CostAddForm.h"
#include "tools/measure/CostConfigForm.h"
#include "tools/measure/CostEditForm.h"
#include "tools/measure/CostForm.h"
#include "tools/measure/LengthForm.h"
#include "tools/measure/ScaleForm.h"
#include "ui/AboutForm.h"

namespace entry {

namespace {

template <typename T>
std::unique_ptr<vcl::Form> Make() {
  return std::make_unique<T>(nullptr);
}

const WindowEntry kWindows[] = {
    {"TeLengthFm", Make<tools::TeLengthFm>},
    {"TScaleFm", Make<tools::TScaleFm>},
    {"TeCostFm", Make<tools::TeCostFm>},
    {"TCostConfigFm", Make<tools::TCostConfigFm>},
    {"TCostEditFm", Make<tools::TCostEditFm>},
    {"TCostAddFm", Make<tools::TCostAddFm>},
    {"TLapshFm", Make<tools::TLapshFm>},
    {"TGridFm", Make<tools::TGridFm>},
    {"TCropFm", Make<tools::TCropFm>},
    {"TAlignFm", Make<tools::TAlignFm>},
    {"TSetSizeFm", Make<tools::TSetSizeFm>},
    {"TReplaceFm", Make<tools::TReplaceFm>},
    {"TConfFm", Make<ui::TConfFm>},
};

}  // namespace

std::span<const WindowEntry> TranslatedWindows() { return kWindows; }

}  // namespace entry
