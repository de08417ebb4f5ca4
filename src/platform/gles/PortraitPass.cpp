/*
 * Renders posed figures into small textures that the pass keeps. Serve builds the GL objects on
 * first need, then runs Draw for the list's waiting entries. Draw skins the vertices on the CPU to
 * learn the figure's bounds, fits a camera to them, renders the meshes and then their outline at
 * double size, and averages that picture down into a new texture. The scene framebuffer and the
 * frame block are reused from one portrait to the next.
 */
#include "platform/gles/PortraitPass.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/figure/FigureSkinning.h"
#include "platform/gles/ShaderSources.h"
#include "platform/gles/SkinnedPass.h"

namespace platform::render {
namespace {

// Drawn at twice the size and averaged down: smooth edges with straight alpha, which a
// multisampled resolve (premultiplied by coverage) would not give.
constexpr int kSupersample = 2;
// 256 * 2 = 512 texels a side, so each texel of the portrait averages a block of 2 by 2.
constexpr int kSceneSize = PortraitPass::kSize * kSupersample;
// The share of the figure's height left out below the picture: from the head to the knees.
constexpr float kCutBelow = 0.28f;
// Space kept free round the figure, in picture halves (NDC).
constexpr float kMargin = 0.07f;
// Three quarters from the front, a little from above.
constexpr float kYawDegrees = 38;
constexpr float kPitchDegrees = 8;
constexpr float kFieldOfViewDegrees = 22;
// The outline's width as a share of the framed height, and its colour (also what the edges'
// transparent texels carry, so filtering fades into it rather than into black).
constexpr float kOutlineShare = 0.006f;
constexpr glm::vec3 kOutline{0.16f, 0.09f, 0.2f};

// One triangle covers the whole target without a vertex buffer: ids 0, 1 and 2 give corners (0,0),
// (2,0) and (0,2), which land at (-1,-1), (3,-1) and (-1,3) in NDC.
constexpr const char* kResolveVertex = R"(#version 300 es
void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The average of each block of texels, colours weighted by their coverage: straight alpha.
constexpr const char* kResolveFragment = R"(#version 300 es
precision highp float;
uniform sampler2D u_scene;
uniform vec3 u_fringe;
out vec4 out_color;
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy) * SUPERSAMPLE;
  vec4 sum = vec4(0.0);
  for (int y = 0; y < SUPERSAMPLE; ++y) {
    for (int x = 0; x < SUPERSAMPLE; ++x) {
      vec4 c = texelFetch(u_scene, at + ivec2(x, y), 0);
      sum += vec4(c.rgb * c.a, c.a);
    }
  }
  float alpha = sum.a / float(SUPERSAMPLE * SUPERSAMPLE);
  out_color = sum.a > 0.0 ? vec4(sum.rgb / sum.a, alpha) : vec4(u_fringe, 0.0);
}
)";

struct Posed {
  std::vector<glm::mat4> palette;
  std::vector<glm::vec3> points;  // every skinned vertex, for framing
};

// Skins on the CPU only to find where the vertices end up; the drawing reuses the palette, not
// these points. The weights are scaled for figure::Skin here, whereas Draw hands DrawPosed the
// unscaled ones. A look without a clip takes the rest pose.
Posed Pose(const PortraitLook& look) {
  Posed posed;
  const figure::Skeleton& skeleton = look.figure->skeleton;
  const auto pose =
      look.clip ? figure::SamplePose(skeleton, *look.clip, look.time) : figure::RestPose(skeleton);
  posed.palette = figure::JointMatrices(skeleton, pose);
  for (const PortraitMesh& part : look.meshes) {
    if (!part.mesh) continue;
    std::vector<float> weights;
    for (const float w : part.weights) weights.push_back(w * figure::kViewWeightScale);
    const auto skinned = figure::Skin(*part.mesh, posed.palette, weights);
    posed.points.insert(posed.points.end(), skinned.positions.begin(), skinned.positions.end());
  }
  return posed;
}

struct Framing {
  glm::mat4 view_projection{1};
  glm::vec3 eye{0}, right{0}, up{0};
  float height = 0;  // of the framed part, in figure units
};

// A camera round the figure's middle, then a fit in the picture plane: the head near the top,
// the knees on the bottom edge, centred across.
Framing Frame(const std::vector<glm::vec3>& points) {
  // Starting from inverted infinities lets the first point set both bounds. Without points they
  // would stay infinite, so Draw returns before framing an empty figure.
  glm::vec3 low(INFINITY), high(-INFINITY);
  for (const glm::vec3& p : points) {
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  // A figure from y = 0 to y = 1.8 is cut at 0.504, which leaves a framed height of 1.296.
  const float cut = low.y + kCutBelow * (high.y - low.y);
  const float height = high.y - cut;
  const glm::vec3 centre{(low.x + high.x) * 0.5f, (cut + high.y) * 0.5f, (low.z + high.z) * 0.5f};
  const float yaw = glm::radians(kYawDegrees);
  const float pitch = glm::radians(kPitchDegrees);
  const glm::vec3 towards_eye{std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                              std::cos(yaw) * std::cos(pitch)};
  const float fov = glm::radians(kFieldOfViewDegrees);
  // At this distance the view spans twice the framed height at the centre's depth, so the part
  // fills roughly half the picture until the fit below enlarges it.
  const float distance = height / std::tan(fov * 0.5f);
  const glm::vec3 eye = centre + towards_eye * distance;
  const glm::mat4 view = glm::lookAt(eye, centre, glm::vec3(0, 1, 0));
  const glm::mat4 projection =
      glm::perspective(fov, 1.0f, distance * 0.25f, distance + 4 * (high.y - low.y));
  const glm::mat4 camera = projection * view;

  glm::vec2 ndc_low(INFINITY), ndc_high(-INFINITY);
  for (const glm::vec3& p : points) {
    // Points below the cut must not count, or the legs would shrink the fit.
    if (p.y < cut) continue;
    const glm::vec4 clip = camera * glm::vec4(p, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    ndc_low = glm::min(ndc_low, ndc);
    ndc_high = glm::max(ndc_high, ndc);
  }
  const glm::vec2 extent = ndc_high - ndc_low;
  // The height from the bottom edge to the top margin, unless the width is what limits.
  float scale = (2 - kMargin) / std::max(extent.y, 1e-6f);
  // The smaller scale wins, so neither direction overflows. With an extent of 1.0 across and 0.8
  // up, the width allows 1.86 and the height 2.41, so 1.86 is used.
  scale = std::min(scale, (2 - 2 * kMargin) / std::max(extent.x, 1e-6f));
  glm::mat4 fit(1);
  fit[0][0] = scale;
  fit[1][1] = scale;
  fit[3][0] = -scale * (ndc_low.x + ndc_high.x) * 0.5f;
  // Puts the highest point at 1 - 0.07 = 0.93. When the height is the limit, the lowest kept point
  // lands at 0.93 - 1.93 = -1, the bottom edge. The shift sits in the fourth column, so it is
  // multiplied by w and survives the perspective divide unchanged.
  fit[3][1] = 1 - kMargin - scale * ndc_high.y;
  Framing framing;
  framing.view_projection = fit * camera;
  framing.eye = eye;
  // The view direction is -towards_eye; crossing it with world up gives a level right vector, and
  // the second cross product an up vector square to both.
  framing.right = glm::normalize(glm::cross(-towards_eye, glm::vec3(0, 1, 0)));
  framing.up = glm::cross(framing.right, -towards_eye);
  framing.height = height;
  return framing;
}

// The game's own sky and ground, with the sun over the viewer's shoulder so the face is lit.
FrameData PortraitFrame(const Framing& framing) {
  FrameData frame{};
  frame.view_projection = framing.view_projection;
  frame.camera_position = glm::vec4(framing.eye, 1);
  frame.camera_right = glm::vec4(framing.right, 0);
  frame.camera_up = glm::vec4(framing.up, 0);
  // Right cross up gives back the direction from the figure to the eye, so Framing need not store
  // it.
  const glm::vec3 towards_eye = glm::normalize(glm::cross(framing.right, framing.up));
  frame.sun_direction =
      glm::vec4(glm::normalize(towards_eye * 0.7f + framing.up * 0.8f - framing.right * 0.45f), 0);
  frame.sun_color = {1.0f, 0.97f, 0.9f, 1};
  frame.sky_top = {0.5f, 0.7f, 1.0f, 1};
  frame.sky_horizon = {0.78f, 0.9f, 1.0f, 1};
  frame.ground_color = {0.72f, 0.6f, 0.52f, 1};
  return frame;
}

// Allocates a single mip level, which is complete because neither filter passed in uses mipmaps.
// The contents are undefined until something is drawn, and the active unit's 2D binding is left at
// 0.
GLuint NewTexture(GLsizei size, GLenum filter) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size, size);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

}  // namespace

PortraitPass::PortraitPass() = default;

// This also deletes the textures Draw handed out, so their names must not be used after the pass
// is gone. The GL context has to be current here.
PortraitPass::~PortraitPass() {
  if (!textures_.empty())
    glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  if (scene_color_) glDeleteTextures(1, &scene_color_);
  if (scene_depth_) glDeleteRenderbuffers(1, &scene_depth_);
  if (scene_buffer_) glDeleteFramebuffers(1, &scene_buffer_);
  if (target_buffer_) glDeleteFramebuffers(1, &target_buffer_);
  if (frame_block_) glDeleteBuffers(1, &frame_block_);
  if (empty_vertex_array_) glDeleteVertexArrays(1, &empty_vertex_array_);
}

core::Status PortraitPass::Build() {
  // GLSL wants #version ahead of everything else, so the define goes in just after the first
  // newline.
  const std::string fragment =
      std::string(kResolveFragment)
          .insert(std::string_view(kResolveFragment).find('\n') + 1,
                  "#define SUPERSAMPLE " + std::to_string(kSupersample) + "\n");
  if (auto built =
          ShaderProgram::BuildInto(resolve_, "portrait resolve", kResolveVertex, fragment.c_str());
      !built)
    return built;
  glGenBuffers(1, &frame_block_);
  glBindBuffer(GL_UNIFORM_BUFFER, frame_block_);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameData), nullptr, GL_DYNAMIC_DRAW);
  glGenVertexArrays(1, &empty_vertex_array_);

  scene_color_ = NewTexture(kSceneSize, GL_NEAREST);
  glGenRenderbuffers(1, &scene_depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, scene_depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSceneSize, kSceneSize);
  glGenFramebuffers(1, &scene_buffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, scene_buffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene_color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene_depth_);
  const GLenum complete = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (complete != GL_FRAMEBUFFER_COMPLETE) {
    return core::Error{"the portrait framebuffer is incomplete (status " +
                       std::to_string(complete) + ")"};
  }
  // It has no attachment yet: Draw attaches each new portrait texture in turn.
  glGenFramebuffers(1, &target_buffer_);
  return {};
}

GLuint PortraitPass::Draw(const PortraitLook& look, SkinnedPass& skinned) {
  if (!look.figure || !scene_buffer_) return 0;
  const Posed posed = Pose(look);
  if (posed.points.empty()) return 0;
  const Framing framing = Frame(posed.points);
  const FrameData frame = PortraitFrame(framing);
  glBindBuffer(GL_UNIFORM_BUFFER, frame_block_);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameData), &frame);
  // This replaces whatever buffer was at kFrameBinding, so the caller has to bind its own frame
  // block again before drawing its scene.
  glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frame_block_);

  glBindFramebuffer(GL_FRAMEBUFFER, scene_buffer_);
  glViewport(0, 0, kSceneSize, kSceneSize);
  glClearColor(kOutline.r, kOutline.g, kOutline.b, 0);
  // glClear respects the depth mask, so with writes left off by an earlier pass the old depth
  // would remain.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Without blending the shader's alpha is stored as it is, and the resolve reads it as coverage.
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);  // a right-handed view of a glTF figure: nothing mirrors
  glCullFace(GL_BACK);
  for (const PortraitMesh& part : look.meshes) {
    if (part.mesh) skinned.DrawPosed(*part.mesh, posed.palette, part.weights, part.colors);
  }
  // The outline is the same meshes grown by push and showing only their back faces. The depth of
  // the first pass is kept, so the figure hides them except for a rim round its silhouette. A
  // framed height of 1.296 gives a push of about 0.0078 figure units.
  glCullFace(GL_FRONT);
  const float push = kOutlineShare * framing.height;
  for (const PortraitMesh& part : look.meshes) {
    if (part.mesh) {
      skinned.DrawPosed(*part.mesh, posed.palette, part.weights, part.colors,
                        glm::vec4(kOutline, 1), push);
    }
  }
  glCullFace(GL_BACK);

  const GLuint texture = NewTexture(kSize, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, target_buffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glViewport(0, 0, kSize, kSize);
  // The resolve must write every texel of the target: culling could drop the triangle, and
  // blending is still off, so the transparent texels replace the undefined contents too.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUseProgram(resolve_.id());
  glUniform1i(glGetUniformLocation(resolve_.id(), "u_scene"), 0);
  glUniform3f(glGetUniformLocation(resolve_.id(), "u_fringe"), kOutline.r, kOutline.g, kOutline.b);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_color_);
  glBindVertexArray(empty_vertex_array_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Detaching the texture leaves the shared framebuffer holding no reference to a finished
  // portrait.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  textures_.push_back(texture);
  return texture;
}

void PortraitPass::Serve(PortraitList& list, SkinnedPass& skinned) {
  if (!list.pending()) return;
  // Built on first need: a game that shows no portrait pays nothing for them at start.
  if (!scene_buffer_ && !build_tried_) {
    // Set before the attempt, so a failed build is logged once and not repeated on every call.
    build_tried_ = true;
    if (const auto built = Build(); !built) {
      core::Log::Error("no portraits: " + built.error().Text());
    }
  }
  for (PortraitList::Entry& entry : list.entries()) {
    if (entry.texture != 0 || entry.failed) continue;
    entry.texture = Draw(entry.look, skinned);
    // A look that gave no texture is marked, so later calls skip it instead of posing it again.
    entry.failed = entry.texture == 0;
  }
  // Cleared before the listeners run, so that a listener setting it again is not overruled.
  list.set_pending(false);
  list.on_drawn().Fire();
}

}  // namespace platform::render
