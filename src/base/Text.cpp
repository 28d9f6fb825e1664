/*
 * Converts strings between UTF-8 and UTF-16 and numbers to text and back, with the decimal
 * separator chosen by the caller. FormatGeneral and FormatFixed both take their digits and decimal
 * exponent from Digits, so a value is first rounded to 15 significant digits and then laid out as
 * text, with Exponent as the form for magnitudes that plain notation does not cover. The parsers
 * take a whole text or return nothing, not a partial result. The case helpers change ASCII letters
 * only, so UTF-8 bytes pass through them intact.
 */
#include "base/Text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace base {

std::u16string ToUtf16(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    // The high bits of the lead byte tell how many continuation bytes follow, and its low bits
    // start the code point. E2 82 AC: 0xE2 >> 4 is 14, so two bytes follow, and 0x2 grows to 0x82
    // and then to 0x20AC.
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; extra = 1; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; extra = 2; }
    else if ((c >> 3) == 30) { cp = c & 0x07; extra = 3; }
    else { out.push_back(0xFFFD); ++i; continue; }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      // The bounds test must come first: a sequence cut off by the end of the text is then never
      // read past it.
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) { ok = false; break; }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    // Only the lead byte is given up, so the bytes after it are decoded afresh: E2 41 gives U+FFFD
    // and then "A".
    if (!ok) { out.push_back(0xFFFD); ++i; continue; }
    i += static_cast<size_t>(extra) + 1;
    // Code points past U+FFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
    // ten bits give D83D and lower ten DE00.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else if (cp > 0x10FFFF) {
      out.push_back(0xFFFD);
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string ToUtf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // A high surrogate counts only together with a low one right after it, and the extra ++i uses
    // up that second unit. A surrogate without its partner becomes U+FFFD in the next branch.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) out.push_back(static_cast<char>(cp));
    else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

namespace {

// Digits and decimal exponent of v rounded to `sig` significant digits (v > 0).
void Digits(double v, int sig, std::string& digits, int& exp10) {
  // One digit stands before the point, hence sig - 1 after it. 1234.5 with 15 digits prints as
  // 1.23450000000000e+03, which leaves "123450000000000" and exponent 3. Collecting only digits
  // also drops the decimal point, whichever character the C locale uses for it.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", sig - 1, v);
  // buf: d.ddddde[+-]xx
  digits.clear();
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  exp10 = (*p == 'e') ? std::atoi(p + 1) : 0;
}

// Needs at least one digit, since substr(1) throws on an empty string. "12000" with exponent 20
// becomes "1.2E20": the zeros go first, and the separator is written only if digits remain.
std::string Exponent(const std::string& mantissaDigits, int exp10, char sep) {
  std::string m = mantissaDigits.substr(0, 1);
  std::string rest = mantissaDigits.substr(1);
  while (!rest.empty() && rest.back() == '0') rest.pop_back();
  if (!rest.empty()) m += sep + rest;
  m += 'E';
  if (exp10 < 0) m += '-';
  m += std::to_string(std::abs(exp10));
  return m;
}

}  // namespace

std::string FormatGeneral(double v, char sep) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  // Digits expects a value above zero, so zero leaves here; negative zero compares equal and loses
  // its sign.
  if (v == 0) return "0";
  std::string sign = v < 0 ? "-" : "";
  std::string digits;
  int e;
  Digits(std::fabs(v), 15, digits, e);
  // The exponent is the one after rounding: 999999999999999.9 rounds up to 1 with exponent 15 and
  // shows as "1E15".
  if (e < -5 || e > 14) return sign + Exponent(digits, e, sep);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  if (e < 0) {
    out = "0";
    out += sep;
    // 0.00123 has exponent -3, so two zeros go between the separator and "123".
    out += std::string(static_cast<size_t>(-e - 1), '0') + digits;
  } else {
    // The exponent plus one is the count of integer digits. 1500 has digits "15" and four integer
    // places, so two zeros are added back; 12.5 has "125" and two, so it is split after "12".
    size_t intLen = static_cast<size_t>(e) + 1;
    if (digits.size() <= intLen) {
      out = digits + std::string(intLen - digits.size(), '0');
    } else {
      out = digits.substr(0, intLen) + sep + digits.substr(intLen);
    }
  }
  return sign + out;
}


std::string FormatFixed(double v, int decimals, char sep) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  // The clamp keeps the later casts to size_t from seeing a negative count.
  decimals = std::max(0, std::min(decimals, 18));
  std::string d;
  int e = 0;
  if (v != 0) {
    Digits(std::fabs(v), 15, d, e);
    // More than 15 integer digits cannot be shown in fixed notation.
    if (e >= 15) return (v < 0 ? "-" : "") + Exponent(d, e, sep);
  }
  // The number is first taken to 15 significant digits, then rounded to the decimals, halves
  // away from zero, in decimal: 1.2345 shows as 1.235 with three decimals.
  // digits[i] is the digit of 10^(e - i); keep those down to 10^-decimals.
  std::string out;
  if (v != 0) {
    // 0.996 with two decimals has e = -1, so two digits are kept, "99", and the 6 after them
    // carries. With keep = 0 the first digit alone decides: 0.6 without decimals becomes 1. A
    // negative keep means the value lies too far below the last place to round up, and it shows as
    // zero.
    const int keep = e + 1 + decimals;  // digits kept, counted from the first significant one
    std::string kept;
    bool carry = false;
    if (keep >= 0) {
      kept = d.substr(0, static_cast<size_t>(std::min<int>(keep, static_cast<int>(d.size()))));
      kept.resize(static_cast<size_t>(keep), '0');
      carry = keep < static_cast<int>(d.size()) && d[static_cast<size_t>(keep)] >= '5';
    }
    int top = e;  // exponent of kept[0]
    if (carry) {
      int i = static_cast<int>(kept.size()) - 1;
      for (; i >= 0; --i) {
        if (kept[static_cast<size_t>(i)] == '9') {
          kept[static_cast<size_t>(i)] = '0';
        } else {
          ++kept[static_cast<size_t>(i)];
          break;
        }
      }
      // The carry ran through all the digits, or there were none: "99" has become "00" and now
      // "100". Its first digit is worth ten times more, so top must rise with it, and 0.996 shows
      // as 1.00.
      if (i < 0) {
        kept.insert(kept.begin(), '1');
        ++top;
      }
    }
    // Lay the kept digits out from 10^max(top, 0) down to 10^-decimals.
    std::string intPart, frac;
    for (int p = std::max(top, 0); p >= -decimals; --p) {
      // Places outside the kept digits read as '0'. 0.05 with two decimals keeps "5" at top = -2,
      // so the places 0 and -1 are filled with zeros.
      const int idx = top - p;
      const char c = (idx >= 0 && idx < static_cast<int>(kept.size())) ? kept[static_cast<size_t>(idx)] : '0';
      (p >= 0 ? intPart : frac) += c;
    }
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    out = intPart + (decimals > 0 ? std::string(1, '.') + frac : "");
    // A negative value that rounds to nothing loses its sign: -0.004 with two decimals shows as
    // "0.00". The test relies on the separator still being a point here.
    if (v < 0 && out.find_first_not_of("0.") != std::string::npos) out = "-" + out;
  } else {
    out = "0" + (decimals > 0 ? "." + std::string(static_cast<size_t>(decimals), '0') : "");
  }
  if (sep != '.')
    for (char& c : out)
      if (c == '.') c = sep;
  return out;
}


std::optional<double> ParseFloat(const std::string& text, char sep) {
  std::string t = text;
  if (t.empty() || t.size() > 400) return std::nullopt;
  std::string c;
  c.reserve(t.size());
  bool seenSep = false;
  for (char ch : t) {
    // The separator becomes the point in the copy. With ',' as separator a '.' in the text is
    // refused, and the character filter also stops blanks, hexadecimal forms, "inf" and "nan",
    // which strtod would accept.
    if (ch == sep) {
      if (seenSep) return std::nullopt;
      seenSep = true;
      c.push_back('.');
    } else if ((ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == 'e' || ch == 'E') {
      c.push_back(ch);
    } else {
      return std::nullopt;
    }
  }
  if (c.empty() || c == "-" || c == "+" || c == ".") return std::nullopt;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(c.c_str(), &end);
  // The filter lets signs and exponents stand anywhere; "1-2" and "1e" fail here because strtod
  // stops before the end.
  if (end != c.c_str() + c.size()) return std::nullopt;
  // ERANGE can also report a result too small to represent; only overflow is refused.
  if (errno == ERANGE && std::isinf(v)) return std::nullopt;
  return v;
}


std::optional<int> ParseInt(const std::string& text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  size_t i = 0;
  bool neg = false;
  if (text[0] == '-' || text[0] == '+') {
    neg = text[0] == '-';
    i = 1;
  }
  if (i >= text.size()) return std::nullopt;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
    // The limit is one above the largest int so that "-2147483648" gets through, and stopping here
    // keeps v from overflowing. The same number without the minus is refused by the range test
    // below.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (neg) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return std::nullopt;
  return static_cast<int>(v);
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  // An empty search text would match at every position and the loop would not end.
  if (from.empty()) return s;
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Going on after the inserted text keeps it from being searched again: "a" to "aa" turns "aba"
    // into "aabaa".
    pos += to.size();
  }
  return s;
}

static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string UpperCase(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

}  // namespace base
