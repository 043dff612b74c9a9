#include "backends/window/screenshots.h"

#include <cmath>

#include "backends/window/sdkoverlay.h"
#include "backends/window/surface.h"
#include "engine/world.h"
#include "render/scenedraw.h"
#include "sdk/standinhooks.h"

namespace window {

Screenshots::Screenshots(engine::World& world, Surface& surface, int fps, std::vector<Shot> shots, int width,
                         int height, std::ostream& err, std::function<std::string()> warning)
    : world_(world),
      surface_(surface),
      fps_(fps),
      shots_(std::move(shots)),
      taken_(shots_.size(), false),
      width_(width),
      height_(height),
      err_(err),
      warning_(std::move(warning)),
      target_(width, height) {
    if (!target_.complete())
        err_ << "hoofshot: cannot draw a " << width << "x" << height << " picture offscreen\n";
    world_.set_screen(static_cast<float>(width), static_cast<float>(height));
}

void Screenshots::after_frame() {
    const std::int64_t frame = world_.clock().launch_frame();
    for (std::size_t i = 0; i < shots_.size(); ++i) {
        // The frame the clock falls on, as --dump-at picks it.
        if (taken_[i] || static_cast<std::int64_t>(std::ceil(shots_[i].at * fps_ - 1e-6)) != frame) continue;
        taken_[i] = true;
        render::collect_scene(world_, surface_.renderer().meshes(), {}, list_);
        if (warning_) list_.warning = warning_();
        add_overlay(sdk::overlay(sdk::stand_ins(world_)), list_);
        target_.bind();
        surface_.renderer().draw(list_, width_, height_);
        if (!render::write_png(shots_[i].file, width_, height_, target_.read_rgb())) {
            err_ << "hoofshot: cannot write the picture \"" << shots_[i].file << "\"\n";
            ++failed_;
        }
    }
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
