/*
 * Draws a frame with OpenGL: sky, solid meshes, ink outlines, see-through meshes, particles and
 * blow effects go into the scene target, then UI quads go over the result in the window.
 * beginFrame() clears, draw() fills the scene, and drawUi(), endFrame() or drawOverlay() resolves
 * a multisampled scene before anything is laid over it. drawOverlay() closes the frame: it
 * advances the frame number by which cached texts and fonts age, and drops what has gone unused.
 * Impl owns the GL objects and caches, so once it is released the public drawing calls return
 * without touching GL.
 */
#include "engine/render/gl_backend.h"

#include "engine/content/resources.h"
#include "engine/render/gl.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <tuple>
#include <unordered_map>

namespace eng {
namespace {

// ---- shaders ----

// Lit meshes, primitive or model, skinned when uSkinned is set. Colours in content are sRGB: they
// are lit in linear light and written back as sRGB. Toon bands, a rim light and haze give the one
// look; uOutline > 0 draws the ink outline (back faces pushed out along their normals).
// GLSL 3.30 that also compiles as GLSL ES 3.00 behind a "#version 300 es" preamble.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in float aOutline;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uUvTransform; // scale xy, offset zw
uniform int uSkinned;
uniform mat4 uJoints[32];
uniform float uOutline;
uniform vec3 uCameraPos;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 n = aNormal;
    if (uSkinned == 1) {
        mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                    aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
        p = skin * p;
        n = mat3(skin) * n;
    }
    vec4 w = uModel * p;
    vNormal = normalize(uNormalMat * n);
    if (uOutline > 0.0) w.xyz += vNormal * (uOutline * aOutline) * max(length(uCameraPos - w.xyz), 1.0);
    vWorld = w.xyz;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProj * w;
}
)";

// The light, fog and haze colours come in linear already; a square and a square root stand for
// the sRGB curve, close enough for a stylised picture and cheap on a software renderer.
const char* kMeshFs = R"(#version 330 core
precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform int uLit;
uniform int uBlend;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDir[4];
uniform vec3 uLightColor[4];
uniform vec3 uCameraPos;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uHaze;     // the far colour the picture fades toward
uniform vec2 uHazeRange;
uniform float uFlash;
uniform float uOutline;
uniform vec3 uInk;
uniform float uBandSharp; // 1 for units' hard toon bands, less for scenery
out vec4 frag;
void main() {
    if (uOutline > 0.0) {
        frag = vec4(uInk, 1.0);
        return;
    }
    vec4 base = texture(uTex, vUv) * uColor;
    vec3 albedo = base.rgb * base.rgb;
    vec3 c = albedo;
    vec3 toEye = uCameraPos - vWorld;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-4);
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        // Thin shapes (planes, quads) are lit on the side the camera sees.
        float nv = dot(n, v);
        if (nv < 0.0) {
            n = -n;
            nv = -nv;
        }
        float soft = mix(0.25, 0.03, uBandSharp);
        vec3 light = uAmbient;
        vec3 key = vec3(0.0);
        for (int i = 0; i < 4; ++i) {
            if (i >= uLightCount) break;
            float d = max(dot(n, -uLightDir[i]), 0.0);
            float t = 0.45 * smoothstep(0.08 - soft, 0.08 + soft, d) + 0.55 * smoothstep(0.45 - soft, 0.45 + soft, d);
            light += uLightColor[i] * t;
            key += uLightColor[i];
        }
        c *= light;
        // Rim: a bright edge where the surface turns away, so units stand out from dark ground.
        float rs = soft * 0.6 + 0.02;
        float rim = smoothstep(0.62 - rs, 0.62 + rs, 1.0 - nv) * (0.25 + 0.35 * uBandSharp);
        c += rim * (albedo * 0.5 + 0.5) * max(key, vec3(0.35)) * 0.6;
    }
    c = mix(c, vec3(1.0), uFlash);
    if (uFog == 1) {
        float f = clamp((uFogRange.y - dist) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
        c = mix(uFogColor, c, f);
    }
    float h = clamp((dist - uHazeRange.x) / max(uHazeRange.y - uHazeRange.x, 1e-4), 0.0, 1.0);
    c = mix(c, uHaze, h * 0.6);
    frag = vec4(sqrt(max(c, vec3(0.0))), uBlend == 1 ? base.a : 1.0);
}
)";

// One triangle over the whole screen; uv 0..1 across the visible part.
const char* kSkyVs = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Texture times tint goes out as it is, without the squaring and square root of the mesh shader,
// because no light is applied to the sky. Alpha is forced to 1, so the picture stays opaque.
const char* kSkyFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec4 uUvTransform;
out vec4 frag;
void main() { frag = vec4((texture(uTex, vUv * uUvTransform.xy + uUvTransform.zw) * uColor).rgb, 1.0); }
)";

// Positions arrive in world space, with the camera-facing square already spread out on the CPU.
// The corner, -1..1 on both axes, is passed on for the fragment shader to measure its distance
// from the centre.
const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Makes a soft disc out of the square: full strength up to 0.6 of the radius, fading to nothing at
// 1. The square's corners lie at length 1.41 and are discarded.
const char* kParticleFs = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 frag;
void main() {
    float r = length(vCorner);
    float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, r));
    if (a <= 0.0) discard;
    frag = vec4(vColor.rgb, a);
}
)";

// Pixels with the origin at the bottom left, as the UI lays them out.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One shader serves all UI quads: the white texel gives a flat colour, a sprite is tinted, and a
// white text image takes the text's colour.
const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 frag;
void main() { frag = texture(uTex, vUv) * vColor; }
)";

// Returns the shader's name even when compilation fails; the log is traced here, and program()
// then reports the link failure as well.
GLuint compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    const std::string text = gl::shaderForTarget(src);
    // Points into text, which must live until glShaderSource has copied it.
    const char* lines = text.c_str();
    glShaderSource(s, 1, &lines, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        traceError("GL shader does not compile: {}", log);
    }
    return s;
}

// Builds and links one vertex and fragment pair. Failure is traced, not returned, so the caller
// gets a program name in either case.
GLuint program(const char* vs, const char* fs) {
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        traceError("GL program does not link: {}", log);
    }
    // The shaders are still attached, so GL merely marks them here and frees them together with
    // the program.
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

// ---- meshes ----

struct MeshVertex {
    // These fields feed shader inputs 0, 1 and 2 through the offsets set in Impl::mesh(). Joints,
    // weights and outline width have no place here, which is why primitives are drawn with
    // uSkinned at 0.
    Vec3 pos;
    Vec3 normal;
    Vec2 uv;
};

// A mesh on the CPU, as a triangle list: three entries of i per triangle, each an index into v. It
// lives just long enough for Impl::mesh() to upload it.
struct MeshData {
    std::vector<MeshVertex> v;
    std::vector<uint32_t> i;
    // Takes the corners in order around the edge and splits along a-c: quad(0, 1, 2, 3) adds 0, 1,
    // 2 and 0, 2, 3. Corners given in a crossed order would fold the rectangle.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { i.insert(i.end(), {a, b, c, a, c, d}); }
};

// Each face gets four vertices of its own, 24 in all, because a corner shared between faces would
// need three different normals and texture coordinates.
MeshData boxMesh(Vec3 size) {
    MeshData m;
    Vec3 half = size * 0.5f;
    // Per face: the normal, then the axes along which u and v grow. For size (2, 4, 6) the first
    // face's corner (-1, -1) is (1, -1, -1) times the half size (1, 2, 3), which is (1, -2, -3),
    // with uv (0, 0).
    const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                              {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                              {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& f : faces) {
        auto base = static_cast<uint32_t>(m.v.size());
        for (auto c : corners)
            m.v.push_back({(f[0] + f[1] * c.x + f[2] * c.y) * half, f[0], (c + 1.f) * 0.5f});
        m.quad(base, base + 1, base + 2, base + 3);
    }
    return m;
}

// Rows of rings from bottom to top: (latitude, height offset). Spheres and capsules alike.
MeshData roundMesh(float r, float cylinder, int slices, int stacksPerHalf) {
    MeshData m;
    struct Row {
        float lat, y;
    };
    std::vector<Row> rows;
    const float pi = 3.14159265f;
    // Both halves contain the equator row, one at each end of the straight part. The band between
    // these two rows is a capsule's side; with cylinder 0 they coincide and the band has no area,
    // which leaves a sphere. Eight stacks per half give 18 rows.
    for (int s = 0; s <= stacksPerHalf; ++s)
        rows.push_back({-pi / 2 + pi / 2 * s / stacksPerHalf, -cylinder / 2});
    for (int s = 0; s <= stacksPerHalf; ++s)
        rows.push_back({pi / 2 * s / stacksPerHalf, cylinder / 2});
    float total = cylinder + 2 * r;
    for (auto& row : rows) {
        // The column at k = slices repeats the position of column 0 with u = 1. Without it the
        // last slice would run from u near 1 back to 0 and squeeze the whole texture into itself.
        for (int k = 0; k <= slices; ++k) {
            float lon = 2 * pi * k / slices;
            Vec3 n(std::cos(row.lat) * std::cos(lon), std::sin(row.lat), std::cos(row.lat) * std::sin(lon));
            Vec3 p = n * r + Vec3(0, row.y, 0);
            // v follows the height, not the latitude, so the texture runs evenly up the side. With
            // r 0.5 and cylinder 1 the total is 2, and the upper equator at y 0.5 gets (0.5 + 1) /
            // 2 = 0.75. A mesh of no height takes 0.5 rather than dividing by zero.
            m.v.push_back(
                {p, n, {static_cast<float>(k) / slices, total > 0 ? (p.y + total / 2) / total : 0.5f}});
        }
    }
    // Vertices per row, counting the repeated seam column. Vertex k of a row is row * ring + k,
    // and adding ring moves straight up to the next row.
    auto ring = static_cast<uint32_t>(slices + 1);
    for (uint32_t row = 0; row + 1 < rows.size(); ++row)
        for (uint32_t k = 0; k < static_cast<uint32_t>(slices); ++k) {
            uint32_t a = row * ring + k;
            m.quad(a, a + 1, a + 1 + ring, a + ring);
        }
    return m;
}

// The side comes first, as bottom and top pairs with outward normals, then the two caps with
// vertices of their own, since their normals point along y.
MeshData cylinderMesh(float r, float h, int slices) {
    MeshData m;
    const float pi = 3.14159265f;
    for (int k = 0; k <= slices; ++k) {
        float lon = 2 * pi * k / slices;
        Vec3 n(std::cos(lon), 0, std::sin(lon));
        float u = static_cast<float>(k) / slices;
        m.v.push_back({n * r + Vec3(0, -h / 2, 0), n, {u, 0}});
        m.v.push_back({n * r + Vec3(0, h / 2, 0), n, {u, 1}});
    }
    // Pair k sits at indices 2k (bottom) and 2k + 1 (top). Slice 0 is therefore 0, 2, 3, 1:
    // bottom, next bottom, next top, top.
    for (uint32_t k = 0; k < static_cast<uint32_t>(slices); ++k)
        m.quad(2 * k, 2 * k + 2, 2 * k + 3, 2 * k + 1);
    // Each cap is a fan around a centre vertex. Its rim starts at centre + 1 and repeats its first
    // point at the end, so triangle k can take centre + 1 + k and centre + 2 + k without wrapping
    // round.
    for (float side : {-1.f, 1.f}) {
        auto centre = static_cast<uint32_t>(m.v.size());
        Vec3 n(0, side, 0);
        m.v.push_back({Vec3(0, side * h / 2, 0), n, {0.5f, 0.5f}});
        for (int k = 0; k <= slices; ++k) {
            float lon = 2 * pi * k / slices;
            Vec3 d(std::cos(lon), 0, std::sin(lon));
            // n already carries the side's sign, so n * (h / 2) lands on the lower or the upper
            // end. The uv maps the disc into the texture as a circle of radius 0.5 around the
            // middle.
            m.v.push_back({d * r + n * (h / 2), n, {0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f}});
        }
        for (uint32_t k = 0; k < static_cast<uint32_t>(slices); ++k)
            m.i.insert(m.i.end(), {centre, centre + 1 + k, centre + 2 + k});
    }
    return m;
}

MeshData flatMesh(Vec3 a, Vec3 b, Vec3 normal, Vec2 size) {
    // a and b: the unit axes the rectangle spans.
    MeshData m;
    // Corners in half units: size (4, 2) puts the first at (-2, -1) along a and b, and adding 0.5
    // turns the same numbers into uv 0..1.
    const Vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (auto c : corners)
        m.v.push_back({a * (c.x * size.x) + b * (c.y * size.y), normal, c + 0.5f});
    m.quad(0, 1, 2, 3);
    return m;
}

// Turns the shape's settings into triangles, clamping negative radii and heights to 0. Every
// setting read here for a shape has to be in keyOf() too, or two different meshes would share one
// buffer.
MeshData buildMesh(const PrimitiveMesh& p) {
    float r = std::max(p.radius, 0.f);
    switch (p.shape) {
    case MeshShape::Box:
        return boxMesh(p.size);
    case MeshShape::Sphere:
        return roundMesh(r, 0, 32, 8);
    case MeshShape::Capsule:
        // The height counts the round ends. Height 2 with radius 0.5 leaves a straight part of 1;
        // a height below twice the radius leaves 0, and the capsule becomes a sphere.
        return roundMesh(r, std::max(0.f, p.height - 2 * r), 32, 8);
    case MeshShape::Cylinder:
        return cylinderMesh(r, std::max(p.height, 0.f), 32);
    case MeshShape::Plane:
        // Lies flat facing +y, taking its depth from size.z; size.y plays no part.
        return flatMesh({1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {p.size.x, p.size.z});
    case MeshShape::Quad:
        // Faces -z, toward a camera that looks along +z, so the texture reads the right way round
        // in the default placement.
        return flatMesh({1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {p.size.x, p.size.y});
    }
    // Reached when the shape holds a value outside the enumerators; keyOf() falls back to the box
    // in the same way.
    return boxMesh(p.size);
}

// One uploaded primitive. count is the number of indices, not of vertices, as glDrawElements wants
// it.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

using MeshKey = std::tuple<int, float, float, float, float, float>;

// The first number tells the shapes apart and the rest are the settings buildMesh() reads, with
// zeros for the others. Two spheres of radius 1 that differ in size or height thus share one mesh,
// while a capsule of radius 1 gets its own.
MeshKey keyOf(const PrimitiveMesh& p) {
    // Only what shapes the mesh, so equal meshes share one buffer.
    switch (p.shape) {
    case MeshShape::Box:
        return {0, p.size.x, p.size.y, p.size.z, 0, 0};
    case MeshShape::Sphere:
        return {2, 0, 0, 0, p.radius, 0};
    case MeshShape::Capsule:
        return {1, 0, 0, 0, p.radius, p.height};
    case MeshShape::Cylinder:
        return {3, 0, 0, 0, p.radius, p.height};
    case MeshShape::Plane:
        return {4, p.size.x, 0, p.size.z, 0, 0};
    case MeshShape::Quad:
        return {5, p.size.x, p.size.y, 0, 0, 0};
    }
    return {0, p.size.x, p.size.y, p.size.z, 0, 0};
}

// The weak pointer tells whether the texture this was uploaded from still exists, without keeping
// it alive. The cache is keyed by address, and an address alone may be used again.
struct GpuTexture {
    std::weak_ptr<const Texture> source;
    GLuint id = 0;
};

// The vertex layout init() describes to GL: position in pixels, texture coordinate, tint. The
// colour is repeated per vertex so that quads of different colours can share one draw call.
struct UiVertex {
    Vec2 pos;
    Vec2 uv;
    Vec4 color;
};

// A rendered string on the GPU, its size in pixels and the number of the frame that last asked for
// it, by which dropUnusedTexts() decides what to free.
struct TextImage {
    GLuint id = 0;
    int width = 0, height = 0;
    int64_t lastUsed = 0;
};

Vec4 toVec(Color c) { return {c.r, c.g, c.b, c.a}; }

} // namespace

// Holds the GL side of the backend: programs, buffers, caches and the state of the current frame.
// Creating, using and destroying it all need the GL context current. Deleting it is how
// releaseGpu() frees everything at once.
struct GlRenderBackend::Impl {
    std::string fontFile;
    int width = 1280, height = 720;
    FrameInfo frame;
    // Set by clear() and reset at the end of drawOverlay(), which thereby knows whether the world
    // began a frame since the last overlay.
    bool frameCleared = false;
    // Counts drawOverlay() calls, not time. The ages of cached texts and fonts are differences of
    // this number.
    int64_t frameNo = 0;

    GLuint meshProgram = 0, skyProgram = 0, particleProgram = 0, uiProgram = 0;
    // A vertex array without attributes. The core profile draws nothing unless one is bound, even
    // when the shader makes its positions from gl_VertexID as the sky's does.
    GLuint emptyVao = 0;
    GLuint particleVao = 0, particleVbo = 0;
    GLuint uiVao = 0, uiVbo = 0;
    // One white texel, used wherever there is no texture. The shaders can then multiply by a
    // texture without a special case.
    GLuint white = 0;
    // Filled on demand by mesh() and kept until Impl goes. The references mesh() hands out stay
    // valid, as a std::map does not move its entries when it grows.
    std::map<MeshKey, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    // Owning pointers, which keep sprites alive between frames and so keep their uploads from
    // being dropped. A path that failed to load is stored as null and not looked up again.
    std::unordered_map<std::string, std::shared_ptr<Texture>> spriteTextures;
    Resources* resources = nullptr;

    bool ttfReady = false;
    bool fontMissingTraced = false;
    bool displayMissingTraced = false;
    static constexpr const char* kDisplayFont = "Fonts/BebasNeue-Bold.otf";
    struct OpenFont {
        TTF_Font* font = nullptr;
        int64_t lastUsed = 0;
    };
    // One open font per face and pixel size. A null font is a remembered failure.
    std::map<std::pair<TextFont, int>, OpenFont> fonts;
    std::unordered_map<std::string, TextImage> texts;

    std::vector<UiVertex> uiBatch;
    // The texture shared by the quads waiting in uiBatch; a quad with another one forces a flush
    // first.
    GLuint uiBatchTexture = 0;
    // Points at the owning backend's stats_. The constructor sets it, because the drawing code
    // increments through it without a test.
    Stats* stats = nullptr;

    struct Uniforms {
        // Locations in meshProgram, looked up once. The order must match the list in init(), which
        // fills the struct by position: swapping two names in one place would silently send values
        // to the wrong uniform.
        GLint model, viewProj, normalMat, uvTransform, tex, color, lit, blend, ambient, lightCount, lightDir,
            lightColor, cameraPos, fog, fogColor, fogRange, skinned, joints, outline, haze, hazeRange, flash,
            ink, bandSharp;
    } mu{};
    struct GpuModel {
        std::weak_ptr<const Model> source;
        GLuint vao = 0, vbo = 0, ibo = 0;
    };
    std::unordered_map<const Model*, GpuModel> models;
    // Scratch space for drawEffects(), a member so that its memory is reused from frame to frame.
    std::vector<float> effectVerts;

    // Creates everything that does not depend on content. Meshes, models, textures and texts are
    // uploaded later, when first drawn.
    void init() {
        meshProgram = program(kMeshVs, kMeshFs);
        skyProgram = program(kSkyVs, kSkyFs);
        particleProgram = program(kParticleVs, kParticleFs);
        uiProgram = program(kUiVs, kUiFs);
        auto u = [&](const char* n) { return glGetUniformLocation(meshProgram, n); };
        mu = {u("uModel"),     u("uViewProj"),   u("uNormalMat"), u("uUvTransform"), u("uTex"),
              u("uColor"),     u("uLit"),        u("uBlend"),     u("uAmbient"),     u("uLightCount"),
              u("uLightDir"),  u("uLightColor"), u("uCameraPos"), u("uFog"),         u("uFogColor"),
              u("uFogRange"),  u("uSkinned"),    u("uJoints"),    u("uOutline"),     u("uHaze"),
              u("uHazeRange"), u("uFlash"),      u("uInk"),       u("uBandSharp")};
        glGenVertexArrays(1, &emptyVao);

        glGenVertexArrays(1, &particleVao);
        glGenBuffers(1, &particleVbo);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        // Nine floats per vertex: position 3, corner 2, colour 4. Attribute offsets below are 0, 3
        // and 5 floats; drawParticles() and drawEffects() write this very order.
        const GLsizei ps = sizeof(float) * 9;
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(sizeof(float) * 3));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(sizeof(float) * 5));

        glGenVertexArrays(1, &uiVao);
        glGenBuffers(1, &uiVbo);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        const GLsizei us = sizeof(UiVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, us,
                              reinterpret_cast<void*>(offsetof(UiVertex, color)));
        // Unbound so that later buffer and attribute calls cannot alter the UI's vertex array by
        // accident.
        glBindVertexArray(0);

        const uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // The default minifying filter expects smaller levels, and this texture has just one.
        // Without a plain filter GL would treat it as incomplete and sample black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        if (TTF_Init() == 0)
            ttfReady = true; // counted: each backend quits its own
        else
            traceWarning("text drawing is off: {}", TTF_GetError());
    }

    // Runs with the context still current. Names that are 0 are ignored by the glDelete calls, so
    // parts that were never made need no test.
    ~Impl() {
        dropMsaa();
        for (auto& [k, m] : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        for (auto& [k, m] : models) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        for (auto& [k, t] : textures)
            glDeleteTextures(1, &t.id);
        for (auto& [k, t] : texts)
            glDeleteTextures(1, &t.id);
        glDeleteTextures(1, &white);
        GLuint vaos[] = {emptyVao, particleVao, uiVao};
        glDeleteVertexArrays(3, vaos);
        GLuint bufs[] = {particleVbo, uiVbo};
        glDeleteBuffers(2, bufs);
        for (GLuint p : {meshProgram, skyProgram, particleProgram, uiProgram})
            glDeleteProgram(p);
        // Fonts must be closed before TTF_Quit() shuts the library down.
        for (auto& [s, f] : fonts)
            if (f.font) TTF_CloseFont(f.font);
        if (ttfReady) TTF_Quit();
    }

    // Looks the shape up by its key and uploads it on a miss, so many objects of one shape cost a
    // single build. Leaves no vertex array bound after an upload; callers bind the returned one
    // themselves.
    const GpuMesh& mesh(const PrimitiveMesh& p) {
        MeshKey key = keyOf(p);
        auto it = meshes.find(key);
        if (it != meshes.end()) return it->second;
        MeshData d = buildMesh(p);
        GpuMesh g;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.v.size() * sizeof(MeshVertex)), d.v.data(),
                     GL_STATIC_DRAW);
        // The index buffer's binding is stored in the vertex array, so it has to be bound while
        // g.vao is, and the vertex array is released below before anything else is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.i.size() * sizeof(uint32_t)),
                     d.i.data(), GL_STATIC_DRAW);
        const GLsizei s = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s,
                              reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(d.i.size());
        return meshes.emplace(key, g).first->second;
    }

    // Returns the upload for a model, making it on first use. An entry counts as valid when its
    // weak pointer still leads to this very object; a stale one is deleted before the new buffers
    // are made. The pointer stays good until the entry is erased, since growing an unordered_map
    // does not move its elements.
    const GpuModel* gpuModel(const Model& m) {
        auto it = models.find(&m);
        // The same address may be a new model once the old one is gone.
        if (it != models.end() && !it->second.source.expired() && it->second.source.lock().get() == &m)
            return &it->second;
        if (it != models.end()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            models.erase(it);
        }
        GpuModel g;
        // This relies on the model being owned by a shared_ptr. Otherwise the weak pointer is
        // empty, counts as expired, and the model is uploaded again on every call.
        g.source = m.weak_from_this();
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(ModelVertex)),
                     m.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                     m.indices.data(), GL_STATIC_DRAW);
        struct Attribute {
            GLint size;
            GLenum type;
            size_t offset;
        };
        // The place in this table is the shader location, so the order must follow the inputs of
        // kMeshVs. Joint numbers are bytes passed unnormalised: a byte of 5 arrives as 5.0, which
        // the shader turns back into an index.
        const Attribute attributes[] = {{3, GL_FLOAT, offsetof(ModelVertex, position)},
                                        {3, GL_FLOAT, offsetof(ModelVertex, normal)},
                                        {2, GL_FLOAT, offsetof(ModelVertex, uv)},
                                        {4, GL_UNSIGNED_BYTE, offsetof(ModelVertex, joints)},
                                        {4, GL_FLOAT, offsetof(ModelVertex, weights)},
                                        {1, GL_FLOAT, offsetof(ModelVertex, outline)}};
        for (GLuint i = 0; i < std::size(attributes); ++i) {
            const Attribute& a = attributes[i];
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, a.size, a.type, GL_FALSE, sizeof(ModelVertex),
                                  reinterpret_cast<void*>(a.offset));
        }
        glBindVertexArray(0);
        return &(models[&m] = g);
    }

    // The smaller levels, each the average of 2x2 texels of the one above. Made here rather than
    // with glGenerateMipmap, which a software driver compiles a shader for at start-up.
    static void uploadMips(std::vector<uint8_t> level, int w, int h) {
        // Goes on until both sides are 1, since the mipmap filter needs the full chain: 8x2 gives
        // 4x1, 2x1 and 1x1.
        for (GLint n = 1; w > 1 || h > 1; ++n) {
            // Takes the size of the level above, so it has to run before w and h are halved.
            level = halfSizeTexels(level, w, h);
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        }
    }

    // Returns the GL texture for an image, uploading it on first use. Null and unusable images
    // give the white texel, so the caller can bind the result in any case. It may leave a
    // different texture bound, which is why callers bind after calling.
    GLuint texture(const std::shared_ptr<Texture>& t) {
        if (!t) return white;
        auto it = textures.find(t.get());
        // The same address may be a new texture once the old one is gone.
        if (it != textures.end() && !it->second.source.expired() && it->second.source.lock() == t)
            return it->second.id;
        if (it != textures.end()) {
            glDeleteTextures(1, &it->second.id);
            textures.erase(it);
        }
        const auto& px = t->pixels();
        int w = t->width(), h = t->height();
        // An empty image, or one with fewer bytes than its size calls for at 4 per texel, is never
        // read. Nothing is cached for it, so it is checked again next time.
        if (w <= 0 || h <= 0 || px.size() < static_cast<size_t>(w) * h * 4) return white;
        // GL's first row is the bottom one: v = 0 at the image's bottom edge.
        std::vector<uint8_t> flipped(px.size());
        // Bytes per row. For an image 3 rows high, row 0 of the copy comes from row 2, row 1
        // stays, and row 2 comes from row 0.
        const size_t row = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            std::copy_n(&px[(h - 1 - y) * row], row, &flipped[y * row]);
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        const TextureDesc& d = t->desc();
        GLint wrap = d.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // Nearest filtering gets no smaller levels, so its minifying filter must be one that does
        // not ask for them.
        if (d.filter == TextureFilter::Nearest) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        } else {
            // Level 0 has been uploaded by now, so the buffer can be handed over as the start of
            // the chain.
            uploadMips(std::move(flipped), w, h);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        // Stored as a weak pointer: the cache does not keep the image alive, and dropUnusedTexts()
        // frees the upload once its owners are gone.
        textures[t.get()] = {t, id};
        return id;
    }

    // ---- the 3D frame ----

    // Multisampled edges: the scene is drawn into a multisampled buffer and resolved into the
    // window before the UI. Off on a software renderer, where every sample costs CPU time, unless
    // FISTLINE_MSAA=N asks (0 turns it off anywhere).
    int msaa = -1; // -1: not decided yet
    GLuint msaaFbo = 0, msaaColour = 0, msaaDepth = 0;
    // The size the buffers were made for; bindSceneTarget() compares it with the drawable to
    // notice a resize.
    int msaaW = 0, msaaH = 0;
    // True from binding the multisampled buffer until resolve() has copied it, so that the copy
    // happens once per frame whichever call comes first.
    bool resolvePending = false;

    // Decides the sample count on the first call and keeps the answer. It asks GL for the renderer
    // and its limit, so it needs a current context.
    int samples() {
        if (msaa >= 0) return msaa;
        const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        bool software = r && (std::strstr(r, "llvmpipe") || std::strstr(r, "softpipe"));
        msaa = software ? 0 : 4;
#ifdef __EMSCRIPTEN__
        msaa = 0; // WebGL blits from a multisampled buffer only into one of its very format
#endif
        // The setting overrides the defaults above. Text that is no number reads as 0. Asking for
        // 16 gives 8 here, and 4 after the next step on a driver whose limit is 4.
        if (const char* e = std::getenv("FISTLINE_MSAA")) msaa = std::clamp(std::atoi(e), 0, 8);
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        msaa = std::min(msaa, static_cast<int>(most));
        // A single sample smooths nothing, so the scene goes straight to the window instead of
        // through an extra buffer.
        if (msaa == 1) msaa = 0;
        return msaa;
    }

    // Frees the buffers and forgets their size, so the next bindSceneTarget() builds new ones. It
    // can be called when none exist, as the destructor does.
    void dropMsaa() {
        if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
        GLuint rbs[] = {msaaColour, msaaDepth};
        glDeleteRenderbuffers(2, rbs);
        msaaFbo = msaaColour = msaaDepth = 0;
        msaaW = msaaH = 0;
    }

    // Binds the buffer the scene goes into: the multisampled one when there is one.
    void bindSceneTarget() {
        if (samples() == 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        // Built on first use and again after a resize, since resolve() copies the whole area one
        // to one and needs both sides equal in size.
        if (!msaaFbo || msaaW != width || msaaH != height) {
            dropMsaa();
            glGenFramebuffers(1, &msaaFbo);
            glGenRenderbuffers(1, &msaaColour);
            glGenRenderbuffers(1, &msaaDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaColour);
            // Colour and depth need the same size and the same sample count, or the framebuffer is
            // incomplete.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, GL_RGBA8, width, height);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, GL_DEPTH_COMPONENT24, width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColour);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
            msaaW = width;
            msaaH = height;
            // On failure msaa becomes 0 for good: samples() returns it from then on, and later
            // frames draw directly into the window without trying again.
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                traceWarning("no multisampled drawing: the buffer is incomplete");
                dropMsaa();
                msaa = 0;
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                return;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
        resolvePending = true;
    }

    // The scene into the window, before anything is drawn over it.
    void resolve() {
        // drawUi(), drawOverlay() and endFrame() all call this; the first copies and the others
        // fall through, so UI already drawn is not overwritten by the scene.
        if (!resolvePending) return;
        resolvePending = false;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Copies colour alone and averages the samples on the way. The scene's depth stays behind,
        // which is fine for the UI, as it draws without a depth test.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void clear() {
        bindSceneTarget();
        glViewport(0, 0, width, height);
        // glClear obeys the depth mask and the scissor. beginUi() leaves depth writes off, so
        // without this the depth of the previous frame would survive.
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        // Black when no camera exists, which is all such a frame shows beneath the UI, as draw()
        // then returns early.
        Color bg = frame.hasCamera ? frame.backgroundColor : Color::rgba(0, 0, 0);
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        frameCleared = true;
    }

    // Paints the screen right after the clear. With the depth test off nothing is written to
    // depth, so every mesh drawn afterwards covers the sky.
    void drawSky() {
        const Material* sky = frame.sky;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(skyProgram);
        const MaterialTexture* slot = sky->findTexture(Material::kMainTex);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture(slot ? slot->texture : nullptr));
        glUniform1i(glGetUniformLocation(skyProgram, "uTex"), 0);
        glUniform4f(glGetUniformLocation(skyProgram, "uColor"), sky->color.r, sky->color.g, sky->color.b, 1);
        Vec2 sc = slot ? slot->scale : Vec2(1), off = slot ? slot->offset : Vec2(0);
        glUniform4f(glGetUniformLocation(skyProgram, "uUvTransform"), sc.x, sc.y, off.x, off.y);
        // No buffers are read: the vertex shader makes the three corners from the vertex number.
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // The colour the far scenery fades into: the fog's, else the sky's just above the horizon.
    Color hazeColour() const {
        if (frame.fog) return frame.fogColor;
        if (frame.clearToSky && frame.sky) {
            Color c = frame.sky->color;
            if (auto t = frame.sky->mainTexture(); t && t->width() > 0 && t->height() > 0) {
                // A single texel of the middle column stands for the whole band, tinted as the sky
                // shader tints it. At a height of 100 that is row 60.
                Color p = t->pixel(t->width() / 2, t->height() * 3 / 5);
                c = {c.r * p.r, c.g * p.g, c.b * p.b, 1};
            }
            return c;
        }
        return frame.backgroundColor;
    }

    // Sends what stays the same for all meshes of the frame and resets the per-item values. Must
    // run before setModel() and setMaterial(), which set uniforms of the program made current
    // here.
    void meshUniformsForFrame(const Mat4& viewProj) {
        glUseProgram(meshProgram);
        glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform1i(mu.tex, 0);
        auto lin = [](float v) { return v * v; }; // as the shader's sRGB curve
        glUniform3f(mu.ambient, lin(frame.ambient.r), lin(frame.ambient.g), lin(frame.ambient.b));
        // The shader's arrays hold four lights; those after the fourth in the list are left out.
        int n = static_cast<int>(std::min<size_t>(frame.lights.size(), 4));
        Vec3 dirs[4], cols[4];
        for (int i = 0; i < n; ++i) {
            const LightDraw& l = frame.lights[i];
            float len = glm::length(l.direction);
            // A direction too short to normalise becomes straight down, instead of a division by
            // zero spreading NaN over the picture.
            dirs[i] = len > 1e-6f ? l.direction / len : Vec3(0, -1, 0);
            // The intensity is applied before squaring, so it counts twice over in linear light:
            // intensity 2 on white gives 4, and 0.5 gives 0.25.
            Vec3 c = Vec3(l.color.r, l.color.g, l.color.b) * l.intensity;
            cols[i] = c * c;
        }
        glUniform1i(mu.lightCount, n);
        if (n > 0) {
            glUniform3fv(mu.lightDir, n, glm::value_ptr(dirs[0]));
            glUniform3fv(mu.lightColor, n, glm::value_ptr(cols[0]));
        }
        glUniform3fv(mu.cameraPos, 1, glm::value_ptr(frame.cameraPosition));
        glUniform1i(mu.fog, frame.fog ? 1 : 0);
        glUniform3f(mu.fogColor, lin(frame.fogColor.r), lin(frame.fogColor.g), lin(frame.fogColor.b));
        glUniform2f(mu.fogRange, frame.fogStart, frame.fogEnd);
        Color haze = hazeColour();
        glUniform3f(mu.haze, lin(haze.r), lin(haze.g), lin(haze.b));
        // Haze starts 12 units from the camera and is full at 48, where the shader mixes in 60
        // percent. At distance 30 it is halfway, so 30 percent.
        glUniform2f(mu.hazeRange, 12.f, 48.f);
        glUniform3f(mu.ink, 0.05f, 0.04f, 0.06f);
        // Uniforms keep their values between draws and frames, so outline, flash and skinning are
        // put back to neutral here.
        glUniform1f(mu.outline, 0);
        glUniform1f(mu.flash, 0);
        glUniform1i(mu.skinned, 0);
    }

    // Sets the texture, tint and shading of the next draw. A null material falls back to a default
    // one, made once on first use, so callers may pass on whatever entry() found.
    void setMaterial(const Material* m, bool blend) {
        static const Material kPlain = [] {
            Material p;
            p.name = "plain";
            return p;
        }();
        if (!m) m = &kPlain;
        const MaterialTexture* slot = m->findTexture(Material::kMainTex);
        Vec2 sc = slot ? slot->scale : Vec2(1), off = slot ? slot->offset : Vec2(0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture(slot ? slot->texture : nullptr));
        glUniform4f(mu.uvTransform, sc.x, sc.y, off.x, off.y);
        glUniform4f(mu.color, m->color.r, m->color.g, m->color.b, m->color.a);
        // Everything but Unlit is lit, transparent materials included.
        glUniform1i(mu.lit, m->shading == MaterialShading::Unlit ? 0 : 1);
        // When 0 the shader writes alpha 1 whatever the tint's alpha is. Turning GL blending on is
        // a separate step, left to the caller.
        glUniform1i(mu.blend, blend ? 1 : 0);
    }

    // Draws a primitive item with one material. The item must have a mesh, and setModel() must
    // have been called for it; drawing several materials is a matter of calling this again.
    void drawWith(const DrawItem& item, const Material* m, bool blend) {
        setMaterial(m, blend);
        const GpuMesh& g = mesh(*item.mesh);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        ++stats->meshDraws;
    }

    // A model's primitives, each with its entry of the item's materials (none: the model's own).
    void drawModel(const DrawItem& item, const DrawList& list, bool outline) {
        const Model& m = *item.model;
        const GpuModel* g = gpuModel(m);
        // Skinned only if the item's whole joint range lies inside the list. Joints 30 to 49 of a
        // list of 40 would reach past its end, so that model is drawn in its unposed shape
        // instead.
        bool skinned = item.jointCount > 0 && item.firstJoint + item.jointCount <= list.joints.size();
        glUniform1i(mu.skinned, skinned ? 1 : 0);
        if (skinned)
            glUniformMatrix4fv(mu.joints,
                               static_cast<GLsizei>(std::min<size_t>(item.jointCount, Model::kMaxJoints)),
                               GL_FALSE, glm::value_ptr(list.joints[item.firstJoint]));
        glBindVertexArray(g->vao);
        for (const Model::Primitive& p : m.primitives) {
            // The item's entry wins, then the model's own material; if both are absent,
            // setMaterial() uses the plain one.
            const Material* mat = entry(item, p.material);
            if (!mat && p.material < m.materials.size()) mat = m.materials[p.material].get();
            // The outline pass writes ink and returns before looking at texture or tint, so no
            // material is needed.
            if (!outline) setMaterial(mat, transparent(mat));
            // With an index buffer bound, the last argument is a byte offset: a primitive starting
            // at index 300 begins at byte 1200.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(p.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<size_t>(p.firstIndex) * sizeof(uint32_t)));
            ++stats->meshDraws;
        }
        // Primitive meshes share this program and have no joint data, so skinning must be off
        // again before the next one.
        glUniform1i(mu.skinned, 0);
    }

    void setModel(const DrawItem& item) {
        glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(item.world));
        // Normals need the inverse transpose to stay at right angles to a surface under uneven
        // scale. Scaling x by 2 turns the normal (1, 1, 0) into (0.5, 1, 0), which the shader then
        // normalises.
        glm::mat3 nm = glm::inverseTranspose(glm::mat3(item.world));
        glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
    }

    // Null when the item has no material list, when the index lies past its end, or when that slot
    // is empty. Callers treat the three alike.
    static const Material* entry(const DrawItem& item, size_t i) {
        if (!item.materials || i >= item.materials->size()) return nullptr;
        return (*item.materials)[i].get();
    }

    static bool transparent(const Material* m) { return m && m->shading == MaterialShading::Transparent; }

    // Works in three passes: solid items in list order, then outlines, then see-through primitives
    // sorted by depth. The later passes test against the depth left by the first, so their order
    // matters.
    void drawMeshes(const DrawList& list, const Mat4& viewProj) {
        meshUniformsForFrame(viewProj);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        // Faces are drawn from both sides, as planes and quads can be seen from behind; the
        // fragment shader turns the normal toward the eye.
        glDisable(GL_CULL_FACE);

        // Points into list.items, which stays unchanged for the length of this call.
        std::vector<std::pair<float, const DrawItem*>> later;
        bool outlines = false;
        for (const DrawItem& item : list.items) {
            if (item.model) {
                setModel(item);
                glUniform1f(mu.flash, item.flash);
                // Outlined models get hard toon bands, everything else softer ones.
                glUniform1f(mu.bandSharp, item.outline ? 1.f : 0.4f);
                drawModel(item, list, false);
                glUniform1f(mu.flash, 0);
                outlines = outlines || item.outline;
                continue;
            }
            if (!item.mesh) continue;
            const Material* first = entry(item, 0);
            // The first material alone decides whether a primitive waits for the see-through pass.
            if (transparent(first)) {
                // Column 3 is the item's position. Its view-space z is the depth used for sorting,
                // larger meaning farther, and it stands for the whole mesh.
                Vec4 v = frame.view * item.world[3];
                later.push_back({v.z, &item});
                continue;
            }
            setModel(item);
            glUniform1f(mu.flash, item.flash);
            glUniform1f(mu.bandSharp, 0.4f);
            drawWith(item, first, false);
            // Further entries go over the whole mesh.
            size_t n = item.materials ? item.materials->size() : 0;
            if (n > 1) {
                // The same triangles come out at exactly the same depth as in the first draw, so
                // GL_LESS would reject every further layer.
                glDepthFunc(GL_LEQUAL);
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                for (size_t i = 1; i < n; ++i)
                    drawWith(item, entry(item, i), true);
                glDisable(GL_BLEND);
                glDepthFunc(GL_LESS);
            }
            glUniform1f(mu.flash, 0);
        }
        // Ink outlines: the units' back faces, pushed out a little, in ink.
        if (outlines) {
            glEnable(GL_CULL_FACE);
            // The far side only. The world is left-handed, so faces toward the camera wind clockwise
            // on screen: GL's back faces.
            glCullFace(GL_BACK);
            // The shader multiplies this by the vertex's own outline width and by the distance to
            // the camera, at least 1. At 10 units a width of 1 pushes out by 0.018, so the line
            // looks about equally thick near and far.
            glUniform1f(mu.outline, 0.0018f);
            for (const DrawItem& item : list.items)
                if (item.model && item.outline) {
                    setModel(item);
                    drawModel(item, list, true);
                }
            // Put back because the see-through pass uses the same program and would otherwise be
            // painted in ink.
            glUniform1f(mu.outline, 0);
            glDisable(GL_CULL_FACE);
        }
        // See-through meshes after the solid ones, the farthest first, leaving depth as it is.
        std::stable_sort(later.begin(), later.end(), [](auto& a, auto& b) { return a.first > b.first; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // With depth writes off, see-through meshes do not hide one another; solid ones still hide
        // them through the depth test.
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        glUniform1f(mu.bandSharp, 0.4f);
        for (auto& [z, item] : later) {
            setModel(*item);
            // An item without materials, or with an empty list, still gets one pass with the plain
            // material.
            size_t n = item->materials ? item->materials->size() : 1;
            for (size_t i = 0; i < std::max<size_t>(n, 1); ++i)
                drawWith(*item, entry(*item, i), true);
        }
        // Restores the depth state that the camera-facing sprites and the next clear count on.
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }

    // Hit flashes and sparks glow (added light); dust covers.
    // Camera-facing sprites (particles, blow effects): tested against depth, not written to it, blended.
    void beginCameraFacing(const Mat4& viewProj) {
        glUseProgram(particleProgram);
        glUniformMatrix4fv(glGetUniformLocation(particleProgram, "uViewProj"), 1, GL_FALSE,
                           glm::value_ptr(viewProj));
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        // The blend function is left to the caller, as glow and cover differ. Whoever calls this
        // also turns depth writes on again afterwards.
        glEnable(GL_BLEND);
    }

    void drawEffects(const DrawList& list, const Mat4& viewProj) {
        if (list.effects.empty()) return;
        // glm stores columns first, so view[0..2][0] is the first row of the view matrix. As the
        // view holds no scale, its rows are the camera's right, up and forward axes in world
        // space.
        Vec3 right(frame.view[0][0], frame.view[1][0], frame.view[2][0]);
        Vec3 up(frame.view[0][1], frame.view[1][1], frame.view[2][1]);
        Vec3 toCam(frame.view[0][2], frame.view[1][2], frame.view[2][2]);
        beginCameraFacing(viewProj);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        const Vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        // Two passes over the list: first puffs with ordinary blending, then all other kinds with
        // added light, so the glow lies over the dust.
        for (bool glow : {false, true}) {
            effectVerts.clear();
            for (const EffectSprite& e : list.effects) {
                // Skips what belongs to the other pass. A spark gives true on the left, which
                // differs from glow in the first pass and matches it in the second.
                if ((e.kind != EffectSprite::Kind::Puff) != glow) continue;
                Vec3 a = right * (e.size * 0.5f), b = up * (e.size * 0.5f);
                if (e.kind == EffectSprite::Kind::Spark) {
                    // A streak along its way, as wide as its size.
                    Vec3 along = e.direction - toCam * glm::dot(e.direction, toCam);
                    float len = glm::length(along);
                    // The streak is its flat length plus one size. With length 2 and size 0.5 the
                    // factor is 0.5 + 0.125 = 0.625, so half the streak is 1.25 and the whole 2.5.
                    // A spark flying almost straight at the camera has no usable direction and
                    // lies along the right axis.
                    a = len > 1e-5f ? along * (0.5f + e.size / (2 * len)) : right * e.size;
                    Vec3 side = len > 1e-5f ? glm::normalize(glm::cross(along, toCam)) : up;
                    b = side * (e.size * 0.5f);
                }
                for (Vec2 c : corners) {
                    Vec3 p = e.position + a * c.x + b * c.y;
                    effectVerts.insert(effectVerts.end(),
                                       {p.x, p.y, p.z, c.x, c.y, e.color.r, e.color.g, e.color.b, e.color.a});
                }
            }
            // An empty pass is skipped, for instance when the frame has sparks but no dust.
            if (effectVerts.empty()) continue;
            if (glow)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectVerts.size() * sizeof(float)),
                         effectVerts.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(effectVerts.size() / 9));
        }
        // Back to ordinary blending and depth writes, so the added light does not carry over into
        // later drawing.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_TRUE);
    }

    // Builds all particles into one buffer and draws them with a single call, in list order
    // without sorting. Must follow the meshes, whose depth hides particles behind them.
    void drawParticles(const DrawList& list, const Mat4& viewProj) {
        if (list.particles.empty()) return;
        // Camera-facing squares: the view's right and up axes in world space.
        Vec3 right(frame.view[0][0], frame.view[1][0], frame.view[2][0]);
        Vec3 up(frame.view[0][1], frame.view[1][1], frame.view[2][1]);
        std::vector<float> v;
        // Six vertices of nine floats, 54 floats per particle.
        v.reserve(list.particles.size() * 6 * 9);
        const Vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const ParticleDraw& p : list.particles) {
            float h = p.size * 0.5f;
            for (Vec2 c : corners) {
                Vec3 pos = p.position + right * (c.x * h) + up * (c.y * h);
                v.insert(v.end(),
                         {pos.x, pos.y, pos.z, c.x, c.y, p.color.r, p.color.g, p.color.b, p.color.a});
            }
        }
        beginCameraFacing(viewProj);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(list.particles.size() * 6));
        glDepthMask(GL_TRUE);
        stats->particles += list.particles.size();
    }

    // ---- UI ----

    void beginUi() {
        // Sets the state for a run of quads. The UI's vertex array and buffer must stay bound
        // until the last flushUi(), which uploads to whatever array buffer is bound.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Alpha is blended apart from colour so that the window stays opaque. Drawing at 0.5 over
        // alpha 1 gives 0.5 + 0.5 = 1; with GL_SRC_ALPHA for alpha too it would drop to 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(uiProgram);
        glUniform2f(glGetUniformLocation(uiProgram, "uScreen"), static_cast<float>(width),
                    static_cast<float>(height));
        glUniform1i(glGetUniformLocation(uiProgram, "uTex"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        uiBatch.clear();
        uiBatchTexture = white;
    }

    // Sends the waiting quads as one draw call. It binds the batch's texture itself, because
    // creating a text image or a sprite in the meantime may have bound another.
    void flushUi() {
        if (uiBatch.empty()) return;
        glBindTexture(GL_TEXTURE_2D, uiBatchTexture);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiBatch.size() * sizeof(UiVertex)),
                     uiBatch.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiBatch.size()));
        uiBatch.clear();
    }

    // uv0 at the rectangle's bottom-left corner, uv1 at its top-right.
    void quad(const Rect& r, Color c, GLuint tex, Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1}) {
        // Invisible and empty rectangles are dropped here, which nineSlice() relies on for its
        // collapsed parts.
        if (c.a <= 0 || r.size.x <= 0 || r.size.y <= 0) return;
        // Quads are never reordered to save draw calls, since a later one has to lie over an
        // earlier one.
        if (tex != uiBatchTexture) {
            flushUi();
            uiBatchTexture = tex;
        }
        Vec4 col = toVec(c);
        Vec2 a = r.min, b = r.max();
        UiVertex v[6] = {{a, uv0, col}, {{b.x, a.y}, {uv1.x, uv0.y}, col}, {b, uv1, col}, {a, uv0, col},
                         {b, uv1, col}, {{a.x, b.y}, {uv0.x, uv1.y}, col}};
        uiBatch.insert(uiBatch.end(), std::begin(v), std::end(v));
        ++stats->uiQuads;
    }

    // Opens a face at a pixel size, or returns the cached one and marks it as used in this frame.
    // Null means no text can be drawn with it.
    TTF_Font* font(TextFont face, int px) {
        if (!ttfReady) return nullptr;
        auto it = fonts.find({face, px});
        if (it != fonts.end()) {
            it->second.lastUsed = frameNo;
            return it->second.font;
        }
        TTF_Font* f = nullptr;
        // The display face ships with the content; without it titles fall back to the text face.
        if (face == TextFont::Display && resources) {
            std::string file = (resources->contentRoot() / kDisplayFont).string();
            f = TTF_OpenFont(file.c_str(), px);
            if (!f && !displayMissingTraced) {
                displayMissingTraced = true;
                traceWarning("no display font at \"{}\": {}", file, TTF_GetError());
            }
        }
        // Serves the text face, and the display face when its own file did not open.
        if (!f) f = TTF_OpenFont(fontFile.c_str(), px);
        if (!f && !fontMissingTraced) {
            fontMissingTraced = true;
            traceWarning("no font for texts at \"{}\": {}", fontFile, TTF_GetError());
        }
        // A failure is stored too, so a missing file is not opened again for each text of each
        // frame.
        fonts[{face, px}] = {f, frameNo};
        return f;
    }

    // White text on a transparent image, tinted when drawn.
    const TextImage* textImage(const std::string& s, TextFont face, int px, int wrap, int align) {
        // Everything that changes the pixels is in the key; the colour is not, since it is applied
        // as a tint. The text comes last, so a "|" inside it cannot be mistaken for a separator
        // between the numbers.
        std::string key = fmt::format("{}|{}|{}|{}|{}", static_cast<int>(face), px, wrap, align, s);
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.lastUsed = frameNo;
            return &it->second;
        }
        TTF_Font* f = font(face, px);
        if (!f) return nullptr;
        // The alignment is a property of the font, which texts of different alignment share, so it
        // is set before each rendering.
        TTF_SetFontWrappedAlign(f, align);
        SDL_Surface* raw = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), SDL_Color{255, 255, 255, 255},
                                                          static_cast<Uint32>(std::max(wrap, 0)));
        if (!raw) return nullptr;
        // Gives the bytes the order R, G, B, A that the upload below names, whatever format the
        // library rendered in.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        if (!rgba) return nullptr;
        TextImage t;
        t.width = rgba->w;
        t.height = rgba->h;
        t.lastUsed = frameNo;
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // A surface row may be padded: 101 pixels with a pitch of 416 bytes is a row of 104
        // pixels. GL is told the stored length so that it skips the padding.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba->pixels);
        // Reset because it applies to all later uploads, and texture() passes tightly packed rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        SDL_FreeSurface(rgba);
        return &texts.emplace(key, t).first->second;
    }

    // Splits the alignment into a column and a row, gets the image of the wrapped text, and places
    // it in the rectangle as one quad. The image keeps its own size, so long text can reach beyond
    // the rectangle's height.
    void text(const std::string& s, const Rect& r, float px, TextAlignment a, TextFont face, Color c) {
        if (s.empty() || c.a <= 0) return;
        // Rounded to a whole size and held between 1 and 512, which limits both the number of
        // cached fonts and the size of an image.
        int size = std::clamp(static_cast<int>(std::lround(px)), 1, 512);
        int col = 0; // 0 left, 1 centre, 2 right
        int row = 0; // 0 top, 1 middle, 2 bottom
        switch (a) {
        case TextAlignment::TopLeft:
            break;
        case TextAlignment::Top:
            col = 1;
            break;
        case TextAlignment::TopRight:
            col = 2;
            break;
        case TextAlignment::Left:
            row = 1;
            break;
        case TextAlignment::Center:
            col = 1, row = 1;
            break;
        case TextAlignment::Right:
            col = 2, row = 1;
            break;
        case TextAlignment::BottomLeft:
            row = 2;
            break;
        case TextAlignment::Bottom:
            col = 1, row = 2;
            break;
        case TextAlignment::BottomRight:
            col = 2, row = 2;
            break;
        }
        // At least 1, because a wrap width of 0 means no wrapping to the library.
        int wrap = std::max(1, static_cast<int>(r.size.x));
        const int aligns[3] = {TTF_WRAPPED_ALIGN_LEFT, TTF_WRAPPED_ALIGN_CENTER, TTF_WRAPPED_ALIGN_RIGHT};
        const TextImage* t = textImage(s, face, size, wrap, aligns[col]);
        if (!t) return;
        float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
        float x = col == 0 ? r.min.x : col == 1 ? r.center().x - w / 2 : r.max().x - w;
        // y grows upward, so the top is max().y. For a rectangle from 100 to 150 and an image 20
        // high, top gives 130, middle 115 and bottom 100.
        float y = row == 0 ? r.max().y - h : row == 1 ? r.center().y - h / 2 : r.min.y;
        // Whole pixels keep glyphs crisp. The image's first row is its top.
        quad({{std::round(x), std::round(y)}, {w, h}}, c, t->id, {0, 1}, {1, 0});
        ++stats->texts;
    }

    // Loads a sprite once per path. A null result is cached as well, and texture() turns it into
    // the white texel, so a missing sprite shows as a plain coloured rectangle.
    std::shared_ptr<Texture> spriteTexture(const std::string& path) {
        auto it = spriteTextures.find(path);
        if (it != spriteTextures.end()) return it->second;
        if (!resources) return nullptr;
        auto t = resources->load<Texture>(path); // traced when missing
        spriteTextures[path] = t;
        return t;
    }

    // Corners at their size, edges stretched one way, the middle both.
    void nineSlice(const UiDraw& d, GLuint tex) {
        const Rect& r = d.rect;
        // Four cuts along each axis make three strips. From x 100 to 300 with a slice of 20 they
        // are 100, 120, 280, 300; a sliceUv of 0.25 gives 0, 0.25, 0.75, 1. In a rectangle
        // narrower than two slices the middle strip's width turns negative, and quad() drops it.
        const float xs[4] = {r.min.x, r.min.x + d.slicePx, r.max().x - d.slicePx, r.max().x};
        const float ys[4] = {r.min.y, r.min.y + d.slicePx, r.max().y - d.slicePx, r.max().y};
        const float uv[4] = {0, d.sliceUv, 1 - d.sliceUv, 1};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                quad({{xs[i], ys[j]}, {xs[i + 1] - xs[i], ys[j + 1] - ys[j]}}, d.color, tex, {uv[i], uv[j]},
                     {uv[i + 1], uv[j + 1]});
    }

    // Draws the items in list order, so later ones cover earlier ones. beginUi() must come first.
    void drawList(const UiDrawList& list) {
        for (const UiDraw& d : list.items) {
            switch (d.kind) {
            case UiDraw::Kind::Rect:
                quad(d.rect, d.color, white);
                break;
            case UiDraw::Kind::Image:
                if (d.slicePx > 0 && !d.texture.empty())
                    nineSlice(d, texture(spriteTexture(d.texture)));
                else
                    quad(d.rect, d.color, d.texture.empty() ? white : texture(spriteTexture(d.texture)));
                break;
            case UiDraw::Kind::Text:
                text(d.text, d.rect, d.fontPx, d.alignment, d.font, d.color);
                break;
            }
        }
        // The last batch has no following texture change to push it out.
        flushUi();
    }

    void dropUnusedTexts() {
        // Texts change (counters, timers); keep the images of the last couple of seconds only.
        for (auto it = texts.begin(); it != texts.end();) {
            // Measured in frames: 120 is two seconds at 60 frames a second. By now the batches
            // have been flushed, so no waiting quad still names an image deleted here.
            if (frameNo - it->second.lastUsed > 120) {
                glDeleteTextures(1, &it->second.id);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
        // Sizes seen while a window was being resized.
        for (auto it = fonts.begin(); it != fonts.end();) {
            // Failed fonts are null and stay in the map, which keeps the failure remembered.
            // Closing a font does not harm its cached texts, which are finished images.
            if (it->second.font && frameNo - it->second.lastUsed > 600) {
                TTF_CloseFont(it->second.font);
                it = fonts.erase(it);
            } else {
                ++it;
            }
        }
        // Frees uploads whose image no longer exists. Without this sweep they would stay until a
        // new image happened to get the same address.
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }
};

// Needs the GL context current, since init() compiles shaders and makes buffers. Impl gets its
// stats pointer before anything can draw.
GlRenderBackend::GlRenderBackend(std::string fontFile) : impl_(std::make_unique<Impl>()) {
    impl_->fontFile = std::move(fontFile);
    impl_->stats = &stats_;
    impl_->init();
}

// Defined here because unique_ptr can delete Impl only where its definition is known.
GlRenderBackend::~GlRenderBackend() = default;

// The public methods test impl_ for null, so they may still be called afterwards.
void GlRenderBackend::releaseGpu() { impl_.reset(); }

void GlRenderBackend::setDrawableSize(int width, int height) {
    // Never below 1, as the UI shader divides by the size and the multisampled buffer needs some
    // area. That buffer is rebuilt at the next clear, not here.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    if (impl_) {
        impl_->width = width_;
        impl_->height = height_;
    }
}

Vec2 GlRenderBackend::screenSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

void GlRenderBackend::setResources(Resources* resources) {
    // Setting the same pointer again keeps the loaded sprites.
    if (!impl_ || impl_->resources == resources) return;
    impl_->resources = resources;
    // Paths may mean other files under the new resources. Letting go of the sprites also lets
    // dropUnusedTexts() free their uploads if nothing else holds them.
    impl_->spriteTextures.clear();
}

// Copies the frame's settings for the draw calls that follow. The sky is held as a plain pointer,
// so its material must live until the frame has been drawn.
void GlRenderBackend::beginFrame(const FrameInfo& frame) {
    if (!impl_) return;
    stats_ = {};
    impl_->frame = frame;
    impl_->clear();
}

void GlRenderBackend::draw(const DrawList& list) {
    if (!impl_) return;
    Impl& m = *impl_;
    // Without a camera there are no matrices to draw with, and the black of the clear remains.
    if (!m.frame.hasCamera) return;
    // Otherwise the background colour painted by clear() stays visible.
    if (m.frame.clearToSky && m.frame.sky) m.drawSky();
    Mat4 viewProj = m.frame.projection * m.frame.view;
    m.drawMeshes(list, viewProj);
    // Particles and effects come after the meshes because they test depth without writing it;
    // drawn earlier, they would be painted over by whatever lies behind them.
    m.drawParticles(list, viewProj);
    m.drawEffects(list, viewProj);
}

// Brings the scene into the window for frames in which drawUi() was not called.
void GlRenderBackend::endFrame() {
    if (impl_) impl_->resolve();
}

// The scene has to be resolved first, or the copy would later land on top of the UI.
void GlRenderBackend::drawUi(const UiDrawList& list) {
    if (!impl_) return;
    impl_->resolve();
    impl_->beginUi();
    impl_->drawList(list);
    glBindVertexArray(0);
}

void GlRenderBackend::drawOverlay(const UiDrawList& overlay) {
    if (!impl_) return;
    Impl& m = *impl_;
    // The world began no frame since the last overlay, so the window would still hold old
    // contents. An empty FrameInfo replaces the last one and the counts start again from zero.
    if (!m.frameCleared) {
        stats_ = {};
        m.frame = FrameInfo{};
        m.clear();
    }
    m.resolve();
    m.beginUi();
    m.drawList(overlay);
    glBindVertexArray(0);
    // From here on the frame is over: the next overlay clears for itself unless beginFrame() comes
    // first. The counter moves before the sweep, so a text used in this frame has an age of 1.
    m.frameCleared = false;
    ++m.frameNo;
    m.dropUnusedTexts();
}

// Reads the window's back buffer, so it is to be called after the scene has been resolved by
// drawUi(), endFrame() or drawOverlay(), and before the window shows the frame.
std::vector<uint8_t> GlRenderBackend::readPixels(int& width, int& height) const {
    width = width_;
    height = height_;
    // After releaseGpu() the result is a black picture of the current size, so callers need no
    // special case.
    if (!impl_) return std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 0);
    // RGBA is the one read format GL ES guarantees; the alpha is dropped here.
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // GL delivers the bottom row first, so rows are taken from the end: at a height of 720,
        // row 0 of the result is row 719 of what was read.
        const uint8_t* from = &bottomUp[static_cast<size_t>(height - 1 - y) * width * 4];
        uint8_t* to = &out[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x)
            std::copy_n(from + x * 4, 3, to + x * 3);
    }
    return out;
}

} // namespace eng
