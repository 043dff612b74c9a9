/*
 * Uploads meshes, glyphs and sprites to OpenGL once, then draws each frame from a DrawList. create
 * runs init, which must succeed before anything is drawn; draw clears the picture, then lays the
 * world and the widgets over it. The world path culls and sorts the meshes, gathers them in a
 * bucket per mesh and pattern, and joins the buckets into one instance buffer drawn batch by
 * batch. The widget path ignores depth and follows its runs in order. Renderer and OffscreenTarget
 * need a current GL context from creation to destruction.
 */
#include "render/renderer.h"

#include <stb_image_write.h>

// The browser's WebGL 2 is GLES 3.0; the desktop's OpenGL 3.3 comes through libepoxy.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>

#include "render/shaders.h"

#ifndef HOOFSHOT_FONT
#define HOOFSHOT_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace render {

namespace {

#ifdef __EMSCRIPTEN__
constexpr GlslTarget kGlsl = GlslTarget::Es300;
#else
constexpr GlslTarget kGlsl = GlslTarget::Desktop330;
#endif

// 16 + 4 + 4. draw_world appends exactly this many per instance and reads them back as six vec4
// attributes, 3 to 8; a change must be made in all these places and in the vertex shader.
constexpr int kInstanceFloats = 24;  // world matrix, colour, accent
constexpr float kNearPlane = 0.3f;
// The fog thickens from this fraction of the far plane to the next: past it all is sky.
constexpr float kFogStart = 0.2f, kFogEnd = 0.62f;

// The light and air of the street: a warm afternoon sun behind the camera's left shoulder.
const glm::vec3 kSun = glm::normalize(glm::vec3{-0.45f, 0.8f, -0.4f});
constexpr glm::vec3 kSunColor{0.78f, 0.72f, 0.62f};
constexpr glm::vec3 kSky{0.5f, 0.56f, 0.66f};
constexpr glm::vec3 kGround{0.3f, 0.26f, 0.22f};
constexpr glm::vec3 kFog{0.74f, 0.83f, 0.93f};

// Gives 0 on failure, with the driver's log in why; GL never uses 0 for a real shader, so callers
// can test it. A log longer than 2047 characters is cut.
unsigned compile(GLenum kind, const char* body, const char* defines, std::string& why) {
    const std::string src = shader_source(kGlsl, body, defines);
    const char* text = src.c_str();
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        why = std::string("a shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned link(const char* vertex, const char* fragment, std::string& why, const char* defines = "") {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, defines, why);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, defines, why);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked here and goes with the program, so deleting the program
    // later frees all three.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        why = std::string("a shader did not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

const void* offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// The six planes of the view volume, pointing inward, from a view-projection matrix.
std::array<glm::vec4, 6> frustum_planes(const glm::mat4& m) {
    // glm stores columns first, so m[column][row] gathers rows. A point is in view when -w <= x <=
    // w, which gives r3 + r0 and r3 - r0; likewise y and z. Dividing by the normal's length makes
    // the plane test a distance in world units, comparable with a radius.
    const glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]}, r1{m[0][1], m[1][1], m[2][1], m[3][1]},
        r2{m[0][2], m[1][2], m[2][2], m[3][2]}, r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    std::array<glm::vec4, 6> p{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (auto& plane : p) plane /= glm::length(glm::vec3(plane));
    return p;
}

}  // namespace

Renderer::Renderer(const platform::Shapes& shapes) : meshes_(shapes.meshes) {}

std::unique_ptr<Renderer> Renderer::create(const platform::Shapes& shapes, std::string& why) {
    // Every unknown name draws as a mesh of the library: an empty one has nothing to fall back on.
    if (shapes.meshes.empty()) {
        why = "no mesh shapes to draw with: the content's catalogues were not given to the renderer";
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer(shapes));
    if (!r->init(shapes.sprites, why)) return nullptr;
    return r;
}

// The font and the sprites share one atlas and must both be in it before the texture upload below,
// which happens once. Each failure leaves its reason in why, and what was made so far to the
// destructor.
bool Renderer::init(const std::vector<platform::SpritePicture>& sprites, std::string& why) {
    if (!font_.load(HOOFSHOT_FONT, atlas_, why)) return false;
    if (!sprites_.draw(atlas_, sprites)) {
        why = "the sprite atlas is full";
        return false;
    }
    if (!make_pass(plain_, "", why) || !make_pass(patterned_, "#define PATTERNED\n", why)) return false;
    ui_program_ = link(kUiVertex, kUiFragment, why);
    if (!ui_program_) return false;
    auto loc = [](unsigned p, const char* name) { return glGetUniformLocation(p, name); };
    u_screen_ = loc(ui_program_, "u_screen");
    u_atlas_ = loc(ui_program_, "u_atlas");

    // Every mesh in one buffer, each corner once: a face's two triangles share two corners, and
    // a software renderer shades each corner it is given. A mesh is a range of the indices.
    std::vector<Vertex> all;
    std::vector<std::uint32_t> indices;
    for (const Mesh& m : meshes_.meshes()) {
        ranges_.push_back({static_cast<int>(indices.size()), static_cast<int>(m.vertices.size())});
        // A fresh map per mesh, keyed on all ten floats: corners with a different normal or paint
        // stay apart, so a plain box goes from 36 corners to 24, not to 8.
        std::map<std::array<float, 10>, std::uint32_t> corners;
        for (const Vertex& v : m.vertices) {
            const std::array<float, 10> key{v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                                            v.normal.z,   v.paint.r,    v.paint.g,    v.paint.b,  v.paint.a};
            const auto [it, added] = corners.try_emplace(key, static_cast<std::uint32_t>(all.size()));
            if (added) all.push_back(v);
            indices.push_back(it->second);
        }
    }
    // Two for each mesh: 2m for plain draws and 2m + 1 for patterned ones.
    buckets_.resize(meshes_.meshes().size() * 2);
    glGenVertexArrays(1, &scene_vao_);
    glBindVertexArray(scene_vao_);
    glGenBuffers(1, &mesh_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, mesh_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Vertex)), all.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &mesh_ibo_);
    // The vertex array remembers this binding, which is why it is made while scene_vao_ is bound;
    // draw_world binds only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh_ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, paint)));
    glGenBuffers(1, &instance_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    // These advance once per instance. Their pointers are left to draw_world, since each batch
    // starts elsewhere in the buffer.
    for (GLuint a = 3; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }

    glGenVertexArrays(1, &ui_vao_);
    glBindVertexArray(ui_vao_);
    glGenBuffers(1, &ui_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, mode)));
    glBindVertexArray(0);

    glGenTextures(1, &atlas_texture_);
    glBindTexture(GL_TEXTURE_2D, atlas_texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas_.width(), atlas_.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas_.pixels().data());
    // The default minifying filter wants mipmaps; with only level 0 loaded the texture would count
    // as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL keeps an error until it is asked, so this one check covers the calls above, along with
    // any error still pending from before.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        why = "OpenGL refused the renderer's set-up (error " + std::to_string(e) + ")";
        return false;
    }
    return true;
}

// Locations belong to one program, so each pass keeps its own. A uniform that a program does not
// use gives -1, which the glUniform calls ignore.
bool Renderer::make_pass(ScenePass& pass, const char* defines, std::string& why) {
    pass.program = link(kSceneVertex, kSceneFragment, why, defines);
    if (!pass.program) return false;
    auto loc = [&](const char* name) { return glGetUniformLocation(pass.program, name); };
    pass.view_proj = loc("u_view_proj");
    pass.camera = loc("u_camera");
    pass.ahead = loc("u_ahead");
    pass.curve = loc("u_curve");
    pass.sun = loc("u_sun");
    pass.sun_color = loc("u_sun_color");
    pass.sky = loc("u_sky");
    pass.ground = loc("u_ground");
    pass.fog = loc("u_fog");
    pass.fog_range = loc("u_fog_range");
    pass.glow = loc("u_glow");
    return true;
}

Renderer::~Renderer() {
    glDeleteTextures(1, &atlas_texture_);
    glDeleteBuffers(1, &ui_vbo_);
    glDeleteVertexArrays(1, &ui_vao_);
    glDeleteBuffers(1, &instance_vbo_);
    glDeleteBuffers(1, &mesh_ibo_);
    glDeleteBuffers(1, &mesh_vbo_);
    glDeleteVertexArrays(1, &scene_vao_);
    glDeleteProgram(ui_program_);
    glDeleteProgram(patterned_.program);
    glDeleteProgram(plain_.program);
}

// Runs each mesh through both scene programs, and the widget program after them, so work a driver
// puts off until a first draw is done before glFinish returns. The meshes sit 5 ahead of the
// default camera, where culling lets them through. It draws into whatever framebuffer is bound.
void Renderer::warm_up() {
    DrawList list;
    list.view.has_camera = true;
    for (std::size_t i = 0; i < meshes_.meshes().size(); ++i)
        for (float pattern : {0.0f, 1.0f}) {
            MeshDraw d;
            d.mesh = static_cast<int>(i);
            d.world = glm::translate(glm::mat4(1), {0, 0, 5});
            d.color = {1, 1, 1, meshes_.meshes()[i].alpha};
            d.accent = {0, 0, 0, pattern};
            list.meshes.push_back(d);
        }
    UiItem text;
    text.kind = UiItem::Kind::Text;
    text.text = "Hoofshot";
    UiItem coin;
    coin.sprite = "coin";
    UiItem panel;
    panel.sprite = "panel";
    list.ui = {panel, coin, text};
    list.warning = "warm-up: once";
    draw(list, 8, 8);
    glFinish();
}

// The clear must come first: draw_picture draws over whatever the target holds.
FrameStats Renderer::draw(const DrawList& list, int width, int height) {
    clear_picture(width, height);
    return draw_picture(list, width, height);
}

void Renderer::clear_picture(int width, int height) {
    glViewport(0, 0, width, height);
    glClearColor(kFog.r, kFog.g, kFog.b, 1);
    // Clears obey the depth mask and the scissor test, so draw_world and draw_ui put both back
    // when they finish.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Mesa's software renderer starts on what it has been given only at a flush; clearing a
    // 1280 x 720 picture and its depth is a quarter of its work on a frame.
    glFlush();
}

FrameStats Renderer::draw_picture(const DrawList& list, int width, int height) {
    FrameStats stats;
    stats.culled = list.behind_camera;
    glViewport(0, 0, width, height);
    if (list.view.has_camera && width > 0 && height > 0) draw_world(list, width, height, stats);
    draw_ui(list, width, height, stats);
    glFlush();
    return stats;
}

void Renderer::draw_world(const DrawList& list, int width, int height, FrameStats& stats) {
    const View& v = list.view;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::mat4 proj = glm::perspective(glm::radians(v.field_of_view), aspect, kNearPlane, v.far_plane);
    // The world looks along +z with x to the right; GL's eye looks along -z: mirror z.
    const glm::mat4 camera = glm::translate(glm::mat4(1), v.position) * glm::mat4_cast(v.rotation);
    // Applied from the right: world to camera, mirror, projection. A point 5 ahead has z = 5 in
    // camera space and -5 after the mirror, in front of GL's eye.
    const glm::mat4 view_proj = proj * glm::scale(glm::mat4(1), {1, 1, -1}) * glm::inverse(camera);
    glm::vec3 ahead = v.rotation * glm::vec3{0, 0, 1};
    // The curve is measured over level ground, so the tilt is dropped. Looking straight up or down
    // leaves almost no length to normalize, and +z steps in to avoid NaN.
    ahead.y = 0;
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : glm::vec3{0, 0, 1};
    const auto planes = frustum_planes(view_proj);

    // What can be seen: inside the view and nearer than the fog's far end (past it a mesh is
    // all fog). Kept nearest first, so near meshes hide what lies behind them before it is
    // shaded.
    const float fog_end = v.far_plane * kFogEnd;
    visible_.clear();
    for (std::size_t i = 0; i < list.meshes.size(); ++i) {
        const MeshDraw& d = list.meshes[i];
        glm::vec3 c{d.world[3]};
        // Half the diagonal of the box, taken from the lengths of the matrix's columns: a size of
        // (2, 1, 2) gives 0.5 * sqrt(9) = 1.5. A sphere of that radius holds the unit mesh at any
        // rotation.
        const float radius = 0.5f * std::sqrt(glm::dot(glm::vec3(d.world[0]), glm::vec3(d.world[0])) +
                                              glm::dot(glm::vec3(d.world[1]), glm::vec3(d.world[1])) +
                                              glm::dot(glm::vec3(d.world[2]), glm::vec3(d.world[2])));
        const glm::vec3 rel = c - v.position;
        const float distance = glm::length(rel);
        bool inside = distance - radius < fog_end;
        const float ahead_d = std::max(rel.x * ahead.x + rel.z * ahead.z, 0.0f);
        // The planes test the centre as lowered by the curve: at strength 0.01 and 20 ahead it
        // sinks 0.01 * 400 * 0.1 = 0.4. What lies behind has ahead_d 0 and does not sink. The
        // distance above is taken before this.
        c.y -= list.curve_strength * ahead_d * ahead_d * 0.1f;
        // Out only when the whole sphere is behind one plane; a mesh near an edge may be kept
        // though unseen.
        for (const auto& p : planes)
            if (inside && glm::dot(glm::vec3(p), c) + p.w < -radius) inside = false;
        if (inside)
            visible_.push_back({distance, i});
        else
            ++stats.culled;
    }
    std::sort(visible_.begin(), visible_.end());
    for (auto& b : buckets_) b.clear();
    for (const auto& [distance, i] : visible_) {
        const MeshDraw& d = list.meshes[i];
        // Mesh 3 goes to bucket 6, or 7 when patterned. Filling in sorted order keeps each bucket
        // nearest first. d.mesh must be an index of the library.
        auto& bucket = buckets_[static_cast<std::size_t>(d.mesh) * 2 + (d.accent.a > 0.5f ? 1 : 0)];
        const float* m = glm::value_ptr(d.world);
        bucket.insert(bucket.end(), m, m + 16);
        bucket.insert(bucket.end(), {d.color.r, d.color.g, d.color.b, d.color.a});
        bucket.insert(bucket.end(), {d.accent.r, d.accent.g, d.accent.b, d.accent.a});
        ++stats.instances;
    }

    // One buffer for the frame: solid meshes first, then the translucent ones.
    struct Batch {
        int mesh;
        bool patterned;
        std::size_t first;  // instance index
        int count;
    };
    std::vector<Batch> batches;
    instances_.clear();
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < buckets_.size(); ++i) {
            if (buckets_[i].empty() || meshes_.meshes()[i / 2].translucent != (pass == 1)) continue;
            // The first instance is counted before the floats go in: after 3 instances the buffer
            // holds 72, and 72 / 24 = 3.
            batches.push_back({static_cast<int>(i / 2), i % 2 == 1, instances_.size() / kInstanceFloats,
                               static_cast<int>(buckets_[i].size() / kInstanceFloats)});
            instances_.insert(instances_.end(), buckets_[i].begin(), buckets_[i].end());
        }
    if (batches.empty()) return;

    const glm::vec2 fog_range{v.far_plane * kFogStart, v.far_plane * kFogEnd};
    // Uniform values live in their program, so both get the frame's values before batches switch
    // between them.
    for (const ScenePass* pass : {&plain_, &patterned_}) {
        glUseProgram(pass->program);
        glUniformMatrix4fv(pass->view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
        glUniform3fv(pass->camera, 1, glm::value_ptr(v.position));
        glUniform3fv(pass->ahead, 1, glm::value_ptr(ahead));
        glUniform1f(pass->curve, list.curve_strength);
        glUniform3fv(pass->sun, 1, glm::value_ptr(kSun));
        glUniform3fv(pass->sun_color, 1, glm::value_ptr(kSunColor));
        glUniform3fv(pass->sky, 1, glm::value_ptr(kSky));
        glUniform3fv(pass->ground, 1, glm::value_ptr(kGround));
        glUniform3fv(pass->fog, 1, glm::value_ptr(kFog));
        glUniform2fv(pass->fog_range, 1, glm::value_ptr(fog_range));
    }
    glBindVertexArray(scene_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)),
                 instances_.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The z mirror turns the meshes' outward winding clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    const ScenePass* current = nullptr;
    for (const Batch& b : batches) {
        const Mesh& mesh = meshes_.meshes()[static_cast<std::size_t>(b.mesh)];
        // Translucent batches come last, so blending and the locked depth stay on for the rest of
        // the loop. They are still tested against the solid depth but hide nothing themselves.
        if (mesh.translucent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        const ScenePass* pass = b.patterned ? &patterned_ : &plain_;
        if (pass != current) glUseProgram(pass->program);
        current = pass;
        // GL 3.3 and GLES 3.0 cannot start a draw at a later instance, so the pointers are moved
        // instead: first = 3 gives 3 * 24 * 4 = 288 bytes, with a stride of 96.
        const std::size_t base = b.first * kInstanceFloats * sizeof(float);
        constexpr GLsizei stride = kInstanceFloats * sizeof(float);
        for (GLuint a = 0; a < 6; ++a)
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride,
                                  offset(base + std::size_t{a} * 4 * sizeof(float)));
        glUniform1f(pass->glow, mesh.glow ? 1.0f : 0.0f);
        const MeshRange& r = ranges_[static_cast<std::size_t>(b.mesh)];
        glDrawElementsInstanced(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                                offset(static_cast<std::size_t>(r.first) * sizeof(std::uint32_t)), b.count);
        ++stats.draw_calls;
        // The first batch (the houses, the most to fill) goes to the driver at once: a software
        // renderer's threads then fill it while this thread hands over the rest.
        if (&b == &batches.front()) glFlush();
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

void Renderer::draw_ui(const DrawList& list, int width, int height, FrameStats& stats) {
    ui_.build(list, CanvasLayout(static_cast<float>(width), static_cast<float>(height)), ui_vertices_,
              ui_runs_);
    if (ui_vertices_.empty()) return;
    glUseProgram(ui_program_);
    glUniform2f(u_screen_, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(u_atlas_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_texture_);
    glBindVertexArray(ui_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_vertices_.size() * sizeof(UiVertex)),
                 ui_vertices_.data(), GL_STREAM_DRAW);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Alpha adds up apart from colour: a half-clear widget over a pixel of alpha 1 gives 0.5 + 0.5
    // = 1, where the colour's factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A scroll view's widgets show only within it: one scissored draw per run of them.
    for (const UiClipRun& run : ui_runs_) {
        if (run.count == 0) continue;
        if (run.clipped) {
            glEnable(GL_SCISSOR_TEST);
            const auto px = [](float v) { return static_cast<GLint>(std::lround(v)); };
            // Both edges are rounded, not the size, so clips that touch on screen also touch in
            // pixels.
            const GLint x0 = px(run.clip.x), y0 = px(run.clip.y);
            const GLint x1 = px(run.clip.x + run.clip.width), y1 = px(run.clip.y + run.clip.height);
            // GL counts the scissor from the bottom: in a picture 720 high, rows 100 to 300 start
            // at 420 and are 200 high. A negative size is a GL error, hence the max.
            glScissor(x0, height - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        if (run.clipped) glDisable(GL_SCISSOR_TEST);
        ++stats.draw_calls;
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Leaves the default framebuffer bound, so bind must be called before drawing. complete_ records
// whether the driver accepts the pair of buffers.
OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

OffscreenTarget::~OffscreenTarget() {
    glDeleteRenderbuffers(1, &depth_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteFramebuffers(1, &fbo_);
}

void OffscreenTarget::bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Waits for the drawing to finish, and leaves this target bound for reading.
std::vector<std::uint8_t> OffscreenTarget::read_rgb() const {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // RGBA bytes are a format GLES 3.0 takes for such a buffer; RGB is not assured, so alpha is
    // dropped by the copy below.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run from the bottom; a picture's from the top.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // For a height of 720, picture row 0 comes from GL row 719.
            const std::size_t from =
                (static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)) *
                4;
            const std::size_t to = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                    static_cast<std::size_t>(x)) *
                                   3;
            std::memcpy(&rgb[to], &rgba[from], 3);
        }
    return rgb;
}

// rgb must hold width * height * 3 bytes, rows from the top without padding, as read_rgb gives
// them. False means that the file was not written.
bool write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace render
