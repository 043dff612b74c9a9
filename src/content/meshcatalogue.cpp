/*
 * Turns the text of a mesh catalogue into a list of shapes, each a named set of parts, and throws
 * a ContentError with the line at the first thing wrong. parse_scene_file cuts the text into
 * blocks, and Reader walks them in file order, collecting paints and building a shape from each
 * mesh block. Each property of a mesh is one part, whose words are checked against kPartKinds and
 * then read token by token. Order matters for paints: one must be defined above the part that uses
 * it.
 */
#include "content/meshcatalogue.h"

#include <algorithm>
#include <map>
#include <set>

#include "content/contenterror.h"
#include "content/scenefile.h"
#include "platform/fields.h"

namespace content {

namespace {

using platform::MeshPart;
using Kind = MeshPart::Kind;

// Each kind of part, the words a line of it may use, and those it must.
struct PartKind {
    std::string_view name;
    Kind kind;
    // Words are parted by single spaces, as has_word and split expect. The list is also printed in
    // the fault for an unknown word, so it doubles as help for whoever edits the file.
    std::string_view words;
    std::string_view required;
};

// A word added to a row also needs a branch in read_part. Without one it would be accepted but
// take no values, and the number after it would be refused as an unknown word.
constexpr PartKind kPartKinds[] = {
    {"box", Kind::Box, "at size turn paint", ""},
    {"cylinder", Kind::Cylinder, "at size turn paint sides top", "sides"},
    {"sphere", Kind::Sphere, "at size paint rings sides", "rings sides"},
    {"dome", Kind::Dome, "at size rings sides half", "rings sides half"},
    {"octahedron", Kind::Octahedron, "at size turn paint", ""},
    {"wedge", Kind::Wedge, "at size turn paint", ""},
    {"extrude", Kind::Extrude, "at turn paint outline depth", "outline depth"},
    {"star", Kind::Star, "at turn paint points outer inner depth", "points outer inner depth"},
    {"stripes", Kind::Stripes, "at size paint bands", "bands paint"},
    {"triangle", Kind::Triangle, "paint corners", "corners"},
    {"quad", Kind::Quad, "paint corners", "corners"},
};

// Compares whole words, so "side" is not found in "at size sides".
bool has_word(std::string_view words, std::string_view word) {
    while (!words.empty()) {
        const std::size_t space = words.find(' ');
        if (words.substr(0, space) == word) return true;
        words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
    }
    return false;
}

// Cuts at every single space: "at 0 1 0" gives four tokens, and two spaces in a row give an empty
// one between them. An empty text gives one empty token, not an empty list.
std::vector<std::string_view> split(std::string_view text) {
    std::vector<std::string_view> out;
    while (true) {
        const std::size_t space = text.find(' ');
        out.push_back(text.substr(0, space));
        if (space == std::string_view::npos) return out;
        text.remove_prefix(space + 1);
    }
}

// Lets read_part find where an outline ends, since its length is not fixed.
bool is_number(std::string_view token) {
    float unused = 0;
    return platform::fields::read(token, unused).empty();
}

// Serves one catalogue: the paints it has met so far are kept between blocks. It holds the path by
// reference, so the caller's string must outlive it.
class Reader {
public:
    explicit Reader(const std::string& path) : path_(path) {}

    std::vector<platform::MeshShape> read(std::string_view text) {
        const SceneFile file = parse_scene_file(path_, text);
        std::vector<platform::MeshShape> shapes;
        // For each mesh name, the axes its shapes have claimed so far, with 0 for a shape that
        // gave no along.
        std::map<std::string, std::set<char>, std::less<>> alongs;
        for (const Block& b : file.blocks) {
            if (b.kind == "paints") {
                read_paints(b);
                continue;
            }
            if (b.kind != "mesh") fail(b.line, "a block is [paints] or [mesh name=\"...\"]");
            shapes.push_back(read_shape(b));
            const auto& s = shapes.back();
            auto& seen = alongs[s.name];
            // Two shapes named "fence" pass with along="y" and along="z". The second is refused if
            // it repeats an axis, if it names none, or if the first named none.
            if (!seen.empty() && (s.along == 0 || seen.count(0) || seen.count(s.along)))
                fail(b.line, "a second \"" + s.name +
                                 "\": shapes sharing a name each lie along an axis of "
                                 "their own (along=\"y\", along=\"z\")");
            seen.insert(s.along);
        }
        if (!alongs.count("box"))
            fail(1, "no [mesh name=\"box\"]: names the catalogue lacks draw as the box");
        return shapes;
    }

private:
    // Being noreturn lets kind_of end in a call to it without returning a value.
    [[noreturn]] void fail(int line, const std::string& what) const { throw ContentError(path_, line, what); }

    void read_paints(const Block& b) {
        for (const Property& p : b.properties) {
            float v[4]{};
            if (!platform::fields::read_numbers(p.value, v, 4, "x").empty())
                fail(p.line, "a paint is four numbers: red green blue and how much of it");
            // A name given again replaces the earlier paint, but only for parts further down, as
            // those above already took their copy.
            paints_[p.key] = {v[0], v[1], v[2], v[3]};
        }
    }

    platform::MeshShape read_shape(const Block& b) {
        platform::MeshShape s;
        for (const Property& a : b.attributes) {
            // Holds what the value should have been, empty while all is well. The shared check
            // after the chain makes it a sentence, such as "a mesh's slices should be a whole
            // number above 0".
            std::string e;
            if (a.key == "name") {
                s.name = a.value;
            } else if (a.key == "along") {
                if (a.value != "y" && a.value != "z") e = "y or z";
                s.along = a.value.empty() ? '\0' : a.value[0];
            } else if (a.key == "turn") {
                e = platform::fields::read(a.value, s.turn);
            } else if (a.key == "glow") {
                e = platform::fields::read(a.value, s.glow);
            } else if (a.key == "translucent") {
                s.translucent = true;
                e = platform::fields::read(a.value, s.alpha);
            } else if (a.key == "place") {
                if (a.value != "kept") e = "kept";
                s.keep_place = true;
            } else if (a.key == "slices") {
                e = platform::fields::read(a.value, s.slices);
                if (e.empty() && s.slices < 1) e = "a whole number above 0";
            } else if (a.key == "mark") {
                e = platform::fields::read(a.value, s.mark);
            } else {
                fail(b.line, "no attribute \"" + a.key + "\" in a mesh");
            }
            if (!e.empty()) fail(b.line, "a mesh's " + a.key + " should be " + e);
        }
        if (s.name.empty()) fail(b.line, "a mesh needs a name=\"...\"");
        if (b.properties.empty()) fail(b.line, "a mesh needs a part");
        for (const Property& p : b.properties) {
            // All attributes have been read by now, so whether the mesh is sliced is settled
            // before any corner is read, wherever slices stands in the header.
            s.parts.push_back(read_part(p, s.slices > 0));
            // A turn of all zeros counts as none. With any other turn a box passes, while a sphere
            // is refused because its words lack "turn".
            if (s.turn != platform::Vec3{} && !has_word(kind_of(p).words, "turn"))
                fail(p.line, "a turned mesh turns its parts: a " + p.key + " does not turn");
        }
        return s;
    }

    const PartKind& kind_of(const Property& p) const {
        for (const auto& k : kPartKinds)
            if (k.name == p.key) return k;
        fail(p.line, "no part \"" + p.key +
                         "\" (box cylinder sphere dome octahedron wedge extrude star stripes triangle quad)");
    }

    // The loop takes a word, then the word's branch moves i past its values. In "at 0 1 0 sides 8"
    // the word "at" leaves i at 1 and its three numbers move it to 4; "sides" leaves it at 5 and
    // the 8 moves it to 6, the end. Words may come in any order, and a word that was not said
    // leaves the part's default.
    MeshPart read_part(const Property& p, bool sliced) {
        const PartKind& kind = kind_of(p);
        MeshPart part;
        part.kind = kind.kind;
        const auto tokens = split(p.value);
        // Serves two checks: a word said twice is refused at once, and the required words are
        // looked for here at the end.
        std::set<std::string_view> said;
        std::size_t i = 0;
        // The next `n` tokens, or a fault naming what the word should be followed by.
        auto take = [&](std::string_view word, std::size_t n, const char* what) {
            // Checked before i moves, so a line that stops short, such as "at 0 1", is a fault and
            // never reads past the tokens. Whether the tokens are numbers is left to the caller.
            if (i + n > tokens.size()) fail(p.line, p.key + "'s " + std::string(word) + " should be " + what);
            const std::size_t first = i;
            i += n;
            return std::vector<std::string_view>(tokens.begin() + static_cast<std::ptrdiff_t>(first),
                                                 tokens.begin() + static_cast<std::ptrdiff_t>(i));
        };
        auto number = [&](std::string_view word, std::string_view token, float& out) {
            if (!platform::fields::read(token, out).empty())
                fail(p.line, p.key + "'s " + std::string(word) + " should be numbers");
        };
        auto vec3 = [&](std::string_view word, platform::Vec3& out) {
            const auto t = take(word, 3, "three numbers");
            number(word, t[0], out.x);
            number(word, t[1], out.y);
            number(word, t[2], out.z);
        };
        auto whole = [&](std::string_view word, int& out) {
            const auto t = take(word, 1, "a whole number");
            // Zero and negative counts are refused along with text that is not a whole number.
            if (!platform::fields::read(t[0], out).empty() || out < 1)
                fail(p.line, p.key + "'s " + std::string(word) + " should be a whole number above 0");
        };
        while (i < tokens.size()) {
            const std::string_view word = tokens[i++];
            // Checked against this part's own words, so "sides" is good in a cylinder and a fault
            // in a box.
            if (!has_word(kind.words, word))
                fail(p.line, "no word \"" + std::string(word) + "\" in a " + p.key + " (" +
                                 std::string(kind.words) + ")");
            if (!said.insert(word).second) fail(p.line, p.key + " says " + std::string(word) + " twice");
            if (word == "at") {
                vec3(word, part.at);
            } else if (word == "size") {
                vec3(word, part.size);
            } else if (word == "turn") {
                vec3(word, part.turn);
            } else if (word == "paint") {
                const auto name = take(word, 1, "a paint's name")[0];
                const auto it = paints_.find(name);
                if (it == paints_.end())
                    fail(p.line,
                         "no paint \"" + std::string(name) + "\" in the file's [paints] before this line");
                part.paint = it->second;
            } else if (word == "sides") {
                whole(word, part.sides);
            } else if (word == "rings") {
                whole(word, part.rings);
            } else if (word == "points") {
                whole(word, part.points);
            } else if (word == "bands") {
                whole(word, part.bands);
            } else if (word == "top") {
                number(word, take(word, 1, "a number")[0], part.top);
            } else if (word == "depth") {
                number(word, take(word, 1, "a number")[0], part.depth);
            } else if (word == "outer") {
                number(word, take(word, 1, "a number")[0], part.outer);
            } else if (word == "inner") {
                number(word, take(word, 1, "a number")[0], part.inner);
            } else if (word == "half") {
                const auto half = take(word, 1, "upper or lower")[0];
                if (half != "upper" && half != "lower")
                    fail(p.line, p.key + "'s half should be upper or lower");
                part.upper = half == "upper";
            } else if (word == "outline") {
                // Counts numbers up to the next word or the end. "outline 0 0 1 0 0 1 depth 2"
                // stops at "depth" with n = 6, which is three points; 7 would leave a coordinate
                // without its pair, and 4 would be only two points.
                std::size_t n = 0;
                while (i + n < tokens.size() && is_number(tokens[i + n])) ++n;
                if (n < 6 || n % 2 != 0)
                    fail(p.line, p.key + "'s outline should be three points or more, two numbers each");
                // Cannot run short, since these n tokens were just counted, hence the empty
                // description.
                const auto t = take(word, n, "");
                for (std::size_t k = 0; k < n; k += 2) {
                    platform::Vec2 v;
                    number(word, t[k], v.x);
                    number(word, t[k + 1], v.y);
                    part.outline.push_back(v);
                }
            } else if (word == "corners") {
                // A quad has four corners of three values, so 12 tokens; a triangle has three, so
                // 9.
                read_corners(p, part, take(word, kind.kind == Kind::Quad ? 12 : 9, "three numbers a corner"),
                             sliced);
            }
        }
        // Waits until the whole line is read because the words have no fixed order. A kind that
        // requires nothing has an empty list, which split turns into one empty word, so that one
        // is passed over.
        for (const auto word : split(kind.required))
            if (!word.empty() && !said.count(word))
                fail(p.line, "a " + p.key + " needs its " + std::string(word));
        return part;
    }

    void read_corners(const Property& p, MeshPart& part, const std::vector<std::string_view>& t,
                      bool sliced) {
        for (std::size_t c = 0; c * 3 < t.size(); ++c) {
            auto& v = part.corners[c];
            auto& z = part.corner_z[c];
            const auto zt = t[c * 3 + 2];
            // Only a corner's third value may be one of these words. Anything else is taken for a
            // number here, so a misspelt "strat" is caught by the reading of numbers below.
            z = zt == "start"        ? platform::SliceZ::Start
                : zt == "end"        ? platform::SliceZ::End
                : zt == "mark-start" ? platform::SliceZ::MarkStart
                : zt == "mark-end"   ? platform::SliceZ::MarkEnd
                                     : platform::SliceZ::Number;
            // The slice words refer to a slice's own ends, so they are refused in a mesh that is
            // not cut into slices.
            if (z != platform::SliceZ::Number && !sliced)
                fail(p.line, "a corner at a slice's " + std::string(zt) + " needs a mesh in slices=\"N\"");
            // For a slice word the last test stops before reading, so v.z keeps its default and
            // corner_z alone says where the corner lies.
            const bool numbers = platform::fields::read(t[c * 3], v.x).empty() &&
                                 platform::fields::read(t[c * 3 + 1], v.y).empty() &&
                                 (z != platform::SliceZ::Number || platform::fields::read(zt, v.z).empty());
            if (!numbers) fail(p.line, p.key + "'s corners should be three numbers a corner");
        }
    }

    const std::string& path_;
    // Filled block by block as the file is read, which is why a paint further down is not found.
    // std::less<> lets a token be looked up without making a string.
    std::map<std::string, platform::Paint, std::less<>> paints_;
};

}  // namespace

// A fresh Reader for each call keeps the paints of one catalogue out of the next.
std::vector<platform::MeshShape> read_mesh_catalogue(const std::string& path, std::string_view text) {
    return Reader(path).read(text);
}

}  // namespace content
