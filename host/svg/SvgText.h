// Text laid out as a browser lays it out, to give a text element its box: the font the file names
// is looked up through fontconfig as the system has it, its ascent and descent read with
// FreeType, and each run of characters shaped with HarfBuzz for its advances.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::svg::detail {

// The font a piece of text asks for: the CSS font-family list as written, weight and style.
struct FontSpec {
  std::string families;  // "'DejaVu Sans', Arial, sans-serif"; empty for the browser's default
  int weight = 400;      // 100 ... 900
  bool italic = false;
  bool operator==(const FontSpec&) const = default;
};

// The style of a run of characters.
struct TextStyle {
  FontSpec font;
  double size = 16;  // user units
  int anchor = 0;    // text-anchor of the element that holds the characters: 0 start, 1 middle, 2 end
  double letterSpacing = 0;  // user units after every character
  double wordSpacing = 0;    // user units more after every space
};

// One character to lay out, with the positions its elements give it (x, y absolute; dx, dy
// relative), in user units.
struct TextChar {
  char32_t code = 0;
  size_t style = 0;  // index into the styles
  bool hasX = false, hasY = false;
  double x = 0, y = 0, dx = 0, dy = 0;
};

// The user-space box of the characters as laid out: each character's cell runs from its pen
// position over its advance, from the baseline up by the font's ascent and down by its descent;
// an absolute x or y starts a new chunk, which text-anchor moves as a whole. False when there is
// no character. y grows downwards here, as in SVG: top < bottom.
bool LayOutText(const std::vector<TextChar>& chars, const std::vector<TextStyle>& styles, double& left,
                double& top, double& right, double& bottom);

// The file of the face that lays out text in the font asked for; empty when the system has no font at all.
std::string FontFileFor(const FontSpec& spec);

// Decodes UTF-8 into code points; each byte of what is no well-formed UTF-8 becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view s);

}  // namespace host::svg::detail
