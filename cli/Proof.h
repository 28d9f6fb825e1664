// The proof picture: what the measuring tools measured, drawn with Cairo. Outer contours and holes
// are filled in colours of their own, open paths are lines, and objects that are not curves are
// marked boxes; a large picture also carries the box's width and height and a caption.
#pragma once

#include <string>

#include "illustrator/GeometryModel.h"

namespace cli {

enum class ProofFormat { Png, Svg };

struct ProofStyle {
  int size = 900;           // pixels of the drawing's longer side
  bool dimensions = true;   // the box's width and height written along its edges
  bool legend = true;       // what the colours mean
  std::string caption;      // the tool's total, under the drawing
  char decimal = '.';       // the separator of the numbers written on it
};

// The colours the picture uses, as 0xRRGGBB, for the tests that look at its pixels.
struct ProofColours {
  static constexpr unsigned kOuter = 0x9EC5F5;     // fill of an outer contour
  static constexpr unsigned kHole = 0xF7B267;      // fill of a hole
  static constexpr unsigned kNotCurve = 0xF4A5A5;  // fill of an object that is not a curve
  static constexpr unsigned kBackground = 0xFFFFFF;
};

// The picture of the shapes as PNG or SVG bytes; empty with `why` set when Cairo failed.
std::string DrawProof(const illustrator::TShapeData& shapes, const ProofStyle& style, ProofFormat format,
                      std::string& why);

// The picture of what a run of the Length (2), Area (3) or Cost (4) tool measured, with the tool's
// total as its caption, taken from the tool's window that is open. A run whose collection read no
// geometry (Length reads only lengths) collects the selection once more with geometry.
struct RunProof {
  std::string png, svg;  // the bytes asked for
  std::string why;       // empty when the pictures were made
};
RunProof ProofOfRun(int functionId, char decimal, bool png, bool svg);
// Whether a tool's run can have a proof picture.
bool ToolHasProof(int functionId);

// "data:image/png;base64,..." for a picture inside a page.
std::string DataUri(const std::string& png);

}  // namespace cli
