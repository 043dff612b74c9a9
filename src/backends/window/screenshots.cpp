/*
 * Counts the frames of a run and saves a picture whenever a requested clock falls on the current
 * one. after_frame has to be called once per world frame, since its own count is the only time it
 * knows. Drawing goes through frame_, which calls back into this object for the renderer, size and
 * target. finish comes last and reports the shots never reached.
 */
#include "backends/window/screenshots.h"

#include <cmath>

#include "backends/window/surface.h"
#include "engine/world.h"

namespace window {

Screenshots::Screenshots(engine::World& world, Surface& surface, int fps, std::vector<Shot> shots, int width,
                         int height, std::ostream& err, std::function<std::string()> warning,
                         std::function<void(render::DrawList&, const render::MeshLibrary&)> more_meshes)
    : world_(world),
      surface_(surface),
      fps_(fps),
      shots_(std::move(shots)),
      taken_(shots_.size(), false),
      width_(width),
      height_(height),
      err_(err),
      target_(width, height),
      frame_(world, {.warning = std::move(warning), .more_meshes = std::move(more_meshes)}) {
    if (!target_.complete())
        err_ << "hoofshot: cannot draw a " << width << "x" << height << " picture offscreen\n";
    world_.set_screen(static_cast<float>(width), static_cast<float>(height));
}

void Screenshots::after_frame() {
    const std::int64_t frame = ++frames_run_;
    // The count starts at -1, so the first call is frame 0. At 60 fps a shot at 0.5 s is frame 30
    // and one at 0.51 s (30.6) is frame 31; the 1e-6 keeps rounding noise from pushing 30 to 31.
    for (std::size_t i = 0; i < shots_.size(); ++i) {
        // The frame the clock falls on, as --dump-at picks it.
        if (taken_[i] || static_cast<std::int64_t>(std::ceil(shots_[i].at * fps_ - 1e-6)) != frame) continue;
        // Set even if the write then fails, so that finish does not count the same shot again.
        taken_[i] = true;
        frame_.show(*this, {});
        if (!render::write_png(shots_[i].file, width_, height_, target_.read_rgb())) {
            err_ << "hoofshot: cannot write the picture \"" << shots_[i].file << "\"\n";
            ++failed_;
        }
    }
}

render::Renderer& Screenshots::renderer() {
    return surface_.renderer();
}

void Screenshots::picture_size(int& width, int& height) {
    width = width_;
    height = height_;
}

void Screenshots::before_drawing() {
    target_.bind();
}

int Screenshots::finish() {
    for (std::size_t i = 0; i < shots_.size(); ++i)
        if (!taken_[i]) {
            err_ << "hoofshot: the run ended before " << shots_[i].at << " s: no picture \"" << shots_[i].file
                 << "\"\n";
            ++failed_;
        }
    return failed_ ? 1 : 0;
}

}  // namespace window
