// The automation value interface as the core names it.
#pragma once

#include "base/Automation.h"

namespace illustrator {

using base::ApplicationFactory;
using base::AutoObject;
using base::AutomationError;
using base::DispId;
using base::fourcc;
using base::GetApplicationFactory;
using base::InvokeKind;
using base::Member;
using base::NewRGBColor;
using base::ObjectRef;
using base::SetApplicationFactory;
using base::Variant;

}  // namespace illustrator
