// The mesh catalogue reads each part's numbers exactly as written, resolves paints and slices, and
// names the file and line of any fault.

#include "content/meshcatalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "content/contenterror.h"

namespace {

// The file name given here is fixed, so each fault expected below starts with
// "content/t.catalogue:" and a line number counted from 1 in the text.
std::vector<platform::MeshShape> read(const std::string& text) {
    return content::read_mesh_catalogue("content/t.catalogue", text);
}

// Turns a fault into its message so that a test can compare it as text. Only ContentError is
// caught: another exception leaves the function and fails the test. Text that is accepted gives
// "no error", which matches no expected message, so a fault that slips through fails as well.
std::string error_of(const std::string& text) {
    try {
        read(text);
    } catch (const content::ContentError& e) {
        return e.what();
    }
    return "no error";
}

// The paint stands above the parts because a paint must be defined before the line that uses it.
// The box is there because a catalogue without a mesh named box is refused. Texts appended to this
// one find it as shapes[0].
constexpr const char* kPaints = "[paints]\nred = 0.85 0.12 0.1 1\n[mesh name=\"box\"]\nbox = size 1 1 1\n";

TEST(MeshCatalogue, ReadsPartsAsWrittenWithTheirPaints) {
    const auto shapes =
        read(std::string(kPaints) +
             "[mesh name=\"arrow\" along=\"z\" turn=\"-90 0 0\" glow=\"true\" translucent=\"0.85\"]\n"
             "cylinder = at 0 -0.9 1e-3 size 0.22 0.25 0.22 sides 6 top 0 turn 180 0 0 paint red\n"
             "box = size 0.3 0.3 0.02\n"
             "[mesh name=\"bolt\"]\n"
             "extrude = outline -0.1 0.6 0.35 0.6 0.15 0.05 depth 0.3\n"
             "[mesh name=\"ground\" place=\"kept\" slices=\"40\" mark=\"0.25\"]\n"
             "quad = corners -0.375 0 start 0 0 end 0.375 0 mark-end 0.375 0 0.5 paint red\n");
    // The box from kPaints comes first, then arrow, bolt and ground in written order. The [paints]
    // block makes no shape.
    ASSERT_EQ(shapes.size(), 4u);
    const auto& arrow = shapes[1];
    EXPECT_EQ(arrow.along, 'z');
    EXPECT_EQ(arrow.turn, (platform::Vec3{-90, 0, 0}));
    // One attribute, translucent="0.85", sets both the flag here and the alpha below. The arrow
    // does not say place="kept", so keep_place stays false.
    EXPECT_TRUE(arrow.glow && arrow.translucent && !arrow.keep_place);
    // Compared exactly, with no tolerance: the text has to become the very float that the literal
    // does.
    EXPECT_EQ(arrow.alpha, 0.85f);
    ASSERT_EQ(arrow.parts.size(), 2u);
    const auto& head = arrow.parts[0];
    EXPECT_EQ(head.kind, platform::MeshPart::Kind::Cylinder);
    EXPECT_EQ(head.at, (platform::Vec3{0, -0.9f, 1e-3f}));
    EXPECT_EQ(head.size.y, 0.25f);
    EXPECT_EQ(head.sides, 6);
    EXPECT_EQ(head.top, 0);
    // A part holds the colour itself and not the paint's name: "paint red" has become 0.85 0.12
    // 0.1 1.
    EXPECT_EQ(head.paint.r, 0.85f);
    EXPECT_EQ(head.paint.a, 1);
    // A part that says nothing of its turn or paint keeps none: the renderer's own colour.
    EXPECT_EQ(arrow.parts[1].turn, platform::Vec3{});
    EXPECT_EQ(arrow.parts[1].paint.a, 0);

    // Outline numbers are taken in pairs, so six of them make the points (-0.1, 0.6), (0.35, 0.6)
    // and (0.15, 0.05).
    ASSERT_EQ(shapes[2].parts[0].outline.size(), 3u);
    EXPECT_EQ(shapes[2].parts[0].outline[2].y, 0.05f);

    const auto& ground = shapes[3];
    EXPECT_TRUE(ground.keep_place);
    EXPECT_EQ(ground.slices, 40);
    EXPECT_EQ(ground.mark, 0.25f);
    const auto& q = ground.parts[0];
    using platform::SliceZ;
    // Each corner is x, y and then a z that is either a word or a number. A word is kept in
    // corner_z. The last corner, "0.375 0 0.5", is marked Number and its 0.5 goes to corners[3].z.
    // Words such as start are allowed here because the mesh has slices="40".
    EXPECT_EQ(q.corner_z[0], SliceZ::Start);
    EXPECT_EQ(q.corner_z[1], SliceZ::End);
    EXPECT_EQ(q.corner_z[2], SliceZ::MarkEnd);
    EXPECT_EQ(q.corner_z[3], SliceZ::Number);
    EXPECT_EQ(q.corners[3].z, 0.5f);
    EXPECT_EQ(q.corners[0].x, -0.375f);
}

TEST(MeshCatalogue, AFaultIsNamedWithItsFileAndLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"[mesh name=\"box\"]\nbox = size 1 1\n",
         "content/t.catalogue:2: box's size should be three numbers"},
        {"[mesh name=\"box\"]\nbox = size 1 1 one\n", "content/t.catalogue:2: box's size should be numbers"},
        {"[mesh name=\"box\"]\nbox = size 1 1 1 sides 4\n",
         "content/t.catalogue:2: no word \"sides\" in a box (at size turn paint)"},
        {"[mesh name=\"box\"]\nbox = size 1 1 1 size 2 2 2\n", "content/t.catalogue:2: box says size twice"},
        {"[mesh name=\"box\"]\nbox = size 1 1 1 paint gold\n",
         "content/t.catalogue:2: no paint \"gold\" in the file's [paints] before this line"},
        {"[mesh name=\"box\"]\ncylinder = size 1 1 1\n", "content/t.catalogue:2: a cylinder needs its sides"},
        {"[mesh name=\"box\"]\ncylinder = sides 0\n",
         "content/t.catalogue:2: cylinder's sides should be a whole number above 0"},
        {"[mesh name=\"box\"]\nteapot = size 1 1 1\n",
         "content/t.catalogue:2: no part \"teapot\" (box cylinder sphere dome octahedron wedge extrude star "
         "stripes triangle quad)"},
        {"[mesh name=\"box\"]\nextrude = outline 0 0 1 0 depth 1\n",
         "content/t.catalogue:2: extrude's outline should be three points or more, two numbers each"},
        {"[mesh name=\"box\"]\nquad = corners 0 0 start 1 0 start 1 0 end 0 0 end\n",
         "content/t.catalogue:2: a corner at a slice's start needs a mesh in slices=\"N\""},
        {"[mesh name=\"box\"]\ntriangle = corners 0 0 0 1 0 0 1 1\n",
         "content/t.catalogue:2: triangle's corners should be three numbers a corner"},
        {"[mesh name=\"box\" turn=\"90 0 0\"]\nsphere = rings 4 sides 6\n",
         "content/t.catalogue:2: a turned mesh turns its parts: a sphere does not turn"},
        {"[mesh name=\"box\" shiny=\"true\"]\nbox = size 1 1 1\n",
         "content/t.catalogue:1: no attribute \"shiny\" in a mesh"},
        {"[mesh name=\"box\" slices=\"0\"]\nbox = size 1 1 1\n",
         "content/t.catalogue:1: a mesh's slices should be a whole number above 0"},
        {"[mesh name=\"box\"]\n", "content/t.catalogue:1: a mesh needs a part"},
        {"[mesh name=\"box\"]\nbox = size 1 1 1\n[mesh name=\"box\"]\nbox = size 1 1 1\n",
         "content/t.catalogue:3: a second \"box\": shapes sharing a name each lie along an axis of their own "
         "(along=\"y\", along=\"z\")"},
        {"[mesh name=\"box\"]\nbox = size 1 1 1\n[shape name=\"ball\"]\n",
         "content/t.catalogue:3: a block is [paints] or [mesh name=\"...\"]"},
        {"[paints]\nred = 1 0 0\n",
         "content/t.catalogue:2: a paint is four numbers: red green blue and how much of it"},
        {"[mesh name=\"ball\"]\nsphere = rings 4 sides 6\n",
         "content/t.catalogue:1: no [mesh name=\"box\"]: names the catalogue lacks draw as the box"},
    };
    // Whole messages are compared, including the lists of words and part kinds they offer, so
    // rewording a message or extending such a list means changing its row. EXPECT lets the
    // remaining rows run after a mismatch, and the text printed with it tells which row failed.
    for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

}  // namespace
