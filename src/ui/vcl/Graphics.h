// Colours, fonts and bitmaps drawn from code. A bitmap is plain pixels so that both platforms can
// show it: the headless platform keeps it, the Win32 platform blits it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

// 0x00BBGGRR, as the component library stores colours.
using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
// System colours are marked by the high byte, as the component library marks them.
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clWindowText = 0xFF000008;

constexpr TColor RGB(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

struct Font {
  std::string Name = "Tahoma";
  int Height = -11;  // 8 points at 96 dpi
  TColor Color = clWindowText;
  bool Bold = false;
  bool operator==(const Font&) const = default;
};

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, TColor fill = clWhite);
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);
  // Fills the rectangle [left, right) x [top, bottom) with brush and outlines it with pen,
  // as a rectangle drawn with a pen of width 1 on a canvas.
  void Rectangle(int left, int top, int right, int bottom, TColor pen, TColor brush);
  void FillRect(int left, int top, int right, int bottom, TColor brush);
  void Line(int x0, int y0, int x1, int y1, TColor pen);
  void Ellipse(int left, int top, int right, int bottom, TColor pen, TColor brush);
  const std::vector<TColor>& Pixels() const { return pixels_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TColor> pixels_;
};

}  // namespace vcl
