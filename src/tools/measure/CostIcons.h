// Icons of the cost windows, drawn from code.
#pragma once

#include "ui/vcl/Graphics.h"

namespace tools {

// A row's icon: its colour in a black frame, with a complementary inner square when marked.
vcl::Bitmap CostRowIcon(vcl::TColor color, bool marked);
// The settings window's images: 0 add, 1 delete, 2 edit, 3 material entry, 4 service entry,
// 5 move up, 6 move down.
vcl::Bitmap CostListGlyph(int index);
// The glyph of the cost window's menu button.
vcl::Bitmap CostMenuGlyph();

}  // namespace tools
