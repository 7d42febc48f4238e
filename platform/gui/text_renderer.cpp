/*
 * Measures and draws single lines of 8-bit text with FreeType, using font files that fontconfig
 * picks. The functions ask one shared cache for the face behind a font index; the first request
 * finds and opens the file, and later ones reuse the result, even a failed one. Positions are kept
 * in 26.6 fixed point, 64 units to the pixel, and rounded when a glyph is placed. The cache has no
 * lock and loading a glyph overwrites the face's glyph slot, so calls must not overlap.
 */
#include "platform/gui/text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "platform/gui/font_table.h"

namespace text {
namespace {

// One FreeType library per editor library and thread of use (the UI thread);
// faces are cached by the table entry that asked for them.
class FaceCache {
 public:
  ~FaceCache() { clear(); }

  // Faces go before the library, because FT_Done_FreeType would free them too and leave dangling
  // pointers. The cache can be used again afterwards: get reopens the library on demand.
  void clear() {
    for (auto& [key, face] : faces_)
      if (face.face) FT_Done_Face(face.face);
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
    library_ = nullptr;
  }

  struct Face {
    FT_Face face = nullptr;
    std::string file;
  };

  // Keyed by face name, size and generic family, so indices with equal entries share one face. Map
  // nodes do not move, so the reference holds until clear.
  Face& get(int fontIndex) {
    const FontTableEntry& e = fontTableEntry(fontIndex);
    Key key{e.face ? e.face : "", e.size, static_cast<int>(e.generic)};
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    // Inserted before loading, so that a failure is remembered and not retried until clear.
    // Callers recognise it by the null face.
    Face& f = faces_[key];
    if (!library_ && FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return f;
    }
    int faceIndex = 0;
    f.file = resolve(e, faceIndex);
    if (f.file.empty() || FT_New_Face(library_, f.file.c_str(), faceIndex, &f.face) != 0) {
      f.face = nullptr;
      return f;
    }
    // A width of 0 means the same as the height; sizes of 0 or less fall back to 12 pixels.
    FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(e.size > 0 ? e.size : 12));
    return f;
  }

 private:
  using Key = std::tuple<std::string, int, int>;

  // Returns the font's path, or an empty string if none was found. faceIndex picks the face within
  // a file that holds several.
  static std::string resolve(const FontTableEntry& e, int& faceIndex) {
    static const char* const generics[] = {"sans-serif", "monospace", "sans-serif"};
    std::string result;
    if (!FcInit()) return result;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return result;
    if (e.face && *e.face) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(e.face));
    // The generic family second: when the named face is missing, the nearest
    // of the right kind is taken rather than whatever sorts first.
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(generics[static_cast<int>(e.generic)]));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, e.size);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before the match: they apply the user's font rules and fill
    // in the properties left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &res);
    if (match) {
      FcChar8* file = nullptr;
      // The string belongs to match, so it is copied before match is destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        result = reinterpret_cast<const char*>(file);
      int index = 0;
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) faceIndex = index;
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
  }

  FT_Library library_ = nullptr;
  std::map<Key, Face> faces_;
};

FaceCache& cache() {
  static FaceCache c;
  return c;
}

// 8-bit text of the system code page: bytes above 127 are taken as Latin-1.
FT_ULong codeOf(char c) { return static_cast<unsigned char>(c); }

}  // namespace

int lineWidth(int fontIndex, std::string_view line) {
  FT_Face face = cache().get(fontIndex).face;
  if (!face) return 0;
  long width = 0;
  for (char c : line) {
    // A character that cannot be loaded adds no width; drawLine likewise skips it without moving
    // the pen.
    if (FT_Load_Char(face, codeOf(c), FT_LOAD_DEFAULT) != 0) continue;
    width += face->glyph->advance.x;
  }
  // Rounded once, on the sum: three advances of 464 (7.25 pixels) make 1392 and give 22, where
  // rounding each would give 21.
  return static_cast<int>((width + 32) >> 6);
}

LineMetrics lineMetrics(int fontIndex) {
  FT_Face face = cache().get(fontIndex).face;
  if (!face) return {};
  // FreeType's descender is negative below the baseline, so it is negated: -200 gives 232 >> 6 = 3
  // pixels.
  return {static_cast<int>((face->size->metrics.ascender + 32) >> 6),
          static_cast<int>((-face->size->metrics.descender + 32) >> 6)};
}

bool drawLine(PixelBuffer& target, const CRect& clip, int fontIndex, CColor color, std::string_view line,
              const CRect& box, CHoriTxtAlign align) {
  FT_Face face = cache().get(fontIndex).face;
  if (!face) return false;
  CRect area = box;
  area.bound(clip).bound(target.bounds());
  // Having nothing visible to draw counts as success; false is kept for a missing face.
  if (area.isEmpty()) return true;

  LineMetrics m = lineMetrics(fontIndex);
  int width = lineWidth(fontIndex, line);
  int x = box.left;
  if (align == kCenterText) x = box.left + (box.width() - width) / 2;
  else if (align == kRightText) x = box.right - width;
  // Centres ascent plus descent in the box. With top 10, height 20, ascent 12 and descent 4 the
  // baseline is 10 + 2 + 12 = 24.
  int baseline = box.top + (box.height() - (m.ascent + m.descent)) / 2 + m.ascent;

  long pen = static_cast<long>(x) << 6;
  std::uint32_t src = color.toPixel();
  for (char c : line) {
    if (FT_Load_Char(face, codeOf(c), FT_LOAD_RENDER) != 0) continue;
    FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    int gx = static_cast<int>((pen + 32) >> 6) + g->bitmap_left;
    // bitmap_top counts upwards from the baseline while pixel rows count downwards.
    int gy = baseline - g->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r) {
      int py = gy + static_cast<int>(r);
      if (py < area.top || py >= area.bottom) continue;
      const unsigned char* srcRow = bm.buffer + static_cast<long>(r) * bm.pitch;
      std::uint32_t* dstRow = target.row(py);
      for (unsigned col = 0; col < bm.width; ++col) {
        int px = gx + static_cast<int>(col);
        if (px < area.left || px >= area.right) continue;
        // Mono bitmaps pack eight pixels into a byte, leftmost in the highest bit: column 10 is
        // bit 5 of byte 1. Gray ones hold the coverage directly.
        unsigned coverage = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((srcRow[col >> 3] >> (7 - (col & 7))) & 1) * 255
                                                                 : srcRow[col];
        if (coverage) dstRow[px] = blendPixel(dstRow[px], src, coverage);
      }
    }
    // The pen keeps its fraction, so the rounding of one glyph's place does not carry over to the
    // next.
    pen += g->advance.x;
  }
  return true;
}

// The pointer refers into the cache entry and is valid until resetFaces; the string is empty when
// no file was found.
const char* resolvedFontFile(int fontIndex) { return cache().get(fontIndex).file.c_str(); }

void resetFaces() { cache().clear(); }

}  // namespace text
