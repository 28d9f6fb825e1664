/*
 * Draws 16 by 16 pixel images with rectangles, lines and ellipses, so the cost windows need no
 * image resources. Each function returns a new bitmap and keeps no state.
 */
#include "tools/measure/CostIcons.h"

namespace tools {

vcl::Bitmap CostRowIcon(vcl::TColor color, bool marked) {
  vcl::Bitmap b(16, 16, vcl::clWhite);
  // The mask keeps the 24 colour bits and drops any flags in the top byte.
  b.Rectangle(1, 1, 15, 15, vcl::clBlack, color & 0xFFFFFF);
  if (marked) {
    // Subtracting from white inverts each channel: 0x0000FF gives 0xFFFF00.
    const vcl::TColor inverse = 0xFFFFFF - (color & 0xFFFFFF);
    b.Rectangle(4, 4, 12, 12, inverse, inverse);
  }
  return b;
}

vcl::Bitmap CostListGlyph(int index) {
  const vcl::TColor ink = vcl::RGB(40, 40, 40), green = vcl::RGB(30, 140, 60), red = vcl::RGB(190, 40, 40);
  const vcl::TColor blue = vcl::RGB(40, 90, 190);
  vcl::Bitmap b(16, 16, vcl::RGB(240, 240, 240));
  switch (index) {
    case 0:  // add: a plus
      b.FillRect(7, 2, 9, 14, green);
      b.FillRect(2, 7, 14, 9, green);
      break;
    case 1:  // delete: a cross
      // Each step paints one row of both diagonals, two pixels wide: row 2 covers x 2 to 3 and 12
      // to 13.
      for (int i = 2; i < 14; ++i) {
        b.FillRect(i, i, i + 2, i + 1, red);
        b.FillRect(15 - i - 1, i, 15 - i + 1, i + 1, red);
      }
      break;
    case 2:  // edit: a pencil
      for (int i = 3; i < 13; ++i) b.FillRect(i, 15 - i - 2, i + 2, 15 - i, blue);
      b.FillRect(2, 12, 4, 14, ink);
      break;
    case 3:  // a material entry: a sheet with a folded corner
      b.Rectangle(3, 1, 13, 15, ink, vcl::clWhite);
      b.Line(9, 1, 12, 4, ink);
      b.Line(5, 6, 11, 6, ink);
      b.Line(5, 9, 11, 9, ink);
      break;
    case 4:  // a service entry: a cutting line with a blade
      b.Line(1, 13, 14, 2, ink);
      b.Ellipse(1, 9, 7, 15, red, vcl::clWhite);
      b.Ellipse(9, 9, 15, 15, red, vcl::clWhite);
      break;
    case 5:  // move up
      // The arrowhead widens by one pixel on each side per row, from 2 pixels at y = 3 to 12 at y
      // = 8.
      for (int i = 0; i < 6; ++i) b.FillRect(7 - i, 3 + i, 9 + i, 4 + i, blue);
      b.FillRect(6, 9, 10, 14, blue);
      break;
    case 6:  // move down
      for (int i = 0; i < 6; ++i) b.FillRect(7 - i, 12 - i, 9 + i, 13 - i, blue);
      b.FillRect(6, 2, 10, 7, blue);
      break;
    default:
      // An unknown index yields the plain background.
      break;
  }
  return b;
}

vcl::Bitmap CostMenuGlyph() {
  vcl::Bitmap b(16, 16, vcl::RGB(240, 240, 240));
  // Three bars, each two pixels high with two pixels between them.
  for (int y : {3, 7, 11}) b.FillRect(2, y, 14, y + 2, vcl::RGB(40, 40, 40));
  return b;
}

}  // namespace tools
