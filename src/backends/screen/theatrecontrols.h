#pragma once
// A replay's controls on a screen while one plays in place of the game: the "REPLAY" badge,
// pause, the three speeds and the way back, drawn over the replay's picture and offered every
// press; the replay's own widgets are never pressed.

#include "engine/theatre.h"
#include "render/canvas.h"
#include "render/drawlist.h"

namespace screen {

void add_theatre_controls(const engine::Theatre& theatre, render::DrawList& list);
// A press at a screen pixel (origin top-left); true when it pressed a control.
bool press_theatre(engine::Theatre& theatre, const render::CanvasLayout& layout, float x, float y);

}  // namespace screen
