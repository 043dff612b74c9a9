#pragma once
// The SDK stand-ins' overlay on a screen: drawn over the game's own widgets, offered every
// press first, and holding the game's input back while a full-screen advert or the consent form
// is up.

#include "engine/journal.h"
#include "render/canvas.h"
#include "render/drawlist.h"
#include "sdk/overlay.h"

namespace screen {

// Appends the overlay's widgets to a frame's draw list, after the game's, each kept to its place
// on a screen of that layout.
void add_overlay(const sdk::Overlay& overlay, const render::CanvasLayout& layout, render::DrawList& list);
// Offers a press at a screen pixel (origin top-left) to the overlay; true when it took it. A
// button pressed reaches `journal` as the scenario's "overlay X Y" at its middle in canvas units.
bool press_overlay(const sdk::Overlay& overlay, const render::CanvasLayout& layout, float x, float y,
                   engine::Journal* journal = nullptr);

}  // namespace screen
