#include "platform/render/shaders.h"

namespace mivrel::shaders {

std::string prefix(bool gles, bool fragment) {
    if (!gles) return "#version 330 core\n";
    return fragment ? "#version 300 es\nprecision mediump float;\n" : "#version 300 es\nprecision highp float;\n";
}

// Sun, hemisphere ambient, a touch of gloss, distance fog.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCamPos;
uniform float uUnlit;
uniform float uSpecular;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTex, vUv) * uColor * vColor;
#ifdef CUTOUT
    if (base.a < 0.5) discard;
    base.a = 1.0;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, uSunDir), 0.0);
    vec3 lit = base.rgb * (uAmbient * (0.75 + 0.25 * n.y) + uSunColor * ndl);
    vec3 toEye = uCamPos - vWorld;
    float dist = length(toEye);
    if (uSpecular > 0.0) {
        vec3 v = toEye / max(dist, 0.001);
        vec3 h = normalize(v + uSunDir);
        float fres = pow(1.0 - max(dot(n, v), 0.0), 3.0);
        lit += uSunColor * (uSpecular * pow(max(dot(n, h), 0.0), 40.0));
        lit = mix(lit, uFogColor * 1.1, uSpecular * fres * 0.5);
    }
    vec3 col = mix(lit, base.rgb, uUnlit);
    float f = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(col, uFogColor, f), base.a);
}
)";

// The dome sits on the far plane around the camera; its texture turns with
// the dome. Towards the horizon it fades into the fog colour, where the
// farthest fogged ground meets it.
const char* const kSkyVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec2 vUv;
out float vHeight;
void main() {
    vUv = aUv;
    vHeight = aPos.y;
    vec4 p = uViewProj * (uModel * vec4(aPos, 1.0));
    gl_Position = p.xyww;
}
)";

const char* const kSkyFragment = R"(
in vec2 vUv;
in float vHeight;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec3 sky = texture(uTex, vUv).rgb * uColor.rgb;
    float h = smoothstep(-0.02, 0.18, vHeight);
    fragColor = vec4(mix(uFogColor, sky, h), 1.0);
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

// Canvas quads in window pixels, top-left origin.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uAlphaOnly;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    t = mix(t, vec4(1.0, 1.0, 1.0, t.a), uAlphaOnly);
    fragColor = t * vColor;
}
)";

}  // namespace mivrel::shaders
