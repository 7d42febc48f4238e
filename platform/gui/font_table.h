// The eight text faces every editor chooses from by index. The table is
// per library (each plug-in may replace entries before it opens its editor);
// faces are names that the text renderer resolves to an installed face.
#pragma once

enum CFontId {
  kSystemFont = 0,
  kNormalFontVeryBig = 1,
  kNormalFontBig = 2,
  kNormalFont = 3,
  kNormalFontSmall = 4,
  kNormalFontSmaller = 5,
  kNormalFontVerySmall = 6,
  kSymbolFont = 7,
  kNumStandardFonts = 8,
};

// What the face is when the named one is not installed.
enum class FontGeneric { kSans, kMonospace, kSymbol };

struct FontTableEntry {
  const char* face;
  int size;  // pixels
  FontGeneric generic;
};

// UI thread only. Out-of-range indices fall back to kNormalFont.
const FontTableEntry& fontTableEntry(int index);
void setFontTableEntry(int index, const FontTableEntry& entry);
// Back to the stock table (sans at 12, 18, 14, 12, 11, 10, 9; symbol at 13).
void resetFontTable();
