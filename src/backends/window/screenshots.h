#pragma once
// The screenshot command: a run on the fixed step, as headless, with the frames at the asked
// clocks drawn offscreen as the window draws them (with no pointer) and saved as PNG files.
// Deterministic for a given seed and input.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "backends/screen/frametoscreen.h"
#include "render/renderer.h"

namespace engine {
class World;
}

namespace window {

class Surface;

struct Shot {
    std::string file;
    double at = 0;  // seconds of clock
};

class Screenshots : private screen::FrameToScreen::Target {
public:
    // `warning` gives the banner the window would show, as in play.
    Screenshots(engine::World& world, Surface& surface, int fps, std::vector<Shot> shots, int width,
                int height, std::ostream& err, std::function<std::string()> warning = {},
                std::function<void(render::DrawList&, const render::MeshLibrary&)> more_meshes = {});
    // False when the pictures cannot be drawn at all (said on `err`).
    bool ready() const { return target_.complete(); }
    // After each frame of the run: saves the shots that fall on it.
    void after_frame();
    // After the run: 0 when every shot was saved, 1 otherwise (each missing one said on `err`).
    int finish();

private:
    render::Renderer& renderer() override;
    void picture_size(int& width, int& height) override;
    void before_drawing() override;

    engine::World& world_;
    Surface& surface_;
    int fps_;
    std::vector<Shot> shots_;
    std::vector<bool> taken_;
    int width_, height_;
    std::ostream& err_;
    render::OffscreenTarget target_;
    screen::FrameToScreen frame_;
    int failed_ = 0;
    // Frames run so far, counted as the launch clock counts them: a replay watched in front of the
    // game stops the game's clock but not the pictures' time.
    std::int64_t frames_run_ = -1;
};

}  // namespace window
