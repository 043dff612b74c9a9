#include "scenes/townprops.h"

#include "content/scenebuilder.h"

namespace scenes {

using platform::SceneObject;
using platform::Vec3;

namespace {

// What each kind of prop is built from: content/prop-KIND.template, named as the street file
// names the kind. Pickups float at the height of the coins.
struct PropFile {
    StreetItem::Kind kind;
    const char* file;
    bool floats;
};
constexpr PropFile kPropFiles[] = {
    {StreetItem::Kind::Gem, "prop-gem", true},      {StreetItem::Kind::Magnet, "prop-magnet", true},
    {StreetItem::Kind::Boost, "prop-boost", true},  {StreetItem::Kind::Quad, "prop-quad", false},
    {StreetItem::Kind::Block, "prop-block", false}, {StreetItem::Kind::LowBlock, "prop-lowblock", false},
};

}  // namespace

void build_prop(SceneObject& segment, StreetItem::Kind kind, Vec3 at) {
    for (const PropFile& p : kPropFiles)
        if (p.kind == kind) content::build_in_place(segment, p.file, p.floats ? at + Vec3{0, 1, 0} : at);
}

}  // namespace scenes
