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
    };
    const Glyph* glyph(char32_t c) const;

    std::map<char32_t, Glyph> glyphs_;
    float ascent_ = 0, descent_ = 0;
};

// The code points of a UTF-8 string; a broken sequence reads as U+FFFD.
std::u32string decode_utf8(std::string_view text);

}  // namespace render
