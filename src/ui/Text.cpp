/*
 * Binds the base number routines to the platform's decimal separator, asked for on each call, so
 * that numbers are written and parsed by the same convention.
 */
#include "ui/Text.h"

#include "platform/OsServices.h"

namespace ui {

char DecimalSeparator() {
  return platform::HasCurrent() ? platform::Os().DecimalSeparator() : '.';
}

std::string FormatGeneral(double v) { return base::FormatGeneral(v, DecimalSeparator()); }
std::string FormatFixed(double v, int decimals) { return base::FormatFixed(v, decimals, DecimalSeparator()); }
std::optional<double> ParseFloat(const std::string& text) { return base::ParseFloat(text, DecimalSeparator()); }

}  // namespace ui
