// Text from outside (file names, language files) printed on a terminal: nothing in it may act on
// the terminal (escape sequences set colours and the window title, a carriage return overwrites
// the line), and a cut to a width never splits a character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Utf8.h"

namespace base {

namespace terminal_detail {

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
    const size_t n = Utf8Sequence(s, i, cp);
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
    const size_t n = Utf8Sequence(s, i, cp);
    i += n ? n : 1;
  }
  return count;
}

// The first `count` characters of the text, never a part of one.
inline std::string_view FirstCharacters(std::string_view s, size_t count) {
  size_t i = 0;
  for (size_t done = 0; i < s.size() && done < count; ++done) {
    char32_t cp = 0;
    const size_t n = Utf8Sequence(s, i, cp);
    i += n ? n : 1;
  }
  return s.substr(0, i);
}

}  // namespace base
