/*
 * Turns content/town.street into a StreetLayout and hands out copies of it. The first request
 * parses the text, checks each block and reads its properties as street items; later requests use
 * the stored result. Input that breaks the format raises a ContentError with the path and line.
 */
#include "scenes/streetlayout.h"

#include <string>
#include <string_view>
#include <utility>

#include "content/contenterror.h"
#include "content/contentfiles.h"
#include "content/scenefile.h"
#include "platform/fields.h"

namespace scenes {

namespace {

using K = StreetItem::Kind;

// Keys are compared exactly, and each Kind has one entry here. A new Kind needs a row before the
// street file can name it.
constexpr std::pair<const char*, K> kKinds[] = {
    {"coins", K::Coins}, {"gem", K::Gem},     {"magnet", K::Magnet},     {"boost", K::Boost},
    {"quad", K::Quad},   {"block", K::Block}, {"lowblock", K::LowBlock}, {"enemy", K::Enemy},
};

// "KIND = LANE Z [COUNT]", the items of a [segment number="N"] block.
StreetItem read_item(const std::string& path, const content::Property& p) {
    StreetItem item{K::Coins, 0, 0};
    bool known = false;
    for (const auto& [name, kind] : kKinds)
        if (p.key == name) {
            item.kind = kind;
            known = true;
        }
    if (!known) throw content::ContentError(path, p.line, "no street item \"" + p.key + "\"");
    std::string_view v = p.value;
    const std::size_t a = v.find(' ');
    const std::size_t b = a == std::string_view::npos ? a : v.find(' ', a + 1);
    // An empty result from read means success. For "-1 40 5", a is 2 and b is 5, giving lane -1, z
    // 40 and count 5. For "-1 40", b is npos, so the rest of the text is z and count keeps its
    // default of 1. The lane's range is tested after its read, when it holds the parsed value.
    const bool ok =
        a != std::string_view::npos && platform::fields::read(v.substr(0, a), item.lane).empty() &&
        item.lane >= -1 && item.lane <= 1 &&
        platform::fields::read(v.substr(a + 1, b == std::string_view::npos ? b : b - a - 1), item.z)
            .empty() &&
        (b == std::string_view::npos || platform::fields::read(v.substr(b + 1), item.count).empty());
    if (!ok) throw content::ContentError(path, p.line, p.key + " should be LANE (-1, 0, 1) Z [COUNT]");
    return item;
}

// content/town.street, read once.
const StreetLayout& town_layout() {
    // A static initialiser that throws leaves the layout unset, so the next call parses again.
    static const auto layout = [] {
        const std::string path = "content/town.street";
        const auto file =
            content::parse_scene_file(path, content::ContentFiles::instance().text("town.street"));
        StreetLayout street;
        auto& out = street.segments;
        for (const content::Block& b : file.blocks) {
            if (b.kind == "street") {
                // Every segment is as long: the anchors and the recycling lay them end to end.
                const std::string* length = b.attribute("length");
                // Without a street block, segment_length keeps its default of 400.
                if (!length || !platform::fields::read(*length, street.segment_length).empty() ||
                    street.segment_length < 100 || street.segment_length > 10000)
                    throw content::ContentError(path, b.line,
                                                "a street is [street length=\"100\"] to \"10000\"");
                continue;
            }
            const std::string* n = b.attribute("number");
            int number = 0;
            if (b.kind != "segment" || !n || !platform::fields::read(*n, number).empty() || number < 1 ||
                number > 4)
                throw content::ContentError(path, b.line, "a block is [segment number=\"1\"] to \"4\"");
            for (const content::Property& p : b.properties)
                out[static_cast<std::size_t>(number - 1)].push_back(read_item(path, p));
        }
        return street;
    }();
    return layout;
}

}  // namespace

StreetLayout town_street() {
    return town_layout();
}

StreetLayout coins_only_street() {
    // Works on its own copy, so the stored layout keeps its obstacles. Length and segment count
    // are unchanged; a segment without coins ends up empty.
    StreetLayout s = town_street();
    for (auto& seg : s.segments) std::erase_if(seg, [](const StreetItem& i) { return i.kind != K::Coins; });
    return s;
}

}  // namespace scenes
