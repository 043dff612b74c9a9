#pragma once
// Draws a frame's draw list with OpenGL 3.3 core (and only what GLES 3 / WebGL 2 also has): the
// world as one instanced draw per mesh, culled to the view, solid meshes first and then the
// translucent ones; then every widget in one batch from one atlas. Needs a current GL context.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/shapes.h"
#include "render/atlas.h"
#include "render/drawlist.h"
#include "render/font.h"
#include "render/meshlibrary.h"
#include "render/sprites.h"
#include "render/uibatch.h"

namespace render {

struct FrameStats {
    int draw_calls = 0;
    int instances = 0;  // meshes drawn after culling
    int culled = 0;
};

class Renderer {
public:
    // Compiles the shaders and uploads the meshes made from `shapes` and the atlas; nullptr with
    // the reason when something is missing (no mesh shapes, the font file, a shader the driver
    // refuses).
    static std::unique_ptr<Renderer> create(const platform::Shapes& shapes, std::string& why);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    const MeshLibrary& meshes() const { return meshes_; }

    // Draws into the bound framebuffer, `width` x `height` pixels: clear_picture, then
    // draw_picture.
    FrameStats draw(const DrawList& list, int width, int height);
    // Clears the picture to the sky and hands the clearing to the driver at once: a software
    // renderer's threads then clear while the caller builds the rest of the frame.
    void clear_picture(int width, int height);
    // Draws the world, then the widgets, over the cleared picture, and hands them to the driver
    // without waiting for them.
    FrameStats draw_picture(const DrawList& list, int width, int height);
    // Draws every mesh, both programs, the translucent pass and the UI once into a corner of the
    // bound framebuffer and waits: a software driver builds its code for each way of drawing the
    // first time it meets it, which would otherwise stall a frame in the middle of a run.
    void warm_up();

private:
    explicit Renderer(const platform::Shapes& shapes);
    bool init(const std::vector<platform::SpritePicture>& sprites, std::string& why);
    void draw_world(const DrawList& list, int width, int height, FrameStats& stats);
    void draw_ui(const DrawList& list, int width, int height, FrameStats& stats);

    MeshLibrary meshes_;
    Atlas atlas_{1024, 1024};
    Font font_;
    Sprites sprites_;
    UiBatch ui_{font_, sprites_, 1024, 1024};

    struct MeshRange {
        int first = 0, count = 0;
    };
    std::vector<MeshRange> ranges_;
    // The world's program, plain or patterned, and its uniform locations.
    struct ScenePass {
        unsigned program = 0;
        int view_proj = -1, camera = -1, ahead = -1, curve = -1, sun = -1, sun_color = -1, sky = -1,
            ground = -1, fog = -1, fog_range = -1, glow = -1;
    };
    bool make_pass(ScenePass& pass, const char* defines, std::string& why);

    ScenePass plain_, patterned_;
    unsigned ui_program_ = 0;
    unsigned scene_vao_ = 0, mesh_vbo_ = 0, mesh_ibo_ = 0, instance_vbo_ = 0;
    unsigned ui_vao_ = 0, ui_vbo_ = 0, atlas_texture_ = 0;
    int u_screen_ = -1, u_atlas_ = -1;

    // Per frame, kept to spare allocations: instances bucketed by mesh, plain ones at 2 * mesh,
    // patterned ones at 2 * mesh + 1.
    std::vector<std::pair<float, std::size_t>> visible_;  // distance, index into the draw list
    std::vector<std::vector<float>> buckets_;
    std::vector<float> instances_;
    std::vector<UiVertex> ui_vertices_;
    std::vector<UiClipRun> ui_runs_;
};

// An offscreen picture to draw into and read back (screenshots).
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    bool complete() const { return complete_; }
    void bind();
    // The pixels as RGB rows from the top.
    std::vector<std::uint8_t> read_rgb() const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    bool complete_ = false;
};

// Writes RGB rows from the top as a PNG file; false if it cannot be written.
bool write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace render
