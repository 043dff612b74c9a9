// A renderer needs the game's shapes: given none, it says so before it touches the driver.

#include "render/renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Renderer, GivenNoMeshShapesItRefusesWithTheReason) {
    std::string why;
    EXPECT_EQ(render::Renderer::create(platform::Shapes{}, why), nullptr);
    EXPECT_EQ(why, "no mesh shapes to draw with: the content's catalogues were not given to the renderer");
}

}  // namespace
