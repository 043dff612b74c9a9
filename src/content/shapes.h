#pragma once
// The shapes the game is drawn in, from the content's catalogues (content/meshes.catalogue,
// content/sprites.catalogue).

#include "platform/shapes.h"

namespace content {

// Read the first time they are asked for; a fault in a catalogue throws ContentError.
const platform::Shapes& shapes();

}  // namespace content
