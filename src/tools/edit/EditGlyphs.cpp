/*
 * Paints the button pictures with plain rectangles, ellipses and lines on a light grey face, using
 * one small palette. Each function builds a bitmap of fixed size and returns it by value, so
 * nothing is shared between calls. Later shapes cover earlier ones, so drawing order matters.
 */
#include "tools/edit/EditGlyphs.h"

namespace tools {

namespace {

const vcl::TColor kFace = vcl::RGB(240, 240, 240);
const vcl::TColor kInk = vcl::RGB(40, 40, 40);
const vcl::TColor kBlue = vcl::RGB(60, 110, 200);
const vcl::TColor kRed = vcl::RGB(200, 60, 50);

// A double-headed arrow from (x0, y0) to (x1, y1), horizontal or vertical.
void Arrow(vcl::Bitmap& b, int x0, int y0, int x1, int y1, vcl::TColor pen) {
  b.Line(x0, y0, x1, y1, pen);
  if (y0 == y1) {
    // Each head is three strokes across the shaft, growing away from the tip: for a tip at (2,
    // 14), the stroke at x 5 spans y 11 to 17. The heads point outwards only if the first point is
    // left of or above the second.
    for (int i = 1; i <= 3; ++i) {
      b.Line(x0 + i, y0 - i, x0 + i, y0 + i, pen);
      b.Line(x1 - i, y1 - i, x1 - i, y1 + i, pen);
    }
  } else {
    for (int i = 1; i <= 3; ++i) {
      b.Line(x0 - i, y0 + i, x0 + i, y0 + i, pen);
      b.Line(x1 - i, y1 - i, x1 + i, y1 - i, pen);
    }
  }
}

}  // namespace

vcl::Bitmap DistributeGlyph(bool vertical) {
  if (!vertical) {
    vcl::Bitmap b(52, 17, kFace);
    b.Rectangle(1, 2, 13, 15, kInk, kBlue);
    b.Rectangle(20, 5, 32, 12, kInk, kBlue);
    b.Rectangle(39, 1, 51, 16, kInk, kBlue);
    return b;
  }
  vcl::Bitmap b(52, 17, kFace);
  b.Rectangle(18, 1, 34, 5, kInk, kBlue);
  b.Rectangle(21, 7, 31, 11, kInk, kBlue);
  b.Rectangle(16, 12, 36, 16, kInk, kBlue);
  return b;
}

vcl::Bitmap SetSizeGlyph(int mode) {
  vcl::Bitmap b(28, 28, kFace);
  b.Rectangle(6, 6, 22, 22, kInk, vcl::clWhite);
  // Mode 3 passes both tests and gets a cross of arrows. They come after the white square, which
  // would otherwise hide their middle.
  if (mode == 1 || mode == 3) Arrow(b, 2, 14, 25, 14, kRed);
  if (mode == 2 || mode == 3) Arrow(b, 14, 2, 14, 25, kRed);
  return b;
}

vcl::Bitmap SetMasterGlyph() {
  vcl::Bitmap b(20, 20, kFace);
  b.Ellipse(2, 2, 18, 18, kInk, kRed);
  b.FillRect(8, 8, 12, 12, vcl::clWhite);
  return b;
}

vcl::Bitmap ReplaceGlyph() {
  vcl::Bitmap b(20, 20, kFace);
  b.Rectangle(1, 1, 9, 9, kInk, kBlue);
  b.Rectangle(11, 11, 19, 19, kInk, kBlue);
  b.Ellipse(11, 1, 19, 9, kInk, kRed);
  b.Ellipse(1, 11, 9, 19, kInk, kRed);
  return b;
}

}  // namespace tools
