/*
 * Turns a font file into distance-field glyphs in the shared atlas, then turns strings into
 * textured rectangles. load must run first, as measure and layout read the glyph table it fills at
 * one bake size and scale by size / kBakeSize. Both decode text the same way and add the same
 * advances, so a measured width is how far layout's pen travels.
 */
#include "render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace render {

namespace {

// Where a baked glyph parts into an upper and a lower piece with empty rows between (no texel
// inside the outline, 128 and up): the middle of the first such band below the top piece.
void find_split(const unsigned char* sdf, int w, int h, int& split, float& gap) {
    auto inked = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (sdf[y * w + x] >= 128) return true;
        return false;
    };
    int y = 0;
    while (y < h && !inked(y)) ++y;
    while (y < h && inked(y)) ++y;
    const int gap_top = y;
    while (y < h && !inked(y)) ++y;
    if (y >= h || gap_top >= y) return;  // one piece
    // With a dot on rows 8 to 13 and a body from row 17, gap_top is 14 and y is 17, so split is 15
    // and gap 3. Had y reached h first, there would be no second piece and the caller's zeros
    // would stay.
    split = (gap_top + y) / 2;
    gap = static_cast<float>(y - gap_top);
}

}  // namespace

std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of bytes to follow; -1 marks a byte that cannot begin a
        // sequence.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the lead's payload bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (n & 0x3F);
        }
        out.push_back(ok ? cp : U'\uFFFD');
        // After a bad sequence only the lead is skipped, so a good character right behind it is
        // still read.
        i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return out;
}

bool Font::load(const std::string& path, Atlas& atlas, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // info points into data, which must therefore outlive the whole bake.
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        why = "cannot read the font \"" + path + "\"";
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * scale;
    descent_ = static_cast<float>(-descent) * scale;

    std::u32string wanted;
    for (char32_t c = 32; c < 127; ++c) wanted.push_back(c);
    wanted += U"\u00B0\u00D7\u2026\u2022\uFFFD\u00E9\u00FC\u00F6\u00E4";
    for (char32_t c : wanted) {
        Glyph g;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(c), &advance, &bearing);
        g.advance = static_cast<float>(advance) * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        // The outline lies at 128 and the value falls by 16 a pixel, reaching 0 at kSpread pixels
        // out. A sign with no outline, such as the space, gives null and keeps just its advance.
        unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(c), kSpread, 128,
                                                   128.0f / kSpread, &w, &h, &xoff, &yoff);
        if (sdf) {
            auto cell = atlas.allocate(w, h);
            if (!cell) {
                stbtt_FreeSDF(sdf, nullptr);
                why = "the text atlas is full";
                return false;
            }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    atlas.set(cell->x + x, cell->y + y, 255, 255, 255, sdf[y * w + x]);
            find_split(sdf, w, h, g.split, g.gap);
            stbtt_FreeSDF(sdf, nullptr);
            g.cell = *cell;
            g.x_offset = static_cast<float>(xoff);
            g.y_offset = static_cast<float>(yoff);
        }
        glyphs_[c] = g;
    }
    return true;
}

const Font::Glyph* Font::glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    // A character that was not baked shows as U+FFFD; null comes back only when that is absent
    // too, as before load.
    if (it == glyphs_.end()) it = glyphs_.find(U'\uFFFD');
    return it == glyphs_.end() ? nullptr : &it->second;
}

float Font::measure(std::string_view text, float size) const {
    float w = 0;
    for (char32_t c : decode_utf8(text))
        if (const Glyph* g = glyph(c)) w += g->advance;
    return w * size / kBakeSize;
}

void Font::layout(std::string_view text, float size, float x, float baseline,
                  const std::function<void(const GlyphQuad&)>& emit) const {
    const float k = size / kBakeSize;
    for (char32_t c : decode_utf8(text)) {
        const Glyph* g = glyph(c);
        if (!g) continue;
        if (g->cell.width > 0) {
            const float x0 = x + g->x_offset * k, y0 = baseline + g->y_offset * k;
            const float x1 = x0 + static_cast<float>(g->cell.width) * k;
            const float y1 = y0 + static_cast<float>(g->cell.height) * k;
            const float cut = y0 + static_cast<float>(g->split) * k;
            float lift = 0;
            if (g->split > 0 && g->gap * k < kMinGap) {
                // The dot's lower edge goes onto a row boundary a row or more above the body's top.
                const float dot_bottom = cut - g->gap * k / 2, body_top = cut + g->gap * k / 2;
                // With k = 0.25, gap 3 and cut 100, the dot ends at 99.625 and the body starts at
                // 100.375; floor(99.375) = 99, so the dot rises 0.625 and row 99 stays empty.
                lift = std::max(0.0f, dot_bottom - std::floor(body_top - 1));
            }
            if (lift <= 0) {
                emit({x0, y0, x1, y1, g->cell});
            } else {
                AtlasCell upper = g->cell, lower = g->cell;
                upper.height = g->split;
                lower.y += g->split;
                lower.height -= g->split;
                emit({x0, y0 - lift, x1, cut - lift, upper});
                emit({x0, cut, x1, y1, lower});
            }
        }
        x += g->advance * k;
    }
}

}  // namespace render
