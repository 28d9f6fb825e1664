/*
 * Bridges UTF-8 and UTF-16 by copying code units between std::wstring and std::u16string around
 * the base converters; this works because wchar_t is 16 bits on Windows. The ANSI, window text and
 * offset helpers all build on that pair.
 */
#include "platform/win32/WinText.h"

#include <algorithm>

#include "base/Text.h"

namespace win32 {

std::wstring Wide(const std::string& utf8) {
  std::u16string s = base::ToUtf16(utf8);
  return std::wstring(s.begin(), s.end());
}

std::string Utf8(const wchar_t* text, size_t length) {
  return base::ToUtf8(std::u16string(text, text + length));
}

std::string Utf8(const std::wstring& text) { return Utf8(text.data(), text.size()); }

std::string Ansi(const std::string& utf8) {
  std::wstring w = Wide(utf8);
  if (w.empty()) return {};
  // This first call only measures. The explicit length leaves the terminator out of the count, so
  // out is exactly n bytes.
  int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string WindowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  if (n <= 0) return {};
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  int got = GetWindowTextW(hwnd, buf.data(), n + 1);
  return Utf8(buf.data(), static_cast<size_t>(std::max(0, got)));
}

// A negative or too large offset is clamped. In "aé", byte offset 3 gives 2 units.
int Utf16Offset(const std::string& utf8, int byteOffset) {
  size_t end = std::min(utf8.size(), static_cast<size_t>(std::max(0, byteOffset)));
  return static_cast<int>(base::ToUtf16(utf8.substr(0, end)).size());
}

int Utf8Offset(const std::wstring& utf16, int unitOffset) {
  size_t end = std::min(utf16.size(), static_cast<size_t>(std::max(0, unitOffset)));
  return static_cast<int>(Utf8(utf16.data(), end).size());
}

}  // namespace win32
