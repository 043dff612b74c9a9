#pragma once
// Text from a TrueType font, baked once as signed distance fields into the atlas so one bake
// stays sharp from the overlay's small print to the countdown's big digits.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "render/atlas.h"

namespace render {

// One glyph placed on screen: its pixels (origin top-left) and its atlas cell.
struct GlyphQuad {
    float x0, y0, x1, y1;
    AtlasCell cell;
};

class Font {
public:
    // The size the glyphs are baked at; other sizes scale the fields.
    static constexpr float kBakeSize = 56;
    // How far, in baked pixels, the field reaches outside a glyph's outline.
    static constexpr int kSpread = 8;
    // Below this room on screen (pixels) between a glyph's dot or accent and its body (the dot
    // of an "i"), small print lifts the dot until a whole row of pixels lies empty between them,
    // as a font's hinting would: drawn true to the outline, the dot runs into the stem.
    static constexpr float kMinGap = 1.5f;

    // Reads the font file and bakes printable ASCII (and a few more signs) into the atlas.
    bool load(const std::string& path, Atlas& atlas, std::string& why);

    // Width in pixels of one line of UTF-8 text at `size` pixels.
    float measure(std::string_view text, float size) const;
    float ascent(float size) const { return ascent_ * size / kBakeSize; }
    float descent(float size) const { return descent_ * size / kBakeSize; }  // below the baseline, > 0
    // The glyphs of a line starting at x with its baseline at y.
    void layout(std::string_view text, float size, float x, float baseline,
                const std::function<void(const GlyphQuad&)>& emit) const;

private:
    struct Glyph {
        AtlasCell cell;
        float x_offset = 0, y_offset = 0;  // of the cell from the pen, baked pixels, y down
        float advance = 0;
        // A glyph in two parts one above the other (the dot of an "i", an accent): the cell's rows
        // above `split` are the upper part, and `gap` baked pixels of nothing lie between. 0: one part.
        int split = 0;
        float gap = 0;
    };
    const Glyph* glyph(char32_t c) const;

    std::map<char32_t, Glyph> glyphs_;
    float ascent_ = 0, descent_ = 0;
};

// The code points of a UTF-8 string; a broken sequence reads as U+FFFD.
std::u32string decode_utf8(std::string_view text);

}  // namespace render
