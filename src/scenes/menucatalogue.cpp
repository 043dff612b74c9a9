/*
 * Supplies the menu's goods from two sources: the shop's horses, bows and arrows are parsed from a
 * content file, and the archer entries are a table in code. Each is built once, on first use, and
 * then handed out by reference. Order matters throughout, because callers pick an item by its
 * index.
 */
#include "scenes/menucatalogue.h"

#include "content/contenterror.h"
#include "content/contentfiles.h"
#include "content/scenefile.h"
#include "core/horselooks.h"
#include "platform/fields.h"

namespace scenes {

namespace {

struct Shop {
    std::array<ShopHorse, 8> horses;
    std::array<Gear, 8> bows, arrows;
};

// Reads content/shop.catalogue: [horse], [bow] and [arrow] blocks, eight of each, in shop order.
Shop read_shop() {
    const std::string path = "content/shop.catalogue";
    const content::SceneFile file =
        content::parse_scene_file(path, content::ContentFiles::instance().text("shop.catalogue"));
    Shop shop;
    std::size_t horses = 0, bows = 0, arrows = 0;
    for (const content::Block& b : file.blocks) {
        const std::string* name = b.attribute("name");
        // An unknown kind lands on the arrows' counter here, but the check below throws before
        // that counter is used.
        std::size_t& count = b.kind == "horse" ? horses : b.kind == "bow" ? bows : arrows;
        // Stopping at a count of 8 also keeps the array indexing below within 0 to 7.
        if (!name || (b.kind != "horse" && b.kind != "bow" && b.kind != "arrow") || count == 8)
            throw content::ContentError(path, b.line,
                                        "a ninth item, or not a [horse|bow|arrow name=\"...\"]");
        // These point into the item being filled, so one property loop serves all three kinds;
        // gear stays null for a horse.
        Gear* gear = nullptr;
        std::string* description = nullptr;
        if (b.kind == "horse") {
            shop.horses[count].name = *name;
            description = &shop.horses[count].description;
        } else {
            gear = &(b.kind == "bow" ? shop.bows : shop.arrows)[count];
            gear->name = *name;
            description = &gear->description;
        }
        ++count;
        for (const content::Property& p : b.properties) {
            // Starts out as the complaint about an unknown key. A matching key replaces it with
            // the reader's result, where empty means success, so "body" under a [horse] is refused
            // just like a misspelt key.
            std::string e = "a known property (description; for gear body, accent, length)";
            if (p.key == "description")
                e = platform::fields::read(p.value, *description);
            else if (gear && p.key == "body")
                e = platform::fields::read(p.value, gear->body);
            else if (gear && p.key == "accent")
                e = platform::fields::read(p.value, gear->accent);
            else if (gear && p.key == "length")
                e = platform::fields::read(p.value, gear->length);
            if (!e.empty()) throw content::ContentError(path, p.line, p.key + " should be " + e);
        }
    }
    // A ninth item has already thrown, so this catches a shop with too few.
    if (horses != 8 || bows != 8 || arrows != 8)
        throw content::ContentError(path, 1, "the shop sells eight horses, eight bows and eight arrows");
    return shop;
}

const Shop& shop() {
    // If reading throws, the static stays unset and the next call reads the file again.
    static const Shop s = read_shop();
    return s;
}

}  // namespace

const std::array<ShopHorse, 8>& shop_horses() {
    return shop().horses;
}

const std::array<Gear, 8>& shop_bows() {
    return shop().bows;
}

const std::array<Gear, 8>& shop_arrows() {
    return shop().arrows;
}

// An entry's position is its identity: inserting one in the middle would pair every later entry
// with another coat, so new ones belong at the end.
const std::vector<Archer>& archer_entries() {
    // Names follow the coats of kArcherLooks, entry by entry.
    static const std::vector<Archer> entries = {
        {"STEPPE RUNNER", 400, 350, 0}, {"SORREL", 450, 400, 800},    {"RAVEN", 500, 450, 1500},
        {"SNOWFLAKE", 520, 500, 2500},  {"BUCKSKIN", 560, 520, 3500}, {"STRAWBERRY ROAN", 600, 560, 4500},
        {"PIEBALD", 640, 600, 5500},    {"LEOPARD", 680, 650, 7000},  {"TIGER", 720, 700, 8500},
        {"ZEBRA", 760, 740, 10000},     {"GOLDEN", 820, 800, 12000},  {"MIDNIGHT", 900, 880, 15000},
        {"EMBER", 1000, 1000, 20000},
    };
    static_assert(kArcherEntryCount == 13);
    return entries;
}

}  // namespace scenes
