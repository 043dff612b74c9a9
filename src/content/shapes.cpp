/*
 * Reads both catalogues on the first call and hands out that same object afterwards. If a read
 * throws, nothing is kept and the next call tries again.
 */
#include "content/shapes.h"

#include "content/contentfiles.h"
#include "content/meshcatalogue.h"
#include "content/spritecatalogue.h"

namespace content {

const platform::Shapes& shapes() {
    static const platform::Shapes s{
        read_mesh_catalogue("content/meshes.catalogue", ContentFiles::instance().text("meshes.catalogue")),
        read_sprite_catalogue("content/sprites.catalogue",
                              ContentFiles::instance().text("sprites.catalogue")),
    };
    return s;
}

}  // namespace content
