#include "SvgText.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "base/Utf8.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig's configuration parser loses a few hundred bytes once per process, in its own code;
// the leak checker is told so, and still reports every leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace host::svg::detail {

namespace {

// A face ready to lay out text: its metrics in ems and a HarfBuzz font scaled to font units.
struct Face {
  std::string file;
  double ascent = 0.8, descent = 0.2;  // ems
  double upem = 1000;
  hb_font_t* font = nullptr;  // null: no font; advances are then estimated
  ~Face() {
    if (font) hb_font_destroy(font);
  }
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The families of a CSS font-family list, quotes taken off.
std::vector<std::string> SplitFamilies(std::string_view list) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (std::isspace(static_cast<unsigned char>(list[i])) || list[i] == ',')) ++i;
    if (i >= list.size()) break;
    std::string name;
    if (list[i] == '"' || list[i] == '\'') {
      const char q = list[i++];
      const size_t end = list.find(q, i);
      name = std::string(list.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      i = end == std::string_view::npos ? list.size() : end + 1;
      while (i < list.size() && list[i] != ',') ++i;
    } else {
      const size_t end = list.find(',', i);
      name = std::string(list.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
      i = end == std::string_view::npos ? list.size() : end;
    }
    if (!name.empty()) out.push_back(name);
  }
  return out;
}

// The browser's own choices for the generic families and for text that names no font it has.
constexpr const char* kDefaultFamily = "Times New Roman";
std::string GenericFamily(const std::string& family) {
  const std::string l = Lower(family);
  if (l == "serif") return "Times New Roman";
  if (l == "sans-serif" || l == "system-ui") return "Arial";
  if (l == "monospace") return "Monospace";
  return family;
}

// The file fontconfig gives for one family, when the face found is that family or one the
// configuration binds strongly to it (a metric-compatible alias such as Arial's Liberation Sans);
// a weak fallback does not count, so the next family of the list is tried, as browsers do.
bool MatchFamily(const std::string& family, const FontSpec& spec, std::string& file, int& index) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(std::clamp(spec.weight, 1, 1000)));
  FcPatternAddInteger(p, FC_SLANT, spec.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  std::vector<std::string> strong;
  FcValue v;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(p, FC_FAMILY, i, &v, &binding) == FcResultMatch; ++i)
    if (v.type == FcTypeString && (binding == FcValueBindingStrong || binding == FcValueBindingSame))
      strong.push_back(Lower(reinterpret_cast<const char*>(v.u.s)));
  FcResult result;
  FcPattern* m = FcFontMatch(nullptr, p, &result);
  FcPatternDestroy(p);
  if (!m) return false;
  bool ok = false;
  FcChar8* name = nullptr;
  for (int i = 0; !ok && FcPatternGetString(m, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    ok = std::find(strong.begin(), strong.end(), Lower(reinterpret_cast<const char*>(name))) != strong.end();
  FcChar8* path = nullptr;
  if (ok && FcPatternGetString(m, FC_FILE, 0, &path) == FcResultMatch) {
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(m, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  } else {
    ok = false;
  }
  FcPatternDestroy(m);
  return ok;
}

std::unique_ptr<Face> OpenFace(const std::string& file, int index) {
  auto face = std::make_unique<Face>();
  face->file = file;
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  FT_Face ft = nullptr;
  if (!library || FT_New_Face(library, file.c_str(), index, &ft) != 0) return face;
  if (ft->units_per_EM > 0) {
    face->upem = ft->units_per_EM;
    face->ascent = ft->ascender / face->upem;
    face->descent = -ft->descender / face->upem;
  }
  FT_Done_Face(ft);
  hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
  hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
  hb_blob_destroy(blob);
  if (hb_face_get_glyph_count(hbFace) > 0) {
    face->font = hb_font_create(hbFace);
    const int upem = static_cast<int>(face->upem);
    hb_font_set_scale(face->font, upem, upem);
  }
  hb_face_destroy(hbFace);
  return face;
}

std::mutex gFacesMutex;

// The face for the font asked for: the first family of its list the system has, else the default.
const Face& FaceFor(const FontSpec& spec) {
  static std::map<std::pair<std::string, std::pair<int, bool>>, std::unique_ptr<Face>> faces;
  static const bool initialised = FcInit();
  std::lock_guard<std::mutex> lock(gFacesMutex);
  auto& slot = faces[{spec.families, {spec.weight, spec.italic}}];
  if (slot) return *slot;
  std::string file;
  int index = 0;
  bool found = false;
  if (initialised) {
    for (const std::string& family : SplitFamilies(spec.families))
      if ((found = MatchFamily(GenericFamily(family), spec, file, index))) break;
    if (!found) found = MatchFamily(kDefaultFamily, spec, file, index);
    if (!found) {
      // No face binds to the default: whatever fontconfig offers at all.
      FcPattern* p = FcPatternCreate();
      FcConfigSubstitute(nullptr, p, FcMatchPattern);
      FcDefaultSubstitute(p);
      FcResult result;
      if (FcPattern* m = FcFontMatch(nullptr, p, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(m, FC_FILE, 0, &path) == FcResultMatch) {
          file = reinterpret_cast<const char*>(path);
          found = true;
        }
        FcPatternDestroy(m);
      }
      FcPatternDestroy(p);
    }
  }
  slot = found ? OpenFace(file, index) : std::make_unique<Face>();
  return *slot;
}

// The advance in ems of each character of a run; characters joined into one glyph cluster
// give the cluster's advance to its first character.
void Advances(const Face& face, const std::u32string& run, std::vector<double>& out) {
  out.assign(run.size(), 0);
  if (!face.font) {
    std::fill(out.begin(), out.end(), 0.5);  // no font at all: half an em a character
    return;
  }
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(run.data()), static_cast<int>(run.size()), 0,
                      static_cast<int>(run.size()));
  hb_buffer_guess_segment_properties(buf);
  hb_shape(face.font, buf, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  for (unsigned g = 0; g < n; ++g)
    if (info[g].cluster < out.size()) out[info[g].cluster] += pos[g].x_advance / face.upem;
  hb_buffer_destroy(buf);
}

}  // namespace

std::string FontFileFor(const FontSpec& spec) { return FaceFor(spec).file; }

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t code = 0;
    const size_t n = base::Utf8Sequence(s, i, code);
    out.push_back(n ? code : 0xFFFD);
    i += n ? n : 1;
  }
  return out;
}

bool LayOutText(const std::vector<TextChar>& chars, const std::vector<TextStyle>& styles, double& left,
                double& top, double& right, double& bottom) {
  if (chars.empty()) return false;
  // The face of each style, looked up once.
  std::vector<const Face*> faces(styles.size(), nullptr);
  auto faceOf = [&](size_t style) -> const Face& {
    if (!faces[style]) faces[style] = &FaceFor(styles[style].font);
    return *faces[style];
  };
  // Advances, shaped run by run: a run ends where the style changes or a position is given.
  std::vector<double> advance(chars.size(), 0);
  std::vector<double> runAdvances;
  std::u32string run;
  for (size_t b = 0; b < chars.size();) {
    size_t e = b + 1;
    while (e < chars.size() && chars[e].style == chars[b].style && !chars[e].hasX && !chars[e].hasY &&
           chars[e].dx == 0 && chars[e].dy == 0)
      ++e;
    const TextStyle& st = styles[chars[b].style];
    run.clear();
    for (size_t i = b; i < e; ++i) run.push_back(chars[i].code);
    Advances(faceOf(chars[b].style), run, runAdvances);
    for (size_t i = b; i < e; ++i)
      advance[i] = runAdvances[i - b] * st.size + st.letterSpacing + (chars[i].code == ' ' ? st.wordSpacing : 0);
    b = e;
  }
  // Pen positions, chunk by chunk; each chunk is moved by the anchor of its first character.
  left = top = HUGE_VAL;
  right = bottom = -HUGE_VAL;
  double px = 0, py = 0;
  struct Cell {
    double l, t, r, b;
  };
  std::vector<Cell> chunk;
  int chunkAnchor = 0;
  double chunkStart = 0, chunkEnd = 0;
  auto flush = [&]() {
    if (chunk.empty()) return;
    const double width = chunkEnd - chunkStart;
    const double shift = chunkAnchor == 1 ? -width / 2 : chunkAnchor == 2 ? -width : 0;
    for (const Cell& c : chunk) {
      left = std::min(left, c.l + shift), right = std::max(right, c.r + shift);
      top = std::min(top, c.t), bottom = std::max(bottom, c.b);
    }
    chunk.clear();
  };
  for (size_t i = 0; i < chars.size(); ++i) {
    const TextChar& c = chars[i];
    if (i == 0 || c.hasX || c.hasY) {
      flush();
      chunkAnchor = styles[c.style].anchor;
      if (c.hasX) px = c.x;
      if (c.hasY) py = c.y;
      chunkStart = px + c.dx;
      chunkEnd = chunkStart;
    }
    px += c.dx;
    py += c.dy;
    const TextStyle& st = styles[c.style];
    const Face& face = faceOf(c.style);
    chunk.push_back({px, py - face.ascent * st.size, px + advance[i], py + face.descent * st.size});
    chunkStart = std::min(chunkStart, px);
    px += advance[i];
    chunkEnd = std::max(chunkEnd, px);
  }
  flush();
  // Text of size 0 draws nothing, as does text whose extent overflows.
  return std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom) &&
         (right > left || bottom > top);
}

}  // namespace host::svg::detail
