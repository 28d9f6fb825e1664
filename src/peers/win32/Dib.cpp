/*
 * Turns the model's bitmaps into forms that GDI can use. ToBgra converts the pixels and DibInfo
 * describes their layout; CreateDib and DrawBitmap combine the two, one for a bitmap that lasts
 * and one for drawing straight to a device context. CreateImageList builds on CreateDib and adds a
 * mask to each image. The pixel order and the header must agree, so a change to one needs the same
 * change in the other.
 */
#include "peers/win32/Dib.h"

#include "peers/win32/Win32Platform.h"

namespace win32 {

std::vector<uint32_t> ToBgra(const vcl::Bitmap& bitmap, COLORREF transparentAs) {
  std::vector<uint32_t> out;
  out.reserve(bitmap.Pixels().size());
  for (vcl::TColor c : bitmap.Pixels()) {
    if (c == vcl::clNone) {
      COLORREF t = transparentAs;
      // Alpha stays 0, but the colour is still filled in, for drawing that ignores alpha.
      out.push_back((GetRValue(t) << 16) | (GetGValue(t) << 8) | GetBValue(t));
      continue;
    }
    COLORREF rgb = ToColorRef(c);
    // A COLORREF holds red in its lowest byte, a DIB pixel blue, so the channels are put together
    // anew: red 0x11, green 0x22, blue 0x33 becomes 0xFF112233.
    out.push_back(0xFF000000u | (GetRValue(rgb) << 16) | (GetGValue(rgb) << 8) | GetBValue(rgb));
  }
  return out;
}

BITMAPINFO DibInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the model stores rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

BitmapHandle CreateDib(const vcl::Bitmap& bitmap, COLORREF transparentAs) {
  if (bitmap.Empty()) return BitmapHandle();
  BITMAPINFO info = DibInfo(bitmap.Width(), bitmap.Height());
  void* bits = nullptr;
  HBITMAP h = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!h || !bits) return BitmapHandle(h);
  std::vector<uint32_t> px = ToBgra(bitmap, transparentAs);
  // One copy is enough, since rows of 32-bit pixels need no padding.
  memcpy(bits, px.data(), px.size() * sizeof(uint32_t));
  GdiFlush();
  return BitmapHandle(h);
}

void DrawBitmap(HDC dc, const vcl::Bitmap& bitmap, int x, int y, int width, int height, COLORREF transparentAs) {
  if (bitmap.Empty() || width <= 0 || height <= 0) return;
  std::vector<uint32_t> px = ToBgra(bitmap, transparentAs);
  BITMAPINFO info = DibInfo(bitmap.Width(), bitmap.Height());
  // Drops or repeats pixels when scaling and does not mix their colours.
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, x, y, width, height, 0, 0, bitmap.Width(), bitmap.Height(), px.data(), &info,
                DIB_RGB_COLORS, SRCCOPY);
}

ImageListHandle CreateImageList(const vcl::ImageList& list) {
  int w = list.Width > 0 ? list.Width : 16, h = list.Height > 0 ? list.Height : 16;
  ImageListHandle images(ImageList_Create(w, h, ILC_COLOR32 | ILC_MASK, list.Count(), 4));
  if (!images) return images;
  for (int i = 0; i < list.Count(); ++i) {
    const vcl::Bitmap& src = list.Image(i);
    // Every image takes its slot, so image indices stay those of the model.
    vcl::Bitmap fitted(w, h, vcl::clNone);
    // Images are not scaled: larger ones are cut at the right and bottom, smaller ones stay
    // transparent there.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (x < src.Width() && y < src.Height()) fitted.SetPixel(x, y, src.Pixel(x, y));
    // The mask marks the transparent pixels (clNone) for lists drawn without alpha.
    BitmapHandle colour = CreateDib(fitted, 0);
    std::vector<uint8_t> maskBits(static_cast<size_t>(((w + 15) / 16) * 2) * h, 0);
    // CreateBitmap expects rows of whole 16-bit words: a width of 16 takes 2 bytes, 17 takes 4.
    int stride = ((w + 15) / 16) * 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (fitted.Pixel(x, y) == vcl::clNone) maskBits[static_cast<size_t>(y * stride + x / 8)] |= 0x80 >> (x % 8);
    BitmapHandle mask(CreateBitmap(w, h, 1, 1, maskBits.data()));
    // The image list copies both bitmaps, so the handles may end with this pass of the loop.
    ImageList_Add(images.Get(), colour.Get(), mask.Get());
  }
  return images;
}

}  // namespace win32
