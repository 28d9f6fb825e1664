// Text from outside (file names, language files) printed on a terminal: nothing in it may act on
// the terminal (escape sequences set colours and the window title, a carriage return overwrites
// the line), and a cut to a width never splits a character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

namespace terminal_detail {

// The length of the well-formed UTF-8 sequence at s[i] (1 to 4), with its code point; 0 when the
// bytes there are no UTF-8.
inline size_t Sequence(std::string_view s, size_t i, char32_t& cp) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t extra = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2, cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3, cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + extra >= s.size()) return 0;  // cut short
  for (size_t k = 1; k <= extra; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  return extra + 1;
}

inline void Hex(std::string& out, const char* prefix, uint32_t v, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += prefix;
  for (int d = digits - 1; d >= 0; --d) out += kDigits[(v >> (4 * d)) & 0xF];
}

}  // namespace terminal_detail

// The text with what a terminal would act on written as visible escapes: tab, newline and
// carriage return as \t \n \r, escape as \e, other control characters (C0, DEL) and bytes that
// are no UTF-8 as \xHH, the C1 controls and the bidirectional overrides as \uHHHH. Everything
// else stays as it is.
inline std::string TerminalSafe(std::string_view s) {
  using namespace terminal_detail;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const size_t n = Sequence(s, i, cp);
    if (n == 0) {
      Hex(out, "\\x", static_cast<unsigned char>(s[i]), 2);
      ++i;
      continue;
    }
    if (cp == '\t') out += "\\t";
    else if (cp == '\n') out += "\\n";
    else if (cp == '\r') out += "\\r";
    else if (cp == 0x1B) out += "\\e";
    else if (cp < 0x20 || cp == 0x7F) Hex(out, "\\x", cp, 2);
    else if ((cp >= 0x80 && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069))
      Hex(out, "\\u", cp, 4);
    else out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

// The number of characters (code points) of the text; a byte that is no UTF-8 counts as one.
inline size_t CharacterCount(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++count) {
    char32_t cp = 0;
    const size_t n = terminal_detail::Sequence(s, i, cp);
    i += n ? n : 1;
  }
  return count;
}

// The first `count` characters of the text, never a part of one.
inline std::string_view FirstCharacters(std::string_view s, size_t count) {
  size_t i = 0;
  for (size_t done = 0; i < s.size() && done < count; ++done) {
    char32_t cp = 0;
    const size_t n = terminal_detail::Sequence(s, i, cp);
    i += n ? n : 1;
  }
  return s.substr(0, i);
}

}  // namespace base
