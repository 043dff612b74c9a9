/*
 * Turns catalogue text into sprites in one pass, throwing at the first fault. parse_scene_file
 * splits the text into blocks, Reader makes one sprite of each block, and a Words cursor hands
 * over the words of a single property line in order. A property keyed badge, fill or gradient
 * becomes a layer; any other key names a new shape. Shapes refer to each other, and fills to
 * shapes, by position in the sprite's list, so a shape must stand before the lines that use it.
 */
#include "content/spritecatalogue.h"

#include <map>
#include <set>

#include "content/contenterror.h"
#include "content/scenefile.h"
#include "platform/fields.h"

namespace content {

namespace {

using platform::PictureLayer;
using platform::PictureShape;

// The words of one line, taken in order; each fault names the file, the line and what was due.
class Words {
public:
    // Splits at every single space, so two spaces in a row give an empty word between them. The
    // words are views into the property's value and the path is a reference: both must outlive
    // this object.
    Words(const std::string& path, const Property& p) : path_(path), p_(p) {
        std::string_view text = p.value;
        while (true) {
            const std::size_t space = text.find(' ');
            words_.push_back(text.substr(0, space));
            if (space == std::string_view::npos) break;
            text.remove_prefix(space + 1);
        }
    }
    [[noreturn]] void fail(const std::string& what) const { throw ContentError(path_, p_.line, what); }
    bool done() const { return next_ == words_.size(); }
    std::string_view word(const char* what) {
        // fail never returns, so the index below is in range.
        if (done()) fail(p_.key + " lacks " + what);
        return words_[next_++];
    }
    // Looks at the next word without taking it, which lets numbers() and colour() stop in front of
    // a word that belongs to something else.
    bool next_is_number() const {
        float unused = 0;
        return !done() && platform::fields::read(words_[next_], unused).empty();
    }
    float number(const char* what) {
        float v = 0;
        if (!platform::fields::read(word(what), v).empty())
            fail(p_.key + "'s " + what + " should be a number");
        return v;
    }
    int whole(const char* what) {
        int v = 0;
        // An empty answer from read means the word was understood; zero and negative numbers are
        // refused here as well.
        if (!platform::fields::read(word(what), v).empty() || v < 1)
            fail(p_.key + "'s " + what + " should be a whole number above 0");
        return v;
    }
    platform::Paint colour(const char* what) {
        float v[4]{};
        for (float& c : v) {
            // Checked before taking, so a colour cut short is reported as needing four numbers and
            // not as lacking a word.
            if (!next_is_number())
                fail(p_.key + "'s " + what + " should be four numbers: red green blue alpha");
            c = number(what);
        }
        return {v[0], v[1], v[2], v[3]};
    }
    // Numbers up to the next word that is not one.
    std::vector<float> numbers() {
        std::vector<float> out;
        while (next_is_number()) out.push_back(number("numbers"));
        return out;
    }
    const std::string& key() const { return p_.key; }

private:
    const std::string& path_;
    const Property& p_;
    std::vector<std::string_view> words_;
    std::size_t next_ = 0;
};

class Reader {
public:
    explicit Reader(const std::string& path) : path_(path) {}

    std::vector<platform::SpritePicture> read(std::string_view text) {
        const SceneFile file = parse_scene_file(path_, text);
        std::vector<platform::SpritePicture> sprites;
        std::set<std::string> names;
        for (const Block& b : file.blocks) {
            const std::string* name = b.attribute("name");
            if (b.kind != "sprite" || !name || b.attributes.size() != 1)
                throw ContentError(path_, b.line, "a block is [sprite name=\"...\"]");
            // insert reports false for a name already present, so sprite names are unique within a
            // catalogue.
            if (!names.insert(*name).second)
                throw ContentError(path_, b.line, "a second sprite \"" + *name + "\"");
            sprites.push_back(read_sprite(*name, b));
        }
        return sprites;
    }

private:
    platform::SpritePicture read_sprite(const std::string& name, const Block& b) {
        platform::SpritePicture s;
        s.name = name;
        // Shape names belong to one sprite. Left in place, the last sprite's names would still
        // resolve, to positions that mean nothing in this one's list.
        shapes_.clear();
        for (const Property& p : b.properties) {
            Words w(path_, p);
            if (p.key == "badge" || p.key == "fill" || p.key == "gradient")
                s.layers.push_back(read_layer(w));
            else
                add_shape(s, w);
            // The readers take only the words they need, so this one check catches leftovers for
            // every kind of line, such as a fourth number after a circle.
            if (!w.done()) w.fail(p.key + " says more than it takes: \"" + std::string(w.word("")) + "\"");
        }
        if (s.layers.empty())
            throw ContentError(path_, b.line, "a sprite needs a layer (badge, fill or gradient)");
        return s;
    }

    // Gives the shape's position in the sprite's list. Only names from earlier lines are in the
    // map, so references point backwards and can never form a loop.
    int shape_named(Words& w) {
        const std::string_view name = w.word("a shape's name");
        const auto it = shapes_.find(name);
        if (it == shapes_.end())
            w.fail("no shape \"" + std::string(name) + "\" before this line in the sprite");
        return it->second;
    }

    // Reads an axis, a comparison and an edge: "x < 0.5" sets the axis to x and the test to Less,
    // and adds 0.5 to the numbers.
    void read_test(Words& w, PictureShape& shape) {
        const auto axis = w.word("an axis");
        if (axis != "x" && axis != "y") w.fail(w.key() + "'s axis should be x or y");
        shape.axis = axis[0];
        const auto test = w.word("a test");
        using Test = PictureShape::Test;
        const std::map<std::string_view, Test> tests = {
            {"<", Test::Less}, {"<=", Test::LessOrEqual}, {">", Test::Greater}, {">=", Test::GreaterOrEqual}};
        const auto t = tests.find(test);
        if (t == tests.end()) w.fail(w.key() + "'s test should be <, <=, > or >=");
        shape.test = t->second;
        shape.numbers.push_back(w.number("edge"));
    }

    void add_shape(platform::SpritePicture& s, Words& w) {
        if (shapes_.count(w.key())) w.fail("a second shape \"" + w.key() + "\" in the sprite");
        using Kind = PictureShape::Kind;
        PictureShape shape;
        const std::string_view kind = w.word("its kind");
        // Takes exactly n numbers; `what` names the whole group, so a fault in any one of them
        // lists all that the kind expects.
        auto take = [&](int n, const char* what) {
            for (int i = 0; i < n; ++i) shape.numbers.push_back(w.number(what));
        };
        if (kind == "circle") {
            shape.kind = Kind::Circle;
            take(3, "x y radius");
        } else if (kind == "box") {
            shape.kind = Kind::Box;
            take(4, "x y half-width half-height");
        } else if (kind == "cross") {
            shape.kind = Kind::Cross;
            take(4, "x y half-length half-width");
        } else if (kind == "polygon") {
            shape.kind = Kind::Polygon;
            // Takes as many numbers as follow: "0 0 1 0 1 1" is six, so three points. A stray word
            // ends the list and is then reported by the size check here or by the leftover check
            // in read_sprite.
            shape.numbers = w.numbers();
            if (shape.numbers.size() < 6 || shape.numbers.size() % 2 != 0)
                w.fail(w.key() + "'s polygon should be three points or more, two numbers each");
        } else if (kind == "star" || kind == "petals") {
            shape.kind = kind == "star" ? Kind::Star : Kind::Petals;
            shape.count = w.whole("count");
            take(2, kind == "star" ? "outer inner" : "distance radius");
        } else if (kind == "ring") {
            shape.kind = Kind::Ring;
            shape.of.push_back(shape_named(w));
            take(1, "width");
        } else if (kind == "union") {
            shape.kind = Kind::Union;
            while (!w.done()) shape.of.push_back(shape_named(w));
            if (shape.of.size() < 2) w.fail(w.key() + "'s union should be of two shapes or more");
        } else if (kind == "cut") {
            shape.kind = Kind::Cut;
            // Braces evaluate left to right, so the first name on the line is the first entry of
            // `of`. Ordinary function arguments would not promise that.
            shape.of = {shape_named(w), shape_named(w)};
        } else if (kind == "where" || kind == "either") {
            shape.kind = kind == "where" ? Kind::Where : Kind::Either;
            read_test(w, shape);
            shape.of.push_back(shape_named(w));
            // Both kinds take the test and one shape; only `either` takes a second.
            if (shape.kind == Kind::Either) shape.of.push_back(shape_named(w));
        } else if (kind == "scaled") {
            shape.kind = Kind::Scaled;
            take(1, "factor");
            shape.of.push_back(shape_named(w));
        } else {
            w.fail("no shape kind \"" + std::string(kind) +
                   "\" (circle box polygon star petals cross ring union cut where either scaled)");
        }
        // The size before the push is the index the shape is about to get. The name is entered
        // only after its line has been read, so a shape that names itself fails as unknown.
        shapes_[w.key()] = static_cast<int>(s.shapes.size());
        s.shapes.push_back(std::move(shape));
    }

    // Splits alternating numbers into values and edges: "0.2 0.5 1" gives the values 0.2 and 1
    // with the edge 0.5 between them. An odd count of three or more keeps one value more than
    // there are edges.
    platform::Steps read_steps(Words& w) {
        const auto n = w.numbers();
        platform::Steps s;
        for (std::size_t i = 0; i < n.size(); ++i) (i % 2 == 0 ? s.values : s.edges).push_back(n[i]);
        bool rising = true;
        // Strictly rising: two equal edges are refused too.
        for (std::size_t i = 1; i < s.edges.size(); ++i) rising = rising && s.edges[i - 1] < s.edges[i];
        if (n.size() < 3 || n.size() % 2 == 0 || !rising)
            w.fail(w.key() + "'s light should be a value, then edges rising each with the value past it");
        return s;
    }

    // A badge or gradient takes two colours, each after its fixed word, and names no shape. A fill
    // names its shape first, then takes its settings in any order, each introduced by its own
    // word.
    PictureLayer read_layer(Words& w) {
        PictureLayer layer;
        if (w.key() == "badge") {
            layer.kind = PictureLayer::Kind::Badge;
            if (w.word("face") != "face") w.fail("a badge is face R G B A rim R G B A");
            layer.colour = w.colour("face");
            if (w.word("rim") != "rim") w.fail("a badge is face R G B A rim R G B A");
            layer.second = w.colour("rim");
            return layer;
        }
        if (w.key() == "gradient") {
            layer.kind = PictureLayer::Kind::Gradient;
            if (w.word("top") != "top") w.fail("a gradient is top R G B A down R G B A");
            layer.colour = w.colour("top");
            if (w.word("down") != "down") w.fail("a gradient is top R G B A down R G B A");
            layer.second = w.colour("down");
            return layer;
        }
        layer.shape = shape_named(w);
        std::set<std::string_view> said;
        while (!w.done()) {
            const auto word = w.word("");
            // Without this a repeated setting would silently replace the earlier one.
            if (!said.insert(word).second) w.fail("fill says " + std::string(word) + " twice");
            if (word == "colour") {
                layer.colour = w.colour("colour");
            } else if (word == "inset") {
                layer.inset = w.number("inset");
            } else if (word == "below") {
                // A number comes first, then the four of a colour: "below 0.1 0 0 0 1" sets below
                // to 0.1 and the second colour to 0 0 0 1.
                layer.has_below = true;
                layer.below = w.number("below");
                layer.second = w.colour("below");
            } else if (word == "light-x") {
                // The list of steps has no end mark; it stops at the next word that is not a
                // number, which the loop then reads as a setting.
                layer.light_x = read_steps(w);
            } else if (word == "light-y") {
                layer.light_y = read_steps(w);
            } else {
                w.fail("no word \"" + std::string(word) +
                       "\" in a fill (colour inset below light-x light-y)");
            }
        }
        if (!said.count("colour")) w.fail("a fill needs its colour");
        return layer;
    }

    const std::string& path_;
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, int, std::less<>> shapes_;  // the sprite's shapes so far, by name
};

}  // namespace

std::vector<platform::SpritePicture> read_sprite_catalogue(const std::string& path, std::string_view text) {
    return Reader(path).read(text);
}

}  // namespace content
