// The sprite catalogue reads each sprite's shapes and layers as written, shapes naming the earlier
// ones they are made of, and names the file and line of any fault.

#include "content/spritecatalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "content/contenterror.h"

namespace {

// Every text is read under the same made-up file name, which the expected messages repeat in front
// of the line number.
std::vector<platform::SpritePicture> read(const std::string& text) {
    return content::read_sprite_catalogue("content/t.catalogue", text);
}

// Gives the message of the first fault, since the exception ends the reading there. An accepted
// text gives "no error" and so fails against any expected message.
std::string error_of(const std::string& text) {
    try {
        read(text);
    } catch (const content::ContentError& e) {
        return e.what();
    }
    return "no error";
}

TEST(SpriteCatalogue, ReadsShapesAndLayersAsWritten) {
    const auto sprites = read(
        "[sprite name=\"magnet\"]\n"
        "badge = face 0.95 0.95 0.97 1 rim 0.45 0.45 0.5 1\n"
        "round = circle 0 -0.05 0.38\n"
        "band = ring round 0.14\n"
        "arch = where y <= -0.05 band\n"
        "leg = box 0.38 0.2 0.14 0.25\n"
        "body = union arch leg\n"
        "fill = body colour 0.9 0.12 0.1 1 inset 1e-3 below 0.25 0.6 0.62 0.68 1 light-x 0.75 -0.3 1.15 0.3 "
        "0.95\n"
        "[sprite name=\"sky\"]\n"
        "gradient = top 0.45 0.7 0.95 1 down 0.3 0.15 0 0\n");
    ASSERT_EQ(sprites.size(), 2u);
    const auto& m = sprites[0];
    EXPECT_EQ(m.name, "magnet");
    // Shapes are numbered in written order: round 0, band 1, arch 2, leg 3, body 4. The badge and
    // fill lines make layers and take no number, so badge standing first does not shift the
    // shapes.
    ASSERT_EQ(m.shapes.size(), 5u);
    using Kind = platform::PictureShape::Kind;
    EXPECT_EQ(m.shapes[0].numbers, (std::vector<float>{0, -0.05f, 0.38f}));
    EXPECT_EQ(m.shapes[1].kind, Kind::Ring);
    // A shape refers to others by their index in the same sprite. Only names from earlier lines
    // are accepted, so an index in "of" is lower than the shape's own.
    EXPECT_EQ(m.shapes[1].of, std::vector<int>{0});
    EXPECT_EQ(m.shapes[2].kind, Kind::Where);
    EXPECT_EQ(m.shapes[2].axis, 'y');
    EXPECT_EQ(m.shapes[2].test, platform::PictureShape::Test::LessOrEqual);
    // Operands keep their written order: "union arch leg" gives 2, then 3.
    EXPECT_EQ(m.shapes[4].of, (std::vector<int>{2, 3}));
    // Layers also keep the order of their lines, the badge as 0 and the fill as 1.
    ASSERT_EQ(m.layers.size(), 2u);
    EXPECT_EQ(m.layers[0].kind, platform::PictureLayer::Kind::Badge);
    // "second" holds the other colour of a layer, whichever kind it is: the rim of a badge here,
    // the colour after below for a fill, and the down colour for a gradient.
    EXPECT_EQ(m.layers[0].second.b, 0.5f);
    const auto& fill = m.layers[1];
    EXPECT_EQ(fill.shape, 4);
    EXPECT_EQ(fill.inset, 1e-3f);
    // The word below takes five numbers. The first, 0.25, is the level, and the other four are the
    // colour, which is why second.g is 0.62.
    EXPECT_TRUE(fill.has_below);
    EXPECT_EQ(fill.below, 0.25f);
    EXPECT_EQ(fill.second.g, 0.62f);
    // Light is written as a value, then pairs of an edge and the value past it. "0.75 -0.3 1.15
    // 0.3 0.95" splits into the values 0.75, 1.15, 0.95 and the edges -0.3, 0.3, so there is one
    // more value than there are edges.
    EXPECT_EQ(fill.light_x.values, (std::vector<float>{0.75f, 1.15f, 0.95f}));
    EXPECT_EQ(fill.light_x.edges, (std::vector<float>{-0.3f, 0.3f}));
    // A light that the line leaves out stays an empty list and is not filled with a neutral value.
    EXPECT_TRUE(fill.light_y.values.empty());
    EXPECT_EQ(sprites[1].layers[0].second.r, 0.3f);
}

TEST(SpriteCatalogue, AFaultIsNamedWithItsFileAndLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"[sprite name=\"a\"]\nc = circle 0 0\nfill = c colour 1 1 1 1\n",
         "content/t.catalogue:2: c lacks x y radius"},
        {"[sprite name=\"a\"]\nc = circle 0 0 big\n",
         "content/t.catalogue:2: c's x y radius should be a number"},
        {"[sprite name=\"a\"]\nc = circle 0 0 1 2\n",
         "content/t.catalogue:2: c says more than it takes: \"2\""},
        {"[sprite name=\"a\"]\nc = blob 0 0 1\n",
         "content/t.catalogue:2: no shape kind \"blob\" (circle box polygon star petals cross ring union cut "
         "where either scaled)"},
        {"[sprite name=\"a\"]\nr = ring c 0.1\n",
         "content/t.catalogue:2: no shape \"c\" before this line in the sprite"},
        {"[sprite name=\"a\"]\nc = circle 0 0 1\nc = circle 0 0 2\n",
         "content/t.catalogue:3: a second shape \"c\" in the sprite"},
        {"[sprite name=\"a\"]\nc = circle 0 0 1\nu = union c\n",
         "content/t.catalogue:3: u's union should be of two shapes or more"},
        {"[sprite name=\"a\"]\nc = circle 0 0 1\nw = where z > 0 c\n",
         "content/t.catalogue:3: w's axis should be x or y"},
        {"[sprite name=\"a\"]\nc = circle 0 0 1\nw = where x = 0 c\n",
         "content/t.catalogue:3: w's test should be <, <=, > or >="},
        {"[sprite name=\"a\"]\np = polygon 0 0 1 1\n",
         "content/t.catalogue:2: p's polygon should be three points or more, two numbers each"},
        {"[sprite name=\"a\"]\ns = star 0 1 0.5\n",
         "content/t.catalogue:2: s's count should be a whole number above 0"},
        {"[sprite name=\"a\"]\nc = circle 0 0 1\nfill = c\n",
         "content/t.catalogue:3: a fill needs its colour"},
        {"[sprite name=\"a\"]\nc = circle 0 0 1\nfill = c colour 1 1 1\n",
         "content/t.catalogue:3: fill's colour should be four numbers: red green blue alpha"},
        {"[sprite name=\"a\"]\nc = circle 0 0 1\nfill = c colour 1 1 1 1 glow\n",
         "content/t.catalogue:3: no word \"glow\" in a fill (colour inset below light-x light-y)"},
        {"[sprite name=\"a\"]\nc = circle 0 0 1\nfill = c colour 1 1 1 1 light-x 1 0.3 2 -0.3 3\n",
         "content/t.catalogue:3: fill's light should be a value, then edges rising each with the value past "
         "it"},
        {"[sprite name=\"a\"]\nbadge = face 1 1 1 1\n", "content/t.catalogue:2: badge lacks rim"},
        {"[sprite name=\"a\"]\nc = circle 0 0 1\n",
         "content/t.catalogue:1: a sprite needs a layer (badge, fill or gradient)"},
        {"[sprite name=\"a\"]\ngradient = top 1 1 1 1 down 0 0 0 0\n[sprite name=\"a\"]\n",
         "content/t.catalogue:3: a second sprite \"a\""},
        {"[picture name=\"a\"]\n", "content/t.catalogue:1: a block is [sprite name=\"...\"]"},
    };
    // The messages are compared in full, so the lists of shape kinds and fill words inside them
    // must be kept in step with the reader.
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

}  // namespace
