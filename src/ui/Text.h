// The one formatting and parsing module of every window: the base conversions, and numbers in
// the locale's decimal separator as the platform reports it.
#pragma once

#include "base/Text.h"

namespace ui {

using base::EqualsNoCase;
using base::FormatFixed;
using base::FormatGeneral;
using base::ParseFloat;
using base::ParseInt;
using base::ReplaceAll;
using base::ToUtf16;
using base::ToUtf8;
using base::Trim;
using base::UpperCase;

// The locale's decimal separator, from the platform ('.' without one).
char DecimalSeparator();

std::string FormatGeneral(double v);
std::string FormatFixed(double v, int decimals);
std::optional<double> ParseFloat(const std::string& text);

}  // namespace ui
