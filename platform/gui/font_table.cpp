/*
 * Serves font entries from a writable table that starts as a copy of the constant stock one, so a
 * reset can restore it.
 */
#include "platform/gui/font_table.h"

namespace {

constexpr FontTableEntry kStockTable[kNumStandardFonts] = {
    {"Arial", 12, FontGeneric::kSans},  {"Arial", 18, FontGeneric::kSans}, {"Arial", 14, FontGeneric::kSans},
    {"Arial", 12, FontGeneric::kSans},  {"Arial", 11, FontGeneric::kSans}, {"Arial", 10, FontGeneric::kSans},
    {"Arial", 9, FontGeneric::kSans},   {"Symbol", 13, FontGeneric::kSymbol},
};

FontTableEntry table[kNumStandardFonts] = {
    kStockTable[0], kStockTable[1], kStockTable[2], kStockTable[3],
    kStockTable[4], kStockTable[5], kStockTable[6], kStockTable[7],
};

}  // namespace

const FontTableEntry& fontTableEntry(int index) {
  // A bad index reads kNormalFont here, whereas setFontTableEntry ignores it.
  if (index < 0 || index >= kNumStandardFonts) index = kNormalFont;
  return table[index];
}

void setFontTableEntry(int index, const FontTableEntry& entry) {
  // The face is copied as a pointer, so its string must outlive the entry.
  if (index >= 0 && index < kNumStandardFonts) table[index] = entry;
}

void resetFontTable() {
  for (int i = 0; i < kNumStandardFonts; ++i) table[i] = kStockTable[i];
}
