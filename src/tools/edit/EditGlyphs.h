// Pictures of the editing tools' speed buttons, drawn from code.
#pragma once

#include "ui/vcl/Graphics.h"

namespace tools {

// Align's distribution buttons: shapes in a row (horizontal) or in a column (vertical), 52 x 17.
vcl::Bitmap DistributeGlyph(bool vertical);
// Set size's buttons, 28 x 28: 1 width, 2 height, 3 both.
vcl::Bitmap SetSizeGlyph(int mode);
// Replace's buttons, 20 x 20: the master shape, and the shapes it replaces.
vcl::Bitmap SetMasterGlyph();
vcl::Bitmap ReplaceGlyph();

}  // namespace tools
