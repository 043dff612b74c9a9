/*
 * Builds complete GLSL sources from a version line, optional defines and one of four shared
 * bodies. Two bodies make up the scene program and two the widget program, and in each pair the
 * vertex outputs must match the fragment inputs by name and type. Scene vertices are bent, lit and
 * fogged before rasterising, while widget vertices arrive in pixels with a mode that picks how a
 * fragment is filled. The bodies have no version line, so they must pass through shader_source
 * before they are compiled.
 */
#include "render/shaders.h"

namespace render {

std::string shader_source(GlslTarget target, const char* body, const char* defines) {
    // GLSL ES gives fragment shaders no default float precision, so that head has to declare one
    // before the body uses a float.
    const char* head = target == GlslTarget::Desktop330 ? "#version 330 core\n"
                                                        : "#version 300 es\nprecision highp float;\n";
    // The head goes first because GLSL accepts nothing but comments and white space before
    // #version. The defines come before the body so that its #ifdef lines see them. Neither
    // pointer may be null.
    return std::string(head) + defines + body;
}

// The world: one sun, a sky-and-ground ambient, fog toward the sky colour, and the bend of the
// world. "_CurveStrength" drops a point by strength * d^2 / 10 where d is how far ahead of the
// camera it lies along the ground, so the street falls away over a horizon.
//
// The meshes are flat-shaded (every vertex carries its face's normal), so light and fog are
// worked out once a vertex and the fragments only fill in: a software renderer draws many more
// fragments than vertices. Parts painted with a patterned texture (PATTERNED defined) mix their
// pattern per fragment and light it with the vertex's light.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_paint;
layout(location = 3) in vec4 i_world0;
layout(location = 4) in vec4 i_world1;
layout(location = 5) in vec4 i_world2;
layout(location = 6) in vec4 i_world3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_accent;

uniform mat4 u_view_proj;
uniform vec3 u_camera;
uniform vec3 u_ahead;  // the camera's forward along the ground, unit length
uniform float u_curve;
uniform vec3 u_sun;  // toward the sun, unit length
uniform vec3 u_sun_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_fog;
uniform vec2 u_fog_range;
uniform float u_glow;

out vec4 v_color;  // lit and fogged (plain), or the light to multiply by (patterned)
out float v_fog;
#ifdef PATTERNED
out vec3 v_base;
out vec3 v_local;
out float v_long;  // the position along the part's longest side, -0.5 to 0.5
flat out vec4 v_accent;
#endif

void main() {
    mat4 world = mat4(i_world0, i_world1, i_world2, i_world3);
    vec4 p = world * vec4(a_position, 1.0);
    vec3 rel = p.xyz - u_camera;
    float d = max(dot(rel.xz, u_ahead.xz), 0.0);
    p.y -= u_curve * d * d * 0.1;
    // A part is turned and scaled: its normals scale the other way (the inverse transpose).
    vec3 extent2 = vec3(dot(i_world0.xyz, i_world0.xyz), dot(i_world1.xyz, i_world1.xyz), dot(i_world2.xyz, i_world2.xyz));
    vec3 n = normalize(mat3(world) * (a_normal / max(extent2, vec3(1e-8))));
    float sun = max(dot(n, u_sun), 0.0);
    vec3 light = mix(u_ground, u_sky, n.y * 0.5 + 0.5) + u_sun_color * sun;
    light = mix(light, vec3(1.1), u_glow * 0.55);
    v_fog = smoothstep(u_fog_range.x, u_fog_range.y, length(rel));
    vec3 base = mix(i_color.rgb, a_paint.rgb, a_paint.a);
#ifdef PATTERNED
    v_color = vec4(light, i_color.a);
    v_base = base;
    v_local = a_position;
    vec3 e = sqrt(extent2);
    v_long = e.x >= e.y && e.x >= e.z ? a_position.x : e.y >= e.z ? a_position.y : a_position.z;
    v_accent = i_accent;
#else
    v_color = vec4(mix(base * light, u_fog, v_fog), i_color.a);
#endif
    gl_Position = u_view_proj * p;
}
)";

// Needs the same PATTERNED setting as the vertex body, since v_base, v_local, v_long and v_accent
// exist only with it. The accent's alpha is no opacity here but the pattern id, compared at half
// steps so that a float id of 2 lands below 2.5 and gives patches. Fog is mixed in after the
// pattern and the light; the plain build has it in v_color already.
const char* const kSceneFragment = R"(
in vec4 v_color;
in float v_fog;
#ifdef PATTERNED
in vec3 v_base;
in vec3 v_local;
in float v_long;
flat in vec4 v_accent;
uniform vec3 u_fog;

float hash(vec3 p) {
    return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
}

// Smooth value noise, for patches with soft irregular edges.
float noise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x), mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y);
    float b = mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x),
                  mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y);
    return mix(a, b, f.z);
}

// How much of a texture's accent shows, by its pattern (platform::Texture::Pattern), in the
// part's own unit box.
float pattern(float id, vec3 p) {
    if (id < 0.5) return 0.0;  // solid
    if (id < 1.5) {            // dapple: small round spots
        vec3 cell = floor(p * 7.0);
        vec3 spot = fract(p * 7.0) - 0.5 - (vec3(hash(cell), hash(cell + 7.1), hash(cell + 3.3)) - 0.5) * 0.3;
        return 1.0 - smoothstep(0.16, 0.22, length(spot));
    }
    if (id < 2.5) return smoothstep(0.52, 0.58, noise(p * 3.0 + 5.0));  // patches
    if (id < 3.5) return step(0.5, fract(v_long * 6.0));                   // stripes across the long side
    if (id < 4.5) return (1.0 - smoothstep(0.1, 0.14, abs(p.x))) * step(0.25, p.y);  // blaze along the top
    return step(0.86, hash(floor(p * 28.0)));                              // speckle
}
#endif

layout(location = 0) out vec4 o_color;

void main() {
#ifdef PATTERNED
    vec3 base = mix(v_base, v_accent.rgb, pattern(v_accent.a, v_local));
    o_color = vec4(mix(base * v_color.rgb, u_fog, v_fog), v_color.a);
#else
    o_color = v_color;
#endif
}
)";

// Pixels run down from the top left, clip space runs up from the centre, so y is flipped: on a
// 1280 by 720 screen, pixel (320, 180) becomes (-0.5, 0.5). Depth is the same for every vertex, so
// it can't order overlapping widgets.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;

uniform vec2 u_screen;

out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;

void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_shape = a_shape;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// All corners of a quad carry the same shape values, so interpolation leaves them unchanged. For a
// rectangle with half size 50 by 20 and radius 10, the offset (50, 0) gives q = (10, -10) and d =
// 10 + 0 - 10 = 0, the outline, where coverage is 0.5. The 1e-4 floors keep the smoothstep edges
// apart and the divisor above zero where the distance is flat.
const char* const kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;

uniform sampler2D u_atlas;

layout(location = 0) out vec4 o_color;

void main() {
    float mode = v_shape.x;
    if (mode < 0.5) {
        o_color = v_color * texture(u_atlas, v_uv);
    } else if (mode < 1.5) {
        // A distance field: 0.5 is the glyph's outline.
        float d = texture(u_atlas, v_uv).a;
        float w = max(fwidth(d) * 0.75, 1e-4);
        o_color = vec4(v_color.rgb, v_color.a * smoothstep(v_shape.y - w, v_shape.y + w, d));
    } else {
        // A rounded rectangle: v_uv is the pixel's offset from its centre.
        vec2 q = abs(v_uv) - v_shape.yz + vec2(v_shape.w);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.w;
        float w = max(fwidth(d), 1e-4);
        o_color = vec4(v_color.rgb, v_color.a * clamp(0.5 - d / w, 0.0, 1.0));
    }
}
)";

}  // namespace render
