#pragma once
// The scenery of "Town": what a track segment looks like beside its rules (road, lane marks,
// pavements, street lamps and the houses along both sides), and the flock of birds that crosses
// the sky over the rider once, as the countdown begins.

#include "platform/runtime.h"
#include "platform/scene.h"

namespace scenes {

// Dresses a track segment `length` long, its road `road_width` wide, under one child named
// "scenery"; `index` varies the houses.
void dress_segment(platform::SceneObject& segment, int index, float length, float road_width);
void build_sky(platform::Runtime& runtime, platform::SceneObject& rider);

}  // namespace scenes
