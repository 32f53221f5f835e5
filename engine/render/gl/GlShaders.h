#pragma once

namespace engine::glsl {

// Meshes, instanced: per-vertex position, normal, uv; per-instance model
// matrix, tint and parameters (x metallic, zw texture offset).
//
// Compiled with ANIMATED defined, the same shader plays meshes from a baked
// animation map: each vertex reads its position and normal from the map by
// its index, at the copy's own time (iAnim: time, length, first row, rows;
// negative rows hold the last row), blending the two rows around it. Row i of
// a clip is time i / rows x length; the map holds positions in its left half
// and normals in its right half.
inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
#ifdef ANIMATED
layout(location = 9) in vec4 iAnim;
uniform sampler2D uAnimMap;
#endif
uniform mat4 uViewProjection;
uniform vec2 uTextureScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out float vMetallic;
void main() {
  vec3 position = aPosition;
  vec3 normal = aNormal;
#ifdef ANIMATED
  float rows = abs(iAnim.w);
  if (iAnim.y > 0.0 && rows >= 1.0) {
    float at = clamp(iAnim.x / iAnim.y, 0.0, 1.0) * rows;
    float row0 = floor(at);
    float row1 = row0 + 1.0;
    if (iAnim.w > 0.0) {
      row0 = mod(row0, rows);
      row1 = mod(row1, rows);
    } else {
      row0 = min(row0, rows - 1.0);
      row1 = min(row1, rows - 1.0);
    }
    int normals = textureSize(uAnimMap, 0).x / 2;
    ivec2 p0 = ivec2(gl_VertexID, int(iAnim.z + row0));
    ivec2 p1 = ivec2(gl_VertexID, int(iAnim.z + row1));
    float f = at - floor(at);
    position = mix(texelFetch(uAnimMap, p0, 0).xyz, texelFetch(uAnimMap, p1, 0).xyz, f);
    normal = mix(texelFetch(uAnimMap, p0 + ivec2(normals, 0), 0).xyz, texelFetch(uAnimMap, p1 + ivec2(normals, 0), 0).xyz, f);
  }
#endif
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(position, 1.0);
  vWorld = world.xyz;
  vNormal = transpose(inverse(mat3(model))) * normal;
  vUv = aUv * uTextureScale + iParams.zw;
  vColor = iColor;
  vMetallic = clamp(iParams.x, 0.0, 1.0);
  gl_Position = uViewProjection * world;
}
)";

// Hemisphere ambient, one sun, a highlight that sharpens and brightens with
// "_Metallic", a touch of rim light, distance fog. Translucent surfaces get
// more opaque at grazing angles, which reads as glass.
inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vMetallic;
uniform sampler2D uTexture;
uniform int uHasTexture;
uniform int uLit;
uniform int uTransparent;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  vec4 base = vColor;
  if (uHasTexture == 1) base *= texture(uTexture, vUv);
  vec3 color = base.rgb;
  float alpha = base.a;
  vec3 toEye = normalize(uCameraPosition - vWorld);
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -uLightDirection;
    float diffuse = max(dot(n, toLight), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 halfway = normalize(toLight + toEye);
    float shininess = mix(24.0, 128.0, vMetallic);
    float highlight = pow(max(dot(n, halfway), 0.0), shininess) * (0.12 + 1.2 * vMetallic) * step(0.0, diffuse);
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
    vec3 shade = base.rgb * (ambient + uLightColor * diffuse);
    vec3 shine = mix(vec3(1.0), base.rgb + 0.4, 0.5 * vMetallic) * highlight * uLightColor;
    color = shade * (1.0 - 0.25 * vMetallic) + base.rgb * (0.45 * vMetallic) + shine + rim * 0.12 * uAmbientSky;
    if (uTransparent == 1) alpha = clamp(alpha + rim * 0.35, 0.0, 1.0);
  }
  if (uFog.y > uFog.x) {
    float f = clamp((length(vWorld - uCameraPosition) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    color = mix(color, uFogColor, f);
  }
  fragColor = vec4(color, alpha);
}
)";

// Blob shadows: unit quads on the ground, darkest in the middle.
inline constexpr const char* kShadowFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vMetallic;
out vec4 fragColor;
void main() {
  float d = length(vUv * 2.0 - 1.0);
  float a = vColor.a * (1.0 - smoothstep(0.25, 1.0, d));
  if (a <= 0.002) discard;
  fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// Sprites, 3D text and particles: world-space quads built on the CPU.
inline constexpr const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Pairs with kQuadVertex. The texture is sampled for every fragment, with no switch to turn it
// off, so an untinted result needs a white vertex colour and a plain coloured quad needs a white
// texture. Fragments with alpha up to 0.004 are discarded and write neither colour nor depth. That
// cut sits just above one 8-bit step: under an opaque vertex colour, a texel alpha of 1/255 (about
// 0.0039) is dropped and 2/255 (about 0.0078) is kept.
inline constexpr const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uTexture, vUv);
  if (c.a <= 0.004) discard;
  fragColor = c;
}
)";

// The UI in pixels, origin bottom-left.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out int vMode;
void main() {
  vUv = aUv;
  vColor = aColor;
  vMode = int(aMode + 0.5);
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Pairs with kUiVertex, which rounds the float aMode to an integer, so 0.9999 still selects mode
// 1. Mode 1 multiplies the vertex colour by the whole texel; mode 2 takes only the texel's alpha,
// so a red vertex over a texel of alpha 0.5 stays pure red at half opacity. Other values draw the
// plain vertex colour. All vertices of a triangle should carry the same mode, since flat inputs
// come from a single vertex.
inline constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in int vMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (vMode == 1) c *= texture(uTexture, vUv);
  else if (vMode == 2) c.a *= texture(uTexture, vUv).a;
  fragColor = c;
}
)";

}  // namespace engine::glsl
