// The six lexer and style set-ups, and the pieces they are built from. Every
// message goes to the editor of currentView(): the view being set up while
// targetView is set.
#pragma once

#include <cstdint>

namespace q32 {

// Colours are written #RRGGBB in the tables; the editing component wants red
// in the low byte, so they are swapped on the way out.
constexpr long editorColour(std::uint32_t rgb) {
    return static_cast<long>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// (proportional, monospaced) font names; monospacedFont picks the member.
struct FontPair {
    const char* proportional;
    const char* monospaced;
};
constexpr int kFontPairCount = 5;
extern const FontPair FontPairs[kFontPairCount];
// The font of pair k for the current monospacedFont setting.
const char* pairFont(int k);

// Every style size is first scaled by this, then by zoomPercent.
constexpr int fontScalePercent = 110;
// ((size * fontScalePercent) / 100 * zoom) / 100, each division dropping the
// fraction.
constexpr int scaledFontSize(int size, int zoom) {
    return (size * fontScalePercent / 100) * zoom / 100;
}

// One row of a bold/underline/italic style table; style -1 ends the table.
struct StyleTableRow {
    std::int32_t style;
    std::uint32_t colour; // #RRGGBB
    std::uint8_t bold;
    std::uint8_t underline;
    std::uint8_t italic;
};
extern const StyleTableRow PythonStyles[];

// Foreground and background of `style`; the size scaled by zoomPercent when
// 1 or more; the font when given.
void setStyle(int style, std::uint32_t fore, std::uint32_t back, int size, const char* font);
// Applies `rows` up to the end marker on a white background, then the common
// brace styles.
void applyStyleTable(const StyleTableRow* rows);

void setupCFamily();
void setupPlain(); // leaves the editor's lexer as it was
void setupMarkup();
void setupPython();
void setupSql();
void setupBasic();

} // namespace q32
