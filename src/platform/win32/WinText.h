// Conversions between the core's UTF-8 strings and the system's UTF-16 and ANSI text.
#pragma once

#include "platform/win32/WinApi.h"

#include <string>

namespace win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const wchar_t* text, size_t length);
std::string Utf8(const std::wstring& text);
// The text of the system's ANSI code page (unmappable characters become '?').
std::string Ansi(const std::string& utf8);
// A window's text as UTF-8.
std::string WindowText(HWND hwnd);

// Offsets into one text: UTF-8 bytes (the model's unit) to UTF-16 code units and back.
int Utf16Offset(const std::string& utf8, int byteOffset);
int Utf8Offset(const std::wstring& utf16, int unitOffset);

}  // namespace win32
