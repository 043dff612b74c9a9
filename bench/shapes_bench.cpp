// What the game's shapes cost at start-up: reading the mesh and sprite catalogues, making every
// mesh and painting every sprite into the atlas, as the renderer does once before the first frame.

#include <benchmark/benchmark.h>

#include "content/contentfiles.h"
#include "content/meshcatalogue.h"
#include "content/spritecatalogue.h"
#include "render/atlas.h"
#include "render/meshlibrary.h"
#include "render/sprites.h"

namespace {

void BM_ShapesFromTheCatalogues(benchmark::State& state) {
    const auto& files = content::ContentFiles::instance();
    const std::string meshes = files.text("meshes.catalogue"), sprites = files.text("sprites.catalogue");
    for (auto _ : state) {
        const auto shapes = content::read_mesh_catalogue("content/meshes.catalogue", meshes);
        const auto pictures = content::read_sprite_catalogue("content/sprites.catalogue", sprites);
        const render::MeshLibrary library(shapes);
        render::Atlas atlas(1024, 1024);
        render::Sprites painted;
        benchmark::DoNotOptimize(painted.draw(atlas, pictures));
        benchmark::DoNotOptimize(library.meshes().data());
    }
}
BENCHMARK(BM_ShapesFromTheCatalogues)->Unit(benchmark::kMillisecond);

}  // namespace
