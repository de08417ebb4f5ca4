/*
 * Draws each frame with OpenGL ES: instanced primitive shapes, then the sky, then blended blob
 * shadows. The constructor builds the programs, buffers and meshes, and Run calls Draw in the
 * render phase if every program built. Draw uploads the frame uniforms, lets Collect sort the draw
 * list into buckets, and uploads those as one packed instance array. The draws walk that array
 * with a running first index, so packing order and draw order must agree. The constructor,
 * destructor and drawing all need the GL context to be current.
 */
#include "platform/render/gles/GlRenderer.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Screen.h"

namespace platform::render {
namespace {

// Build ties each program's Frame block to this point and Draw binds the uniform buffer to it, so
// both must use the same number.
constexpr GLuint kFrameBinding = 0;
// One past the last primitive, so shadows are packed after all shapes.
constexpr int kShadowBucket = kPrimitiveCount;

// The per-frame block every program reads (std140: vec4s only).
constexpr const char* kFrameBlock = R"(
layout(std140) uniform Frame {
  mat4 view_projection;
  vec4 camera_position;
  vec4 sun_direction;  // towards the sun
  vec4 sun_color;
  vec4 sky_top;
  vec4 sky_horizon;
  vec4 ground_color;
  vec4 time;           // seconds, pulse 0..1
};
)";

// A mat4 spans four attribute slots, so the model matrix arrives as its four columns. For the
// normal, an x scale of 2 gives a squared column length of 4: the normal's x is divided by 4, then
// multiplied by 2, leaving the 1/2 that an inverse scale needs.
constexpr const char* kShapeVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_model0;
layout(location = 3) in vec4 i_model1;
layout(location = 4) in vec4 i_model2;
layout(location = 5) in vec4 i_model3;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_params;
out vec3 v_world;
out vec3 v_normal;
out vec3 v_local;
out vec4 v_color;
out vec4 v_params;
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 world = model * vec4(a_position, 1.0);
  v_world = world.xyz;
  // The inverse transpose of a rotation times a scale, without inverting per vertex.
  mat3 m = mat3(model);
  v_normal = m * (a_normal / vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])));
  v_local = a_position;
  v_color = i_color;
  v_params = i_params;
  gl_Position = view_projection * world;
}
)";

// Of the instance parameters, x blends from lit colour to glow, y scales the rim light and z lets
// the glow pulse. The light term runs from 0.35 in shade to 0.85 when lit and 1.0 where the
// surface faces the sun most directly.
constexpr const char* kShapeFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec3 v_local;
in vec4 v_color;
in vec4 v_params;
out vec4 out_color;
void main() {
  vec3 n = normalize(v_normal);
  vec3 to_eye = normalize(camera_position.xyz - v_world);
  float facing = dot(n, sun_direction.xyz);
  // Two soft toon bands: shade, lit, and a brighter top.
  float light = 0.35 + 0.5 * smoothstep(-0.05, 0.1, facing) + 0.15 * smoothstep(0.55, 0.7, facing);
  vec3 ambient = mix(ground_color.rgb, sky_top.rgb, n.y * 0.5 + 0.5);
  vec3 base = v_color.rgb;
  vec3 lit = base * (ambient * 0.45 + sun_color.rgb * light * 0.75);
  float rim = pow(1.0 - max(dot(n, to_eye), 0.0), 3.0);
  lit += v_params.y * rim * vec3(1.0, 0.96, 0.88) * 0.6;
  vec3 glow = mix(base, vec3(1.0), 0.35 * time.y * v_params.z);
  out_color = vec4(mix(lit, glow, v_params.x), 1.0);
}
)";

// The blob is darkest up to 0.125 from the quad's local centre and fades to nothing at 0.5. Colour
// is multiplied by alpha here, which the GL_ONE blend factor in Draw relies on.
constexpr const char* kShadowFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec3 v_local;
in vec4 v_color;
in vec4 v_params;
out vec4 out_color;
void main() {
  float r = length(v_local.xz) * 2.0;
  float a = (1.0 - smoothstep(0.25, 1.0, r)) * v_color.a;
  out_color = vec4(v_color.rgb * a, a);
}
)";

// Vertex IDs 0, 1 and 2 give corners (0,0), (2,0) and (0,2), which land at (-1,-1), (3,-1) and
// (-1,3): one triangle that covers the screen without a vertex buffer. With z equal to w its depth
// is 1, the far plane.
constexpr const char* kSkyVertex = R"(
out float v_height;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_height = corner.y;
  gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in float v_height;
out vec4 out_color;
void main() {
  float t = clamp(v_height * 0.5, 0.0, 1.0);
  out_color = vec4(mix(sky_horizon.rgb, sky_top.rgb, smoothstep(0.0, 1.0, t)), 1.0);
}
)";

// GLSL wants #version ahead of everything else, and ES fragment shaders have no default float
// precision, so the shader bodies leave both to this prefix.
std::string Source(const char* body) {
  return std::string("#version 300 es\nprecision highp float;\n") + kFrameBlock + body;
}

// Copied to the GPU as raw bytes, so the fields must keep the order and types of the Frame block.
// One mat4 and seven vec4s make 64 + 112 = 176 bytes, with no std140 padding between them.
struct FrameData {
  glm::mat4 view_projection;
  glm::vec4 camera_position;
  glm::vec4 sun_direction;
  glm::vec4 sun_color;
  glm::vec4 sky_top;
  glm::vec4 sky_horizon;
  glm::vec4 ground_color;
  glm::vec4 time;
};

void Fill(ShapeInstance& instance, const glm::mat4& model, glm::vec4 color, glm::vec4 params) {
  std::memcpy(instance.model, glm::value_ptr(model), sizeof(instance.model));
  std::memcpy(instance.color, glm::value_ptr(color), sizeof(instance.color));
  std::memcpy(instance.params, glm::value_ptr(params), sizeof(instance.params));
}

// On failure `out` keeps its old program and the error is returned.
core::Status Build(ShaderProgram& out, const char* name, const char* vertex, const char* fragment) {
  auto built = ShaderProgram::Build(name, Source(vertex).c_str(), Source(fragment).c_str());
  if (!built) return built.error();
  out = std::move(built).value();
  out.BindBlock("Frame", kFrameBinding);
  return {};
}

}  // namespace

GlRenderer::GlRenderer(core::Scene& scene) : scene_(scene), draw_list_(scene.Service<DrawList>()) {
  // The first failure stays in status_ and skips the remaining builds. The buffers and meshes
  // below are created regardless.
  status_ = Build(shapes_, "shapes", kShapeVertex, kShapeFragment);
  if (status_) status_ = Build(shadows_, "shadows", kShapeVertex, kShadowFragment);
  if (status_) status_ = Build(sky_, "sky", kSkyVertex, kSkyFragment);
  glGenBuffers(1, &frame_buffer_);
  glBindBuffer(GL_UNIFORM_BUFFER, frame_buffer_);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameData), nullptr, GL_DYNAMIC_DRAW);
  glGenBuffers(1, &instance_buffer_);
  // The sky reads no attributes, so it gets a vertex array of its own instead of borrowing a
  // mesh's.
  glGenVertexArrays(1, &empty_vertex_array_);
  // Meshes are stored in enum order because Draw indexes them by primitive. The instance buffer
  // must exist by now, as each mesh is built on it.
  for (int p = 0; p < kPrimitiveCount; ++p) {
    meshes_.push_back(
        std::make_unique<GpuMesh>(BuildPrimitive(static_cast<Primitive>(p)), instance_buffer_));
  }
}

GlRenderer::~GlRenderer() {
  meshes_.clear();
  glDeleteBuffers(1, &frame_buffer_);
  glDeleteBuffers(1, &instance_buffer_);
  glDeleteVertexArrays(1, &empty_vertex_array_);
}

void GlRenderer::Run(core::FramePhase phase) {
  if (phase == core::FramePhase::kRender && status_) Draw();
}

// Refills the buckets from the draw list and flattens them into packed_. With 3 instances of the
// first primitive, 2 of the second and 4 shadows, the shapes take indices 0-2 and 3-4 and the
// shadows start at 5.
void GlRenderer::Collect() {
  for (auto& bucket : buckets_) bucket.clear();
  for (const MeshRenderer* mesh : draw_list_.meshes()) {
    ShapeInstance& instance = buckets_[static_cast<int>(mesh->primitive)].emplace_back();
    const float glow = mesh->pulse ? 1.0f : 0.0f;
    // An emissive value above 0.5 turns the rim light off: 0.8 without a pulse gives parameters
    // (0.8, 0, 0, 0).
    Fill(instance, mesh->transform().local_to_world_matrix(), mesh->DrawColor(),
         {mesh->emissive, mesh->emissive > 0.5f ? 0.0f : 1.0f, glow, 0});
  }
  for (const BlobShadow* shadow : draw_list_.shadows()) {
    const core::Transform& placement = shadow->transform();
    const glm::vec3 at = placement.position();
    const float scale = placement.lossy_scale().x;
    // The shadow shader fades out at local distance 0.5, so the quad is scaled by the diameter:
    // radius 0.5 at scale 2 gives size 2, and the blob ends 1 unit from its centre.
    const float size = 2 * shadow->radius * scale;
    glm::mat4 model(1);
    model[0][0] = size;
    model[2][2] = size;
    // The object's own height and rotation are left out, so the shadow stays flat at ground height
    // when the figure rises or tilts.
    model[3] = glm::vec4(at.x, shadow->ground_height * scale, at.z, 1);
    Fill(buckets_[kShadowBucket].emplace_back(), model, {0.1f, 0.08f, 0.15f, 0.55f}, {});
  }
  packed_.clear();
  for (const auto& bucket : buckets_) packed_.insert(packed_.end(), bucket.begin(), bucket.end());
}

// After the opaque shapes, at the far plane: only the pixels nothing covers are shaded.
void GlRenderer::DrawSky() {
  glEnable(GL_DEPTH_TEST);
  // The cleared depth and the sky's depth are both 1, so a strict GL_LESS would reject every sky
  // pixel.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(sky_.id());
  glBindVertexArray(empty_vertex_array_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++draw_calls_;
}

void GlRenderer::Draw() {
  draw_calls_ = 0;
  const Screen& screen = scene_.Service<Screen>();
  glViewport(0, 0, screen.width(), screen.height());
  glClearColor(0.55f, 0.8f, 1.0f, 1.0f);
  // glClear obeys the depth mask, and DrawSky leaves it off, so it must be on again before the
  // depth buffer is cleared.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const Camera* camera = Camera::main(scene_);
  FrameData frame{};
  if (camera) {
    const glm::mat4 view = camera->view_matrix();
    // A negative determinant means the view flips handedness, as a scale of (1, 1, -1) does with
    // its determinant of -1.
    mirrored_ = glm::determinant(glm::mat3(view)) < 0;
    frame.view_projection = camera->projection_matrix() * view;
    frame.camera_position = glm::vec4(camera->transform().position(), 1);
  }
  frame.sun_direction = glm::vec4(glm::normalize(glm::vec3(-0.45f, 1.0f, -0.35f)), 0);
  frame.sun_color = {1.0f, 0.96f, 0.88f, 1};
  frame.sky_top = {0.36f, 0.62f, 0.98f, 1};
  frame.sky_horizon = {0.78f, 0.9f, 1.0f, 1};
  frame.ground_color = {0.62f, 0.5f, 0.42f, 1};
  const double seconds = core::Time::time();
  frame.time = {static_cast<float>(seconds),
                static_cast<float>(0.5 + 0.5 * std::sin(seconds * 6.0)), 0, 0};
  glBindBuffer(GL_UNIFORM_BUFFER, frame_buffer_);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameData), &frame);
  glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frame_buffer_);

  // Without a camera the matrices in `frame` stay zero, which the sky does not mind: it reads just
  // the colours.
  if (!camera) {
    DrawSky();
    return;
  }

  Collect();
  const auto bytes = static_cast<GLsizeiptr>(packed_.size() * sizeof(ShapeInstance));
  glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
  // Growing to twice the need avoids reallocating for each added instance: 1000 bytes over a
  // smaller capacity allocates 2000. The old contents may go, since the whole array is written
  // again below.
  if (bytes > instance_capacity_) {
    instance_capacity_ = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, instance_capacity_, nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, packed_.data());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Our world is left-handed and GL's eye space right-handed: the view mirrors, and with it the
  // winding of every triangle.
  glFrontFace(mirrored_ ? GL_CW : GL_CCW);
  glDisable(GL_BLEND);
  glUseProgram(shapes_.id());
  int first = 0;
  for (int p = 0; p < kPrimitiveCount; ++p) {
    const int count = static_cast<int>(buckets_[p].size());
    if (count > 0) {
      meshes_[p]->DrawInstances(first, count);
      ++draw_calls_;
    }
    first += count;
  }

  DrawSky();

  // Shadows lie on the ground: blended over it, tested against the figures, writing no depth.
  const int shadows = static_cast<int>(buckets_[kShadowBucket].size());
  // `first` has passed every shape by now, so it points at the first shadow. Culling is still off
  // from DrawSky, so the quad's winding does not matter.
  if (shadows > 0) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(shadows_.id());
    meshes_[static_cast<int>(Primitive::kQuad)]->DrawInstances(first, shadows);
    ++draw_calls_;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  glBindVertexArray(0);
}

void GlRenderer::Finish() const { glFinish(); }

// Reads the frame back with its top row first, and stalls until the GPU has produced it.
RgbaImage GlRenderer::ReadFrame() const {
  const Screen& screen = scene_.Service<Screen>();
  RgbaImage image{screen.width(), screen.height(), {}};
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  image.pixels.resize(row * image.height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  // GL's rows run from the bottom.
  std::vector<std::uint8_t> swap(row);
  // Swapping rows up to half the height flips the image in place. With 5 rows, 0 and 4 then 1 and
  // 3 trade places, and row 2 stays.
  for (int y = 0; y < image.height / 2; ++y) {
    std::uint8_t* top = &image.pixels[y * row];
    std::uint8_t* bottom = &image.pixels[(image.height - 1 - y) * row];
    std::memcpy(swap.data(), top, row);
    std::memcpy(top, bottom, row);
    std::memcpy(bottom, swap.data(), row);
  }
  return image;
}

}  // namespace platform::render
