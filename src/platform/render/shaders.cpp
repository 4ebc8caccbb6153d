#include "platform/render/shaders.h"

namespace mivrel::shaders {

std::string prefix(bool gles, bool fragment) {
    if (!gles) return "#version 330 core\n";
    // highp in both stages: uniforms that both declare must agree, and GLES
    // 3.0 guarantees highp in fragment shaders.
    (void)fragment;
    return "#version 300 es\nprecision highp float;\nprecision highp sampler2D;\nprecision highp sampler2DArray;\n";
}

// Sun, hemisphere ambient, gloss and distance fog, all worked out per
// vertex: the game's low-poly faces are flat, so per-vertex light looks the
// same (a highlight spreads softly over a face). The vertex folds light,
// highlight, sheen and fog into two colours, so that a pixel is its
// texture's colour times one plus the other: one fetch and one multiply-add,
// which is what a software rasteriser can afford at 1280x720.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
#ifdef LAYERED
layout(location = 4) in float aLayer;  // of the texture array
flat out float vLayer;
#endif
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform vec4 uColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCamPos;
uniform float uUnlit;
uniform float uTwoSided;
uniform float uSpecular;
out vec3 vMul;     // the texture's colour times this
out vec3 vAdd;     // and this added: highlight, sheen and fog
out vec3 vUvAlpha; // texture coordinates and alpha
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(uNormalMat * aNormal);
    float d = dot(n, uSunDir);
    float ndl = max(mix(d, abs(d), uTwoSided), 0.0);
    float ny = mix(n.y, abs(n.y), uTwoSided);
    vec3 light = mix(uAmbient * (0.75 + 0.25 * ny) + uSunColor * ndl, vec3(1.0), uUnlit);
    vec4 c = uColor * aColor;
    vec3 mul = c.rgb * light;
    vec3 add = vec3(0.0);
    vec3 toEye = uCamPos - w.xyz;
    float dist = length(toEye);
#ifdef GLOSS
    // A highlight (power 32 by squaring) and a sheen at grazing angles,
    // towards the sky's colour.
    vec3 v = toEye / max(dist, 0.001);
    vec3 h = normalize(v + uSunDir);
    float s = max(dot(n, h), 0.0);
    s *= s; s *= s; s *= s; s *= s; s *= s;
    float g = 1.0 - max(dot(n, v), 0.0);
    float sheen = uSpecular * g * g * g * 0.5;
    mul *= 1.0 - sheen;
    add = uSunColor * (uSpecular * s) * (1.0 - sheen) + uFogColor * (1.1 * sheen);
#endif
    float fog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    vMul = mul * (1.0 - fog);
    vAdd = add * (1.0 - fog) + uFogColor * fog;
    vUvAlpha = vec3(aUv, c.a);
#ifdef LAYERED
    vLayer = aLayer;
#endif
    gl_Position = uViewProj * w;
}
)";

const char* const kLitFragment = R"(
in vec3 vMul;
in vec3 vAdd;
in vec3 vUvAlpha;
#ifdef LAYERED
flat in float vLayer;
uniform sampler2DArray uTex;
#else
uniform sampler2D uTex;
#endif
out vec4 fragColor;
void main() {
#ifdef PLAIN
    vec4 t = vec4(1.0);  // no texture: a fetch saved per pixel
#elif defined(LAYERED)
    vec4 t = texture(uTex, vec3(vUvAlpha.xy, vLayer));
#else
    vec4 t = texture(uTex, vUvAlpha.xy);
#endif
    float alpha = t.a * vUvAlpha.z;
#ifdef CUTOUT
    if (alpha < 0.5) discard;
    alpha = 1.0;
#endif
    fragColor = vec4(t.rgb * vMul + vAdd, alpha);
}
)";

// The dome sits on the far plane around the camera; its texture turns with
// the dome. Towards the horizon it fades into the fog colour, where the
// farthest fogged ground meets it: worked out per vertex (the dome has rows
// of vertices through the fade), so a pixel is one fetch and a multiply-add.
const char* const kSkyVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec4 uColor;
uniform vec3 uFogColor;
out vec2 vUv;
out vec3 vMul;
out vec3 vAdd;
void main() {
    vUv = aUv;
    float h = smoothstep(-0.02, 0.18, aPos.y);
    vMul = uColor.rgb * h;
    vAdd = uFogColor * (1.0 - h);
    vec4 p = uViewProj * (uModel * vec4(aPos, 1.0));
    gl_Position = p.xyww;
}
)";

const char* const kSkyFragment = R"(
in vec2 vUv;
in vec3 vMul;
in vec3 vAdd;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uTex, vUv).rgb * vMul + vAdd, 1.0);
}
)";

const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
out vec2 vUv;
out vec4 vColor;
out float vDist;
void main() {
    vUv = aUv;
    vColor = aColor;
    vDist = length(aPos - uCamPos);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vDist;
uniform sampler2D uTex;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uTex, vUv);
    float f = clamp((vDist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(c.rgb, uFogColor, f), c.a);
}
)";

// Canvas quads in window pixels, top-left origin: one texture look-up times
// the quad's colour. Glyph atlases go up white with the coverage in alpha, so
// text needs nothing else. Flat on the screen, the quads' texture
// coordinates are interpolated without the perspective divide where the
// language has the word (GLES 3.0 has not). A quad's four corners carry the
// same colour; it is interpolated all the same, not taken flat from one
// vertex: the software rasteriser takes two triangles as one screen-aligned
// rectangle only when no input is flat, and a tile of the window whose every
// draw is such a rectangle is drawn on its fast path (the view's copy under
// the canvas included). A quad of this program must stay off that path: it
// draws a texture look-up times an interpolated colour wrong, as nothing or
// darkened (Mesa 22.3's llvmpipe). It does, as long as the coordinate is
// interpolated without the perspective divide (on GLES, where it is not,
// the pictures are stored red first, GpuCache, which keeps them off too).
// White quads go through the view's copy program instead (the picture
// alone), which that path draws right. The view's target is stored blue
// first and goes through this program in the first frames, until its own
// copy program is built: the coordinate here keeps it off the path too.
#define UI_VARYINGS                         \
    "#ifdef GL_ES\n"                        \
    "#define SCREEN_LINEAR\n"               \
    "#else\n"                               \
    "#define SCREEN_LINEAR noperspective\n" \
    "#endif\n"
const char* const kUiVertex = UI_VARYINGS R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
SCREEN_LINEAR out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = UI_VARYINGS R"(
SCREEN_LINEAR in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv) * vColor;
}
)";
// The 3D view's target copied onto the window: its texture alone. The
// coordinate is interpolated the plain way (w is 1 at every corner, so the
// numbers are the same): the software rasteriser runs a texture-only copy of
// a screen-aligned rectangle as a row copy (a memcpy at full size, a
// stepping fetch when stretched) only for such a coordinate, from a
// B8G8R8A8 texture (ensureViewTarget) into a window without a depth buffer.
const char* const kViewCopyVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
const char* const kViewCopyFragment = R"(
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv);
}
)";
// A flat canvas quad (every texel it reaches the same): its colour, the
// texel already multiplied in, with no texture to look up.
const char* const kUiFlatFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";
#undef UI_VARYINGS

}  // namespace mivrel::shaders
