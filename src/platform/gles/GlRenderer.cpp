/*
 * Turns the scene's draw list into one frame of GL calls. The constructor builds the programs and
 * passes, stopping at the first failure, and Run draws only while status_ is ok. Draw fills the
 * uniform block, then Collect sorts instances into buckets, packs them into one array and notes
 * where each bucket starts; after the upload, DrawShapes and the shadow draw find their instances
 * by those starts. The order within Draw matters, since each step relies on the depth, culling and
 * blend state left by the one before. Without a camera only the sky and the interface are drawn.
 */
#include "platform/gles/GlRenderer.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/gles/ShaderSources.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Outline.h"
#include "platform/render/PortraitList.h"
#include "platform/render/Screen.h"
#include "platform/widgets/TextList.h"

namespace platform::render {
namespace {

// With N primitives, buckets 0 to N-1 hold the shapes, N the shadows and N+1 to 2N the outlines,
// which is why buckets_ has 2N+1 entries.
constexpr int kShadowBucket = kPrimitiveCount;
constexpr int kOutlineBucket = kPrimitiveCount + 1;  // then one per primitive
// How far an outline's hull stands out of its shape, as a share of the shape's size.
constexpr float kOutlineGrowth = 0.14f;

// Each column of m is a rotated axis times its scale s, so dividing by the squared length and
// multiplying by m leaves the axis over s: at scale 2 the component becomes 1/4 * 2 = 1/2. This
// holds for models without shear. The result is not unit length, hence the normalize before
// lighting.
constexpr const char* kShapeVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_model0;
layout(location = 3) in vec4 i_model1;
layout(location = 4) in vec4 i_model2;
layout(location = 5) in vec4 i_model3;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_params;
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 world = model * vec4(a_position, 1.0);
  v_world = world.xyz;
  // The inverse transpose of a rotation times a scale, without inverting per vertex.
  mat3 m = mat3(model);
  v_normal = m * (a_normal / vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])));
  v_local = a_position;
#ifdef LIT_BY_VERTEX
  v_color = vec4(LitColour(normalize(v_normal), v_world, i_color, i_params), 1.0);
#else
  v_color = i_color;
#endif
  v_params = i_params;
  gl_Position = view_projection * world;
}
)";

// r reaches 1 at a distance of 0.5 from the local origin, where the shadow has faded out; within
// 0.125 it has its full alpha. The colour is multiplied by alpha to suit the GL_ONE blend in Draw.
constexpr const char* kShadowFragment = R"(
out vec4 out_color;
void main() {
  float r = length(v_local.xz) * 2.0;
  float a = (1.0 - smoothstep(0.25, 1.0, r)) * v_color.a;
  out_color = vec4(v_color.rgb * a, a);
}
)";

// One triangle covers the screen without a vertex buffer: vertices 0, 1 and 2 land at (-1,-1),
// (3,-1) and (-1,3). With z equal to w, its depth is exactly 1, the far plane.
constexpr const char* kSkyVertex = R"(
out float v_height;
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_height = corner.y;
  gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
)";

// On screen v_height runs from 0 at the bottom to 1 at the top, so t ends at 0.5 and the top edge
// is an even mix of the two colours.
constexpr const char* kSkyFragment = R"(
in float v_height;
out vec4 out_color;
void main() {
  float t = clamp(v_height * 0.5, 0.0, 1.0);
  out_color = vec4(mix(sky_horizon.rgb, sky_top.rgb, smoothstep(0.0, 1.0, t)), 1.0);
}
)";

// glm stores matrices by column, so the 16 floats arrive in the order of i_model0 to i_model3 in
// kShapeVertex.
void Fill(ShapeInstance& instance, const glm::mat4& model, glm::vec4 color, glm::vec4 params) {
  std::memcpy(instance.model, glm::value_ptr(model), sizeof(instance.model));
  std::memcpy(instance.color, glm::value_ptr(color), sizeof(instance.color));
  std::memcpy(instance.params, glm::value_ptr(params), sizeof(instance.params));
}

}  // namespace

GlRenderer::GlRenderer(core::Scene& scene) : scene_(scene), draw_list_(scene.Service<DrawList>()) {
  const std::string shape_vertex = LitVertex(kShapeVertex);
  status_ = BuildWithFrame(shapes_, "shapes", shape_vertex.c_str(), LitFragment().c_str());
  // Each step runs only if the one before succeeded, so status_ keeps the first error. The buffers
  // and meshes below are made either way.
  if (status_) {
    // The define has to stand ahead of the shader text, as it picks the branch that lights each
    // vertex. The fragment side must then be the matching kLitByVertexFragment.
    const std::string box_vertex =
        LitVertex((std::string("#define LIT_BY_VERTEX\n") + kShapeVertex).c_str(),
                  LitColourVaries::kAcrossTriangle);
    status_ =
        BuildWithFrame(boxes_, "boxes", box_vertex.c_str(),
                       LitFragment(kLitByVertexFragment, LitColourVaries::kAcrossTriangle).c_str());
  }
  if (status_) {
    status_ = BuildWithFrame(shadows_, "shadows", shape_vertex.c_str(),
                             LitFragment(kShadowFragment).c_str());
  }
  if (status_) status_ = BuildWithFrame(sky_, "sky", kSkyVertex, kSkyFragment);
  if (status_) status_ = effects_.Build();
  if (status_) status_ = text_.Build();
  if (status_) status_ = skinned_.Build();
  if (status_) status_ = ui_.Build();
  glGenBuffers(1, &frame_buffer_);
  glBindBuffer(GL_UNIFORM_BUFFER, frame_buffer_);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameData), nullptr, GL_DYNAMIC_DRAW);
  glGenBuffers(1, &instance_buffer_);
  // The sky takes no attributes, so it draws with this array bound and no mesh's.
  glGenVertexArrays(1, &empty_vertex_array_);
  // Built in enum order, so a Primitive's value is its index in meshes_. instance_buffer_ must
  // already have its name here, as each mesh is handed it.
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
  if (phase == core::FramePhase::kRender && drawing_ && status_) Draw();
}

void GlRenderer::Collect() {
  // Clearing keeps each list's memory, so a steady scene stops allocating after its first frames.
  for (auto& bucket : buckets_) bucket.clear();
  for (const MeshRenderer* mesh : draw_list_.meshes()) {
    ShapeInstance& instance = buckets_[static_cast<int>(mesh->primitive)].emplace_back();
    const float glow = mesh->pulse ? 1.0f : 0.0f;
    // The second value drops to 0 once emissive passes 0.5: 0.5 still gives 1, 0.6 gives 0.
    Fill(instance, mesh->transform().local_to_world_matrix(), mesh->DrawColor(),
         {mesh->emissive, mesh->emissive > 0.5f ? 0.0f : 1.0f, glow, 0});
  }
  for (const BlobShadow* shadow : draw_list_.shadows()) {
    const core::Transform& placement = shadow->transform();
    const glm::vec3 at = placement.position();
    const float scale = placement.lossy_scale().x;
    // The quad's width is the diameter: radius 0.5 at scale 2 gives 2. Only the x scale is used,
    // so the blob stays round under uneven scaling, and the object's rotation is ignored.
    const float size = 2 * shadow->radius * scale;
    glm::mat4 model(1);
    model[0][0] = size;
    model[2][2] = size;
    model[3] = glm::vec4(at.x, shadow->ground_height * scale, at.z, 1);
    Fill(buckets_[kShadowBucket].emplace_back(), model, {0.1f, 0.08f, 0.15f, 0.55f}, {});
  }
  CollectOutlines();
  packed_.clear();
  // Has to follow every bucket fill, outlines included. Bucket sizes 3, 0 and 2 give starts 0, 3
  // and 3.
  for (std::size_t b = 0; b < buckets_.size(); ++b) {
    firsts_[b] = static_cast<int>(packed_.size());
    packed_.insert(packed_.end(), buckets_[b].begin(), buckets_[b].end());
  }
}

// An outlined object's lit shapes again, grown and seen from inside (front faces culled), so that
// only a rim shows round it.
void GlRenderer::CollectOutlines() {
  const glm::mat4 grow = glm::scale(glm::mat4(1), glm::vec3(1 + kOutlineGrowth));
  for (const Outline* outline : draw_list_.outlines()) {
    outline->game_object().GetComponentsInChildren(outlined_);
    for (const MeshRenderer* mesh : outlined_) {
      if (!mesh->enabled() || mesh->emissive > 0) continue;  // the body, not its badges
      // Growth is on the right of the product, so it applies in the mesh's own space, around its
      // local origin, before the object's placement. The params are those of a fully emissive
      // shape.
      Fill(buckets_[kOutlineBucket + static_cast<int>(mesh->primitive)].emplace_back(),
           mesh->transform().local_to_world_matrix() * grow, outline->color, {1, 0, 0, 0});
    }
  }
}

// Each primitive's instances of `bucket` and the next kPrimitiveCount - 1 buckets, one draw each.
// A box's faces are flat, so its light is worked out at its corners: the board's wide tiles cost
// a fill, not a light, per pixel.
void GlRenderer::DrawShapes(int bucket) {
  // Pass 0 for the shapes or kOutlineBucket for the outlines; both runs are in Primitive order, so
  // p picks the mesh and the bucket alike. The packed instances must be uploaded first.
  for (int p = 0; p < kPrimitiveCount; ++p) {
    const int count = static_cast<int>(buckets_[bucket + p].size());
    if (count == 0) continue;
    glUseProgram(p == static_cast<int>(Primitive::kBox) ? boxes_.id() : shapes_.id());
    meshes_[p]->DrawInstances(firsts_[bucket + p], count);
    ++draw_calls_;
  }
}

// After the opaque shapes, at the far plane: only the pixels nothing covers are shaded.
void GlRenderer::DrawSky() {
  glEnable(GL_DEPTH_TEST);
  // The sky's depth equals the cleared depth of 1, so GL_LESS would reject it everywhere.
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
  // Every portrait asked for is drawn before the frame that shows it: a picture still to come
  // would leave its button half made. A few cost about a frame's drawing, once.
  if (auto* portraits = scene_.FindService<PortraitList>()) portraits_.Serve(*portraits, skinned_);
  const Screen& screen = scene_.Service<Screen>();
  scene_target_.Begin({screen.width(), screen.height()});
  glClearColor(0.55f, 0.8f, 1.0f, 1.0f);
  // The depth mask also governs glClear, and DrawSky leaves it off, so without this the old depth
  // could survive into the new frame.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const Camera* camera = Camera::main(scene_);
  FrameData frame{};
  if (camera) {
    const glm::mat4 view = camera->view_matrix();
    // A negative determinant means the view flips handedness; the front-face choice below depends
    // on it.
    mirrored_ = glm::determinant(glm::mat3(view)) < 0;
    frame.view_projection = camera->projection_matrix() * view;
    frame.camera_position = glm::vec4(camera->transform().position(), 1);
    frame.camera_right = glm::vec4(camera->transform().right(), 0);
    frame.camera_up = glm::vec4(camera->transform().up(), 0);
  }
  frame.sun_direction = glm::vec4(glm::normalize(glm::vec3(-0.45f, 1.0f, -0.35f)), 0);
  frame.sun_color = {1.0f, 0.96f, 0.88f, 1};
  frame.sky_top = {0.36f, 0.62f, 0.98f, 1};
  frame.sky_horizon = {0.78f, 0.9f, 1.0f, 1};
  frame.ground_color = {0.62f, 0.5f, 0.42f, 1};
  const double seconds = core::Time::time();
  // The second value is a pulse between 0 and 1, starting at 0.5 and repeating about every 1.05
  // seconds. It is worked out in double, before the cast loses precision as time grows.
  frame.time = {static_cast<float>(seconds),
                static_cast<float>(0.5 + 0.5 * std::sin(seconds * 6.0)), 0, 0};
  glBindBuffer(GL_UNIFORM_BUFFER, frame_buffer_);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameData), &frame);
  glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frame_buffer_);

  if (!camera) {
    DrawSky();
    scene_target_.End();
    DrawInterface();
    return;
  }

  Collect();
  const auto bytes = static_cast<GLsizeiptr>(packed_.size() * sizeof(ShapeInstance));
  glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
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
  DrawShapes(0);
  // The bodies are in the depth buffer by now, so they hide the hulls' far sides except where
  // these stick out past the silhouette.
  glCullFace(GL_FRONT);
  DrawShapes(kOutlineBucket);
  glCullFace(GL_BACK);
  // Uses the height the world is really drawn at, not the screen's. With a perspective camera the
  // product below is the pixels one unit covers at distance 1: a height of 720 and a 90 degree
  // view give 360.
  const float target_height =
      static_cast<float>(SceneTarget::SceneSize({screen.width(), screen.height()}).y);
  figure_draw_calls_ = skinned_.Draw(
      draw_list_,
      {frame.view_projection, 0.5f * target_height * camera->projection_matrix()[1][1]});
  draw_calls_ += figure_draw_calls_;
  draw_calls_ += effects_.DrawTubes(scene_);

  DrawSky();

  // Shadows lie on the ground: blended over it, tested against the figures, writing no depth.
  const int shadows = static_cast<int>(buckets_[kShadowBucket].size());
  // DrawSky left culling off, so the shadow and particle quads show whichever way they wind.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Both shaders output colour already multiplied by alpha; GL_SRC_ALPHA here would apply it twice
  // and darken the soft edges.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (shadows > 0) {
    glUseProgram(shadows_.id());
    meshes_[static_cast<int>(Primitive::kQuad)]->DrawInstances(firsts_[kShadowBucket], shadows);
    ++draw_calls_;
  }
  draw_calls_ += effects_.DrawParticles(scene_);
  // The world's texts go over the whole scene with no depth test: at the screen's own size.
  scene_target_.End();
  if (const auto* texts = scene_.FindService<ui::TextList>()) {
    draw_calls_ += text_.DrawWorld(*texts, frame.view_projection, glm::vec3(frame.camera_position));
  }
  DrawInterface();
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// Serves both paths through Draw, with or without a camera. A scene without a TextList passes null
// fonts.
void GlRenderer::DrawInterface() {
  const auto* texts = scene_.FindService<ui::TextList>();
  ui_draw_calls_ =
      ui_.Draw(scene_, scene_.Service<Screen>(), texts ? texts->fonts() : nullptr, text_);
  draw_calls_ += ui_draw_calls_;
}

void GlRenderer::Finish() const { glFinish(); }

RgbaImage GlRenderer::ReadFrame() const {
  const Screen& screen = scene_.Service<Screen>();
  RgbaImage image{screen.width(), screen.height(), {}};
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  image.pixels.resize(row * image.height);
  // Rows are packed with no padding, to match the row size computed above.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  // GL's rows run from the bottom.
  std::vector<std::uint8_t> swap(row);
  // Swaps rows from the outside in; with height 5, rows 0 and 4 then 1 and 3 change places, and
  // the middle row stays.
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
