// Text and number conversion shared by every layer: UTF-8 / UTF-16 conversion for the places
// that count code units, and numbers with an explicit decimal separator.
#pragma once

#include <optional>
#include <string>

namespace base {

std::u16string ToUtf16(const std::string& utf8);
std::string ToUtf8(const std::u16string& utf16);

// Shortest general decimal form: at most 15 significant digits, trailing zeros and a trailing
// separator dropped, plain notation for decimal exponents -5 ... 14, otherwise mantissa, "E",
// the exponent's sign only when negative, and its digits ("1E20", "1.5E-6").
std::string FormatGeneral(double v, char sep);

// Fixed notation with exactly `decimals` digits after the separator and at most 15 significant
// digits; a number too large for that is written in exponent form.
std::string FormatFixed(double v, int decimals, char sep);

// A whole text as a float with the given separator ("1,5" with ','); no thousands separators,
// an optional exponent. Empty when the text is not a number.
std::optional<double> ParseFloat(const std::string& text, char sep);
// A plain signed decimal integer that fits 32 bits.
std::optional<int> ParseInt(const std::string& text);

std::string Trim(const std::string& s);
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to);
bool EqualsNoCase(const std::string& a, const std::string& b);
std::string UpperCase(const std::string& s);

}  // namespace base
