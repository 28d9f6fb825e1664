// The identity of the editor's automation server: the class the library creates its Application
// object from, and the dual interface that object implements (reached here through IDispatch).
#pragma once

#include "platform/win32/com/ComHeaders.h"

namespace win32 {

// {F66C7D88-4EEB-4A9B-BBF2-D229C9C46870}
constexpr CLSID kEditorClassId = {0xF66C7D88, 0x4EEB, 0x4A9B, {0xBB, 0xF2, 0xD2, 0x29, 0xC9, 0xC4, 0x68, 0x70}};
// {95CD20AA-AD72-11D3-B086-0010A4F5C335}
constexpr IID kEditorApplicationIid = {0x95CD20AA, 0xAD72, 0x11D3, {0xB0, 0x86, 0x00, 0x10, 0xA4, 0xF5, 0xC3, 0x35}};

// The editor's RGB colour class, which clients create themselves, and its dual interface.
// {8807D022-A0D7-48BD-9E41-B20228B71B10}
constexpr CLSID kRGBColorClassId = {0x8807D022, 0xA0D7, 0x48BD, {0x9E, 0x41, 0xB2, 0x02, 0x28, 0xB7, 0x1B, 0x10}};
// {95CD20B1-AD72-11D3-B086-0010A4F5C335}
constexpr IID kRGBColorIid = {0x95CD20B1, 0xAD72, 0x11D3, {0xB0, 0x86, 0x00, 0x10, 0xA4, 0xF5, 0xC3, 0x35}};

}  // namespace win32
