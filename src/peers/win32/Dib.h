// The model's bitmaps on GDI: 32-bit top-down device-independent pixels, image lists and blits.
#pragma once

#include "platform/win32/WinApi.h"

#include <cstdint>
#include <vector>

#include "platform/win32/Handles.h"
#include "ui/vcl/Controls.h"

namespace win32 {

// The pixels as the DIB wants them: 0x00RRGGBB with alpha in the high byte (clNone: transparent).
std::vector<uint32_t> ToBgra(const vcl::Bitmap& bitmap, COLORREF transparentAs);
BITMAPINFO DibInfo(int width, int height);
BitmapHandle CreateDib(const vcl::Bitmap& bitmap, COLORREF transparentAs);
// Draws the bitmap into the rectangle, stretched to it.
void DrawBitmap(HDC dc, const vcl::Bitmap& bitmap, int x, int y, int width, int height, COLORREF transparentAs);
// An image list of the model's images (16 x 16 unless the list says otherwise).
ImageListHandle CreateImageList(const vcl::ImageList& list);

}  // namespace win32
