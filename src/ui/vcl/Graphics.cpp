/*
 * Draws lines, rectangles and ellipses into a pixel array stored row by row. Each shape reaches
 * the array through SetPixel, which drops points outside the bitmap, so shapes may overhang its
 * edges. Colours are stored as given, without blending.
 */
#include "ui/vcl/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vcl {

// Negative sizes become 0 before the pixel count is multiplied out.
Bitmap::Bitmap(int width, int height, TColor fill)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

TColor Bitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Bitmap::SetPixel(int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Bitmap::FillRect(int left, int top, int right, int bottom, TColor brush) {
  for (int y = std::max(0, top); y < std::min(height_, bottom); ++y)
    for (int x = std::max(0, left); x < std::min(width_, right); ++x) SetPixel(x, y, brush);
}

void Bitmap::Rectangle(int left, int top, int right, int bottom, TColor pen, TColor brush) {
  FillRect(left, top, right, bottom, brush);
  // Line draws both end points, while right and bottom are exclusive, hence the - 1. The outline
  // must follow the fill, which covers the same edge pixels.
  Line(left, top, right - 1, top, pen);
  Line(left, bottom - 1, right - 1, bottom - 1, pen);
  Line(left, top, left, bottom - 1, pen);
  Line(right - 1, top, right - 1, bottom - 1, pen);
}

void Bitmap::Line(int x0, int y0, int x1, int y1, TColor pen) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    SetPixel(x0, y0, pen);
    if (x0 == x1 && y0 == y1) break;
    // Both tests use this one value, so a pass can step diagonally: (0,0) to (2,1) draws (0,0),
    // (1,1), (2,1).
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

void Bitmap::Ellipse(int left, int top, int right, int bottom, TColor pen, TColor brush) {
  double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
  double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
  if (rx <= 0 || ry <= 0) return;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      double nx = (x - cx) / rx, ny = (y - cy) / ry;
      double d = nx * nx + ny * ny;
      if (d <= 1.0) {
        // A pixel gets the pen when one pixel further out on both axes would leave the ellipse.
        double inner = ((std::abs(x - cx) + 1) / rx) * ((std::abs(x - cx) + 1) / rx) +
                       ((std::abs(y - cy) + 1) / ry) * ((std::abs(y - cy) + 1) / ry);
        SetPixel(x, y, inner > 1.0 ? pen : brush);
      }
    }
}

}  // namespace vcl
