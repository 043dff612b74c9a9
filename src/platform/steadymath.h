#pragma once
// Sines, arc tangents and lengths that give the same bits on every build. The C library's last
// bits differ between the desktop and WebAssembly, and a replay must ride the same street on
// both: everything the rules compute goes through these. Each works in double precision on plain
// IEEE operations (no fused multiply-add, no library call but the exactly rounded square root)
// and rounds once to float, so it is within an ulp of the C library's float result.

namespace platform {

float steady_sin(float x);
float steady_cos(float x);
// Both at once, for the half-angle turns of a rotation.
void steady_sincos(float x, float& s, float& c);
float steady_atan2(float y, float x);
float steady_asin(float x);  // x outside [-1, 1] gives NaN
float steady_acos(float x);  // x outside [-1, 1] gives NaN
float steady_hypot(float x, float y);

}  // namespace platform
