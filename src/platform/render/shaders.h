// The renderer's shader programs. The sources are written in the common
// subset of GLSL 3.30 core and GLSL ES 3.00; only the first line differs.
#pragma once

#include <string>

namespace mivrel::shaders {

// "#version 330 core" on desktop GL, "#version 300 es" with precisions on GLES.
std::string prefix(bool gles, bool fragment);

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kViewCopyVertex;
extern const char* const kViewCopyFragment;
extern const char* const kUiFlatFragment;

}  // namespace mivrel::shaders
