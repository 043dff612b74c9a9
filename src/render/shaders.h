#pragma once
// The renderer's shaders, one source each for desktop GL 3.3 and GLES 3.00 / WebGL 2: only the
// version line differs.

#include <string>

namespace render {

enum class GlslTarget { Desktop330, Es300 };

// The full source: the version line for the target, any #define lines, then the shared body.
std::string shader_source(GlslTarget target, const char* body, const char* defines = "");

extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace render
