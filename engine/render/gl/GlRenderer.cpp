/*
 * Draws a World's frame with OpenGL: Render sizes the framebuffers, has the builder fill drawList,
 * then draws the scene and the UI from it into a multisampled framebuffer that Present resolves
 * and shows. Impl owns the GL objects; meshes and textures are uploaded when first drawn, keyed by
 * address, and Evict drops those long undrawn. Instance data goes up in one piece before the
 * batches draw their slices. The draw steps hand GL state (blending, culling, depth writes) on to
 * each other, so their order matters. A current context with GLEW initialised is needed from
 * Create to destruction.
 */
#include "engine/render/gl/GlRenderer.h"

#include "engine/assets/Assets.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/RenderSurface.h"
#include "engine/ui/Font.h"

#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// Textures and meshes nobody drew for this many frames are released.
constexpr std::int64_t kEvictAfterFrames = 600;

const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// `defines` go right after the source's #version line, which must come first.
GLuint Compile(GLenum kind, const char* source, const char* defines, std::string& error) {
  // Returns 0 with the log in `error` on failure; the failed shader is deleted here, so the caller
  // has nothing to free.
  GLuint shader = glCreateShader(kind);
  // Cuts the source after its first newline: "#version X\nrest" becomes "#version X\n", the
  // defines, then "rest". Without a newline the whole source is the first part and the last part
  // is empty.
  const char* afterVersion = std::strchr(source, '\n');
  afterVersion = afterVersion != nullptr ? afterVersion + 1 : source + std::strlen(source);
  const char* parts[] = {source, defines, afterVersion};
  // A length of -1 makes GL read up to the terminating null; the first part needs a real length
  // because it ends in the middle of the string.
  const GLint lengths[] = {static_cast<GLint>(afterVersion - source), -1, -1};
  glShaderSource(shader, 3, parts, lengths);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Builds a program from two sources, or returns 0 with the reason in `error` and no shader or
// program left behind. Only the vertex stage takes defines.
GLuint Link(const char* vertexSource, const char* vertexDefines, const char* fragmentSource, std::string& error) {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, vertexDefines, error);
  if (vertex == 0) return 0;
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, "", error);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // GL keeps an attached shader until its program goes, so both can be given up here whether or
  // not the link worked.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    error = std::string("shader link failed: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Grows a streaming buffer to fit and uploads the bytes.
void Upload(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
  // The buffer stays bound on return, even for zero bytes; UploadInstances goes on writing to it.
  glBindBuffer(target, buffer);
  if (bytes > capacity) {
    // At least doubles, so a slowly growing scene does not reallocate each frame: with 1000 bytes
    // held and 1200 needed it takes 2000. Reallocating drops the old contents but keeps the
    // buffer's name, so vertex arrays that refer to it stay valid.
    capacity = std::max(bytes, capacity * 2);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

// The GL side of the renderer, kept apart from GlRenderer itself. Both caches are keyed by the
// source's address, and the entry remembers enough about the source to notice when it must be
// uploaded again.
struct GlRenderer::Impl {
  // One struct serves all five programs. A uniform that a program lacks has location -1, which GL
  // ignores when it is set.
  struct Program {
    GLuint id = 0;
    GLint viewProjection = -1;
    GLint textureScale = -1;
    GLint texture = -1;
    GLint hasTexture = -1;
    GLint lit = -1;
    GLint transparent = -1;
    GLint lightDirection = -1;
    GLint lightColor = -1;
    GLint ambientSky = -1;
    GLint ambientGround = -1;
    GLint cameraPosition = -1;
    GLint fogColor = -1;
    GLint fog = -1;
    GLint screen = -1;
    GLint animMap = -1;

    // Needs a linked `id`; locations belong to that one program, so they are looked up again for
    // each variant, even where the sources are shared.
    void Locate() {
      viewProjection = glGetUniformLocation(id, "uViewProjection");
      textureScale = glGetUniformLocation(id, "uTextureScale");
      texture = glGetUniformLocation(id, "uTexture");
      hasTexture = glGetUniformLocation(id, "uHasTexture");
      lit = glGetUniformLocation(id, "uLit");
      transparent = glGetUniformLocation(id, "uTransparent");
      lightDirection = glGetUniformLocation(id, "uLightDirection");
      lightColor = glGetUniformLocation(id, "uLightColor");
      ambientSky = glGetUniformLocation(id, "uAmbientSky");
      ambientGround = glGetUniformLocation(id, "uAmbientGround");
      cameraPosition = glGetUniformLocation(id, "uCameraPosition");
      fogColor = glGetUniformLocation(id, "uFogColor");
      fog = glGetUniformLocation(id, "uFog");
      screen = glGetUniformLocation(id, "uScreen");
      animMap = glGetUniformLocation(id, "uAnimMap");
    }
  };

  // The counts and the revision describe the last upload; MeshFor compares them with the source.
  struct GpuMesh {
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
    std::uint32_t revision = 0;
    size_t vertexCount = 0;
    std::int64_t lastUsed = 0;
  };

  struct GpuTexture {
    GLuint id = 0;
    std::uint32_t revision = 0;
    int width = 0;
    int height = 0;
    const void* pixels = nullptr;  // a different buffer at the same address is a different texture
    std::int64_t lastUsed = 0;
  };

  Program mesh;
  Program animatedMesh;
  Program shadow;
  Program quad;
  Program ui;

  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  Mesh shadowQuad;

  // One buffer for the renderer's whole life: it may be reallocated but is never renamed.
  GLuint instanceBuffer = 0;
  size_t instanceCapacity = 0;
  GLuint quadVao = 0;
  GLuint quadBuffer = 0;
  size_t quadCapacity = 0;
  GLuint uiVao = 0;
  GLuint uiBuffer = 0;
  size_t uiCapacity = 0;

  // The frame is drawn into `msaa` (multisampled when available), then
  // resolved into `resolved`, which is what windows show and ReadPixels reads.
  GLuint msaaFramebuffer = 0;
  GLuint msaaColor = 0;
  GLuint msaaDepth = 0;
  GLuint resolvedFramebuffer = 0;
  GLuint resolvedColor = 0;
  // Zero while no framebuffers exist, so a positive size never matches by accident.
  glm::ivec2 framebufferSize{0};
  int samples = 0;
  // Set once a frame has been resolved, cleared with the framebuffers; ReadPixels refuses without
  // it.
  bool hasFrame = false;

  // Makes GL calls, so the context must still be current when the renderer is destroyed. GL skips
  // the name 0 in the delete calls for buffers, textures and arrays, so parts that were never
  // created need no check.
  ~Impl() {
    for (auto& [key, gpu] : meshes) {
      glDeleteVertexArrays(1, &gpu.vao);
      glDeleteBuffers(1, &gpu.vertices);
      glDeleteBuffers(1, &gpu.indices);
    }
    for (auto& [key, gpu] : textures) glDeleteTextures(1, &gpu.id);
    for (Program* program : {&mesh, &animatedMesh, &shadow, &quad, &ui}) {
      if (program->id != 0) glDeleteProgram(program->id);
    }
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteVertexArrays(1, &quadVao);
    glDeleteBuffers(1, &quadBuffer);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiBuffer);
    DeleteFramebuffers();
  }

  // Also used to clean up after a half-finished EnsureFramebuffers: names still 0 are skipped by
  // GL. Zeroing the names and the size makes the next EnsureFramebuffers build afresh.
  void DeleteFramebuffers() {
    glDeleteFramebuffers(1, &msaaFramebuffer);
    glDeleteRenderbuffers(1, &msaaColor);
    glDeleteRenderbuffers(1, &msaaDepth);
    glDeleteFramebuffers(1, &resolvedFramebuffer);
    glDeleteRenderbuffers(1, &resolvedColor);
    msaaFramebuffer = msaaColor = msaaDepth = resolvedFramebuffer = resolvedColor = 0;
    framebufferSize = glm::ivec2(0);
    hasFrame = false;
  }

  bool EnsureFramebuffers(glm::ivec2 size, int wantedSamples) {
    // Same size means nothing to do; `wantedSamples` counts only when the framebuffers are
    // rebuilt. A resize throws the last frame away, so there is nothing to read back until the
    // next Present.
    if (size == framebufferSize && msaaFramebuffer != 0) return true;
    DeleteFramebuffers();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 samples where the driver allows 4 gives 4; 0 gives ordinary single-sampled
    // storage. Colour and depth must use the same count or the framebuffer is incomplete.
    samples = std::clamp(wantedSamples, 0, static_cast<int>(maxSamples));

    glGenRenderbuffers(1, &msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    glGenRenderbuffers(1, &msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
    glGenFramebuffers(1, &msaaFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    const bool msaaOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    glGenRenderbuffers(1, &resolvedColor);
    glBindRenderbuffer(GL_RENDERBUFFER, resolvedColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glGenFramebuffers(1, &resolvedFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, resolvedFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedColor);
    const bool resolvedOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // framebufferSize was reset to zero above and is not yet set, so after a failure the next
    // frame tries again.
    if (!msaaOk || !resolvedOk) {
      DeleteFramebuffers();
      return false;
    }
    framebufferSize = size;
    return true;
  }

  // Returns the mesh's GL copy, uploading it if it is new or has changed, and marks it as used in
  // `frame`. An upload leaves no vertex array bound, so callers bind the one they need afterwards.
  GpuMesh& MeshFor(const Mesh& source, std::int64_t frame) {
    GpuMesh& gpu = meshes[&source];
    gpu.lastUsed = frame;
    // A change to vertices or indices that keeps both counts is noticed only through `revision`.
    if (gpu.vao != 0 && gpu.revision == source.revision && gpu.vertexCount == source.vertices.size() &&
        gpu.indexCount == static_cast<GLsizei>(source.indices.size())) {
      return gpu;
    }
    // The vertex layout is recorded once in the vertex array; later uploads refill the same
    // buffers, so it still holds.
    if (gpu.vao == 0) {
      glGenVertexArrays(1, &gpu.vao);
      glGenBuffers(1, &gpu.vertices);
      glGenBuffers(1, &gpu.indices);
      glBindVertexArray(gpu.vao);
      glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, uv)));
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
      // Instance attributes: pointed at the right part of the instance
      // buffer before each draw.
      for (GLuint location = 3; location <= 9; ++location) {
        glEnableVertexAttribArray(location);
        // Divisor 1 advances these attributes once per instance instead of once per vertex.
        glVertexAttribDivisor(location, 1);
      }
      glBindVertexArray(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(source.vertices.size() * sizeof(MeshVertex)),
                 source.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is part of the vertex array's state, so the array is bound first;
    // otherwise the binding would land in whichever array was current.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(source.indices.size() * sizeof(std::uint32_t)),
                 source.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(source.indices.size());
    gpu.vertexCount = source.vertices.size();
    gpu.revision = source.revision;
    return gpu;
  }

  // 0 when the texture's pixels do not match its size.
  GLuint TextureFor(const Texture* source, std::int64_t frame) {
    // Returns the texture's GL name, uploading when needed. An upload binds the texture on the
    // active unit, so callers bind what they want after the call, not before.
    if (source == nullptr) return 0;
    // Negative sizes count as 0. A 4 x 2 image needs 32 bytes as RGBA8 and 64 as RGBA16F; any
    // other length, or an empty image, is refused before it gets a cache entry.
    const size_t expected = static_cast<size_t>(std::max(source->width, 0)) *
                            static_cast<size_t>(std::max(source->height, 0)) * source->BytesPerPixel();
    if (expected == 0 || source->rgba.size() != expected) return 0;
    GpuTexture& gpu = textures[source];
    gpu.lastUsed = frame;
    if (gpu.id != 0 && gpu.revision == source->revision && gpu.width == source->width &&
        gpu.height == source->height && gpu.pixels == source->rgba.data()) {
      return gpu.id;
    }
    if (gpu.id == 0) glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    // Rows are stored back to back, with no padding for GL to skip.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (source->format == TextureFormat::RGBA16F) {
      // Data read texel by texel: exact values, no filtering.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, source->width, source->height, 0, GL_RGBA, GL_HALF_FLOAT,
                   source->rgba.data());
      // No mipmaps are made here, and GL's default minifying filter expects them: without this
      // setting the texture would be incomplete and not sample its data.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source->width, source->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   source->rgba.data());
      // Must follow the upload, since it builds the smaller levels from level 0, and must be
      // repeated whenever the pixels change.
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    gpu.revision = source->revision;
    gpu.width = source->width;
    gpu.height = source->height;
    gpu.pixels = source->rgba.data();
    return gpu.id;
  }

  // Light, fog and camera for a mesh program; leaves it in use.
  static void SetSceneUniforms(const Program& program, const DrawList& drawList, const glm::mat4& viewProjection) {
    const LightSettings& light = drawList.light;
    const glm::vec4 clear = drawList.clearColor;
    // Uniforms are stored per program and set on the one in use, so this runs once for each mesh
    // program.
    glUseProgram(program.id);
    glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(program.lightDirection, 1, glm::value_ptr(light.direction));
    glUniform3fv(program.lightColor, 1, glm::value_ptr(light.color));
    glUniform3fv(program.ambientSky, 1, glm::value_ptr(light.ambientSkyColor));
    glUniform3fv(program.ambientGround, 1, glm::value_ptr(light.ambientGroundColor));
    glUniform3fv(program.cameraPosition, 1, glm::value_ptr(drawList.cameraPosition));
    // Fog takes the colour the frame is cleared to, so the two stay in step.
    glUniform3f(program.fogColor, clear.r, clear.g, clear.b);
    glUniform2f(program.fog, drawList.fogStart, drawList.fogEnd);
    // Fixed texture units: 0 for the picture, 1 for the animation map. DrawMeshBatches binds to
    // match.
    glUniform1i(program.texture, 0);
    glUniform1i(program.animMap, 1);
  }

  // Frees GL copies by age alone and never touches the source Mesh or Texture, which may be gone
  // by now. Something drawn again later is simply uploaded anew.
  void Evict(std::int64_t frame) {
    for (auto it = meshes.begin(); it != meshes.end();) {
      // Render calls this every 120th frame, so release comes somewhat late: a mesh last drawn in
      // frame 100 survives frame 600 (500 frames old) and goes in frame 720 (620 old).
      if (frame - it->second.lastUsed > kEvictAfterFrames) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vertices);
        glDeleteBuffers(1, &it->second.indices);
        // erase returns the next entry, so only the other branch steps forward.
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (frame - it->second.lastUsed > kEvictAfterFrames) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }
};

// Makes no GL calls; those start in Initialise.
GlRenderer::GlRenderer(World& world, RenderSurface* surface, GlRendererOptions options)
    : world(world), surface(surface), options(std::move(options)), impl(std::make_unique<Impl>()) {}

// Defined here because deleting Impl needs its full definition.
GlRenderer::~GlRenderer() = default;

// The way to get a usable renderer: null with the reason in `error` if set-up fails. `surface` may
// be null, in which case frames are drawn only at an offscreen size.
std::unique_ptr<GlRenderer> GlRenderer::Create(World& world, RenderSurface* surface, GlRendererOptions options,
                                               std::string& error) {
  std::unique_ptr<GlRenderer> renderer(new GlRenderer(world, surface, std::move(options)));
  if (!renderer->Initialise(error)) return nullptr;
  return renderer;
}

bool GlRenderer::Initialise(std::string& error) {
  // GLEW fills this flag in when it is initialised, so that must have happened on the current
  // context.
  if (!GLEW_VERSION_3_3) {
    error = "OpenGL 3.3 is not available";
    return false;
  }
  struct Build {
    Impl::Program* program;
    const char* vertex;
    const char* vertexDefines;
    const char* fragment;
  };
  // The plain and animated mesh programs share both sources and differ by one define. Shadows
  // reuse the mesh vertex shader too, so they take the same instance layout. The define carries
  // its own newline, as the rest of the source follows it directly.
  const Build builds[] = {{&impl->mesh, glsl::kMeshVertex, "", glsl::kMeshFragment},
                          {&impl->animatedMesh, glsl::kMeshVertex, "#define ANIMATED\n", glsl::kMeshFragment},
                          {&impl->shadow, glsl::kMeshVertex, "", glsl::kShadowFragment},
                          {&impl->quad, glsl::kQuadVertex, "", glsl::kQuadFragment},
                          {&impl->ui, glsl::kUiVertex, "", glsl::kUiFragment}};
  for (const Build& build : builds) {
    build.program->id = Link(build.vertex, build.vertexDefines, build.fragment, error);
    if (build.program->id == 0) return false;
    build.program->Locate();
  }

  // Blob shadows are quads lying on the ground.
  impl->shadowQuad.name = "ShadowQuad";
  // One unit on a side and centred on the origin, so an instance's model matrix alone sets the
  // size and place of a shadow.
  impl->shadowQuad.vertices = {{{-0.5f, 0.0f, -0.5f}, {0, 1, 0}, {0, 0}},
                               {{0.5f, 0.0f, -0.5f}, {0, 1, 0}, {1, 0}},
                               {{0.5f, 0.0f, 0.5f}, {0, 1, 0}, {1, 1}},
                               {{-0.5f, 0.0f, 0.5f}, {0, 1, 0}, {0, 1}}};
  impl->shadowQuad.indices = {0, 2, 1, 0, 3, 2};
  impl->shadowQuad.RecalculateBounds();

  glGenBuffers(1, &impl->instanceBuffer);

  glGenVertexArrays(1, &impl->quadVao);
  glGenBuffers(1, &impl->quadBuffer);
  // Each attribute pointer remembers the buffer bound when it is set. Upload keeps the buffer's
  // name when it grows, so this layout is set once and not per frame.
  glBindVertexArray(impl->quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, impl->quadBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), Offset(offsetof(QuadVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), Offset(offsetof(QuadVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), Offset(offsetof(QuadVertex, color)));

  glGenVertexArrays(1, &impl->uiVao);
  glGenBuffers(1, &impl->uiBuffer);
  // The UI has its own array: positions are 2D and a fourth attribute carries `mode`.
  glBindVertexArray(impl->uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, impl->uiBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiBatchVertex), Offset(offsetof(UiBatchVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiBatchVertex), Offset(offsetof(UiBatchVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiBatchVertex), Offset(offsetof(UiBatchVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiBatchVertex), Offset(offsetof(UiBatchVertex, mode)));
  glBindVertexArray(0);

  if (!options.fontPath.empty()) {
    // A missing font is only warned about; set-up goes on.
    font = Font::Load(world.GetAssets(), options.fontPath, world.GetLog());
    if (!font) world.GetLog().Warning("Renderer: no default font; 3D text without a font of its own is not drawn");
  }
  // Hands over a plain pointer, null when no font was loaded; `font` has to stay alive for as long
  // as the builder uses it.
  builder.SetDefaultFont(font.get());

  // GL holds an error until it is read, so this one check covers the calls above, and also an
  // error left unread from before them.
  const GLenum glError = glGetError();
  if (glError != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(glError) + " while setting up the renderer";
    return false;
  }
  return true;
}

void GlRenderer::Render() {
  // Counted even for frames that return early; the number is the clock for lastUsed and Evict.
  ++frames;
  drawCalls = 0;
  // The offscreen size wins only if both sides are positive: 640 x 0 falls back to the surface,
  // and with no surface the size is zero and nothing is drawn.
  const glm::ivec2 size = options.offscreenSize.x > 0 && options.offscreenSize.y > 0
                              ? options.offscreenSize
                              : (surface != nullptr ? surface->DrawableSize() : glm::ivec2(0));
  if (size.x <= 0 || size.y <= 0) return;  // minimised
  if (!impl->EnsureFramebuffers(size, options.msaaSamples)) {
    // Tried again each frame but logged once. The flag is shared with the GL error check below, so
    // whichever comes first silences the other.
    if (!reportedError) {
      reportedError = true;
      world.GetLog().Error("Renderer: cannot create a frame buffer of {}x{}", size.x, size.y);
    }
    return;
  }
  targetSize = size;
  // Fills drawList for this size; every draw step below reads from it.
  builder.Build(world, size, drawList);

  glBindFramebuffer(GL_FRAMEBUFFER, impl->msaaFramebuffer);
  glViewport(0, 0, size.x, size.y);
  // Clearing obeys the scissor and the depth mask, so both are reset first or old pixels and
  // depths could survive.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const glm::vec4 clear = drawList.clearColor;
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Without a camera the UI is still drawn, over the clear colour.
  if (drawList.hasCamera) DrawScene();
  DrawUi(size);
  glBindVertexArray(0);
  Present(size);

  // After the draws, so whatever this frame used is already marked with the current number.
  if (frames % 120 == 0) impl->Evict(frames);
  const GLenum glError = glGetError();
  if (glError != GL_NO_ERROR && !reportedError) {
    reportedError = true;
    world.GetLog().Error("Renderer: OpenGL error {} during a frame", glError);
  }
}

void GlRenderer::DrawScene() {
  // First, because the mesh batches and the shadows all read slices of this one buffer.
  UploadInstances();
  const glm::mat4 viewProjection = drawList.projection * drawList.view;
  for (const Impl::Program* program : {&impl->mesh, &impl->animatedMesh}) {
    Impl::SetSceneUniforms(*program, drawList, viewProjection);
  }

  // Meshes wind counter-clockwise in the game's left-handed space, which the
  // view's mirror turns clockwise on screen.
  glEnable(GL_DEPTH_TEST);
  // Equal depth passes, so a surface drawn again at the same depth is not rejected.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  // Opaque things go first, with depth writes on and blending off, so that the blended steps after
  // them are hidden behind nearer surfaces.
  DrawMeshBatches(drawList.opaqueBatches, false);

  glEnable(GL_BLEND);
  // With source alpha 0.5, a source of 0.5 over 0.4 gives 0.25 + 0.2 = 0.45. The separate alpha
  // factors keep a target alpha of 1 at 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Blended things still test depth but do not write it, or a near one would cut out those drawn
  // after it.
  glDepthMask(GL_FALSE);
  DrawShadows(viewProjection);

  // Shade and additive batches need no order among themselves or with
  // their neighbours: one call per mesh and material.
  for (const MeshBatch& batch : drawList.unsortedBatches) {
    if (batch.blend == MeshBlend::Additive) {
      // Adds light without dimming what is behind: 0.5 at alpha 0.5 over 0.4 gives 0.65. The
      // factors zero and one leave the target's alpha alone.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    DrawMeshBatches(std::span(&batch, 1), true);
  }
  // The last batch may have been additive; the transparent batches rely on ordinary blending and
  // do not set it themselves.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  DrawMeshBatches(drawList.transparentBatches, true);
  DrawQuads(viewProjection);
  glDepthMask(GL_TRUE);
}

void GlRenderer::UploadInstances() {
  // One upload of every instance of the frame, shadows after the meshes;
  // batches draw slices of it.
  const size_t meshBytes = drawList.instances.size() * sizeof(MeshInstance);
  const size_t shadowBytes = drawList.shadows.size() * sizeof(MeshInstance);
  // Leaves the instance buffer bound, which the calls below depend on.
  Upload(GL_ARRAY_BUFFER, impl->instanceBuffer, impl->instanceCapacity, drawList.instances.data(), meshBytes);
  if (shadowBytes == 0) return;
  // Upload made room for the meshes only. Growing again discards what it wrote, so the mesh
  // instances are sent a second time: with 1000 bytes held, 800 of meshes and 400 of shadows lead
  // to a buffer of 2400. The doubling leaves slack, so this is rare while the counts stay steady.
  if (meshBytes + shadowBytes > impl->instanceCapacity) {
    impl->instanceCapacity = 2 * (meshBytes + shadowBytes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(impl->instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(meshBytes), drawList.instances.data());
  }
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(meshBytes), static_cast<GLsizeiptr>(shadowBytes),
                  drawList.shadows.data());
}

void GlRenderer::DrawInstanced(const Mesh& mesh, size_t firstInstance, int count) {
  // Comes before the binds below, as an upload inside it changes both the bound array and the
  // bound buffer.
  Impl::GpuMesh& gpu = impl->MeshFor(mesh, frames);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, impl->instanceBuffer);
  // OpenGL 3.3 has no draw call that starts at a given instance, so the attributes are pointed at
  // the slice instead: firstInstance 3 starts three MeshInstances into the buffer.
  const size_t base = firstInstance * sizeof(MeshInstance);
  for (GLuint column = 0; column < 4; ++column) {
    // A matrix takes four attribute locations, one per column, 16 bytes apart: 3 to 6 here.
    // Locations and fields must match the mesh vertex shader and the range MeshFor enables.
    glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          Offset(base + offsetof(MeshInstance, model) + column * sizeof(glm::vec4)));
  }
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), Offset(base + offsetof(MeshInstance, color)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), Offset(base + offsetof(MeshInstance, params)));
  glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), Offset(base + offsetof(MeshInstance, anim)));
  glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, count);
  ++drawCalls;
}

void GlRenderer::DrawMeshBatches(std::span<const MeshBatch> batches, bool transparent) {
  for (const MeshBatch& batch : batches) {
    // A batch played from a baked map takes the variant that reads it; an
    // unreadable map draws the mesh at rest.
    const GLuint map = batch.animationMap != nullptr ? impl->TextureFor(batch.animationMap, frames) : 0;
    // The batch's own uniforms are set on whichever program is chosen, while light and camera were
    // set on both by DrawScene.
    const Impl::Program& program = map != 0 ? impl->animatedMesh : impl->mesh;
    glUseProgram(program.id);
    glUniform1i(program.transparent, transparent ? 1 : 0);
    // The map goes to unit 1, then unit 0 is made active again, since TextureFor and the other
    // draw steps bind on the active unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, map);
    glActiveTexture(GL_TEXTURE0);
    const GLuint texture = impl->TextureFor(batch.texture, frames);
    // Tells the shader whether a picture is bound; a missing or refused texture has the name 0.
    glUniform1i(program.hasTexture, texture != 0 ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(program.lit, batch.lit ? 1 : 0);
    glUniform2f(program.textureScale, batch.textureScale.x, batch.textureScale.y);
    DrawInstanced(*batch.mesh, batch.firstInstance, static_cast<GLsizei>(batch.instanceCount));
  }
}

void GlRenderer::DrawShadows(const glm::mat4& viewProjection) {
  // UploadInstances sent no shadow data in this case either.
  if (drawList.shadows.empty()) return;
  glUseProgram(impl->shadow.id);
  glUniformMatrix4fv(impl->shadow.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform2f(impl->shadow.textureScale, 1.0f, 1.0f);
  // The quad shows from both sides, so its winding does not matter; culling is turned on again
  // below for the mesh batches that follow.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Negative offsets pull the quads towards the viewer in depth, so a shadow lying on the ground
  // does not flicker against it.
  glPolygonOffset(-1.0f, -4.0f);
  // Starts right after the last mesh instance, which is where UploadInstances put the shadows.
  DrawInstanced(impl->shadowQuad, drawList.instances.size(), static_cast<GLsizei>(drawList.shadows.size()));
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
}

void GlRenderer::DrawQuads(const glm::mat4& viewProjection) {
  if (drawList.quadBatches.empty()) return;
  // Left off on return: DrawUi wants it off as well, and DrawScene turns it on each frame.
  glDisable(GL_CULL_FACE);
  glUseProgram(impl->quad.id);
  glUniformMatrix4fv(impl->quad.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform1i(impl->quad.texture, 0);
  // All the quads go up at once; the batches below draw ranges of them in list order.
  Upload(GL_ARRAY_BUFFER, impl->quadBuffer, impl->quadCapacity, drawList.quadVertices.data(),
         drawList.quadVertices.size() * sizeof(QuadVertex));
  glBindVertexArray(impl->quadVao);
  for (const QuadBatch& batch : drawList.quadBatches) {
    GLuint texture = impl->TextureFor(batch.texture, frames);
    // Something must be bound for the shader to sample, so a batch without a usable texture takes
    // the builder's white one.
    if (texture == 0) texture = impl->TextureFor(&builder.WhiteTexture(), frames);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (batch.blend == QuadBlend::Additive) {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstVertex), static_cast<GLsizei>(batch.vertexCount));
    ++drawCalls;
  }
  // The loop may end on an additive batch; ordinary blending is put back for whatever comes next.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GlRenderer::DrawUi(glm::ivec2 size) {
  if (drawList.uiBatches.empty()) return;
  // The UI covers the scene whatever its depth, so the order of the batches alone decides what
  // ends up on top.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(impl->ui.id);
  glUniform2f(impl->ui.screen, static_cast<float>(size.x), static_cast<float>(size.y));
  glUniform1i(impl->ui.texture, 0);
  Upload(GL_ARRAY_BUFFER, impl->uiBuffer, impl->uiCapacity, drawList.uiVertices.data(),
         drawList.uiVertices.size() * sizeof(UiBatchVertex));
  glBindVertexArray(impl->uiVao);
  // Looked up before the loop: a first upload binds the texture, which would disturb a batch's own
  // binding.
  const GLuint white = impl->TextureFor(&builder.WhiteTexture(), frames);
  for (const UiBatch& batch : drawList.uiBatches) {
    const GLuint texture = impl->TextureFor(batch.texture, frames);
    glBindTexture(GL_TEXTURE_2D, texture != 0 ? texture : white);
    if (batch.clip) {
      glEnable(GL_SCISSOR_TEST);
      // glScissor rejects a negative width or height and would keep the previous rectangle;
      // clamped to zero, the batch draws nothing. The rectangle is in framebuffer pixels from the
      // bottom left.
      glScissor(batch.clipRect.x, batch.clipRect.y, std::max(batch.clipRect.z, 0), std::max(batch.clipRect.w, 0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstVertex), static_cast<GLsizei>(batch.vertexCount));
    ++drawCalls;
  }
  // Blits obey the scissor too, so one left on would crop the frame in Present.
  glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::Present(glm::ivec2 size) {
  // Resolve the multisampled frame, then show it.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl->msaaFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl->resolvedFramebuffer);
  // Resolving from a multisampled framebuffer needs equal source and target rectangles, so any
  // scaling has to wait for the second copy.
  glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  impl->hasFrame = true;
  const bool offscreen = options.offscreenSize.x > 0 && options.offscreenSize.y > 0;
  if (surface != nullptr && !offscreen) {
    // Asked again because the window may have changed size since the frame was begun; the picture
    // is then stretched with smoothing, otherwise copied pixel for pixel.
    const glm::ivec2 screen = surface->DrawableSize();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl->resolvedFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, screen.x, screen.y, GL_COLOR_BUFFER_BIT,
                      screen == size ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    surface->Present();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::ReadPixels(Texture& out) {
  // Also false after a resize until a new frame is resolved, since the framebuffers were replaced.
  if (!impl->hasFrame) return false;
  const glm::ivec2 size = impl->framebufferSize;
  out.width = size.x;
  out.height = size.y;
  // Four bytes per pixel, rows bottom to top as glReadPixels delivers them: 640 x 360 takes 921600
  // bytes.
  out.rgba.assign(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl->resolvedFramebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Opaque meshes write their alpha unblended, so the frame's alpha can fall below 1; the picture
  // handed out is made fully opaque.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  // Makes a GL copy of `out` uploaded earlier count as outdated, so TextureFor sends the new
  // pixels.
  ++out.revision;
  return true;
}

}  // namespace engine
