/*
 * Draws tubes and particles with two programs built by BuildWithFrame, using buffers that Upload
 * refills. Build has to succeed before either draw call, because it makes the programs and records
 * in two vertex arrays where the attributes come from. DrawTubes and DrawParticles each look up
 * their service in the scene and return 0 before touching GL state when there is nothing to draw.
 * Depth and blend state are left to the caller; the only such state changed here is culling, which
 * DrawTubes turns off and then on again.
 */
#include "platform/gles/EffectsPass.h"

#include <cstddef>

#include "platform/core/Scene.h"
#include "platform/gles/ShaderSources.h"
#include "platform/gles/VertexAttribute.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/spline/TubeList.h"

namespace platform::render {
namespace {

// Positions go straight to view_projection with no model matrix, so the mesh has to be in world
// space already. The fixed v_params match those GlRenderer gives a shape that neither emits nor
// pulses.
constexpr const char* kTubeVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform vec4 u_color;
void main() {
  v_world = a_position;
  v_normal = a_normal;
  v_local = a_position;
  v_color = u_color;
  v_params = vec4(0.0, 1.0, 0.0, 0.0);
  gl_Position = view_projection * vec4(a_position, 1.0);
}
)";

// The corner comes from gl_VertexID: 0 to 3 give (-1,-1), (1,-1), (-1,1), (1,1), the order a strip
// needs. Halving the size makes it the quad's full width. v_corner stays unturned, so the shape
// rotates with its quad, and adding 0.5 keeps the shape number right after its trip through a
// float.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec4 i_center_size;
layout(location = 1) in vec4 i_color;
layout(location = 2) in vec4 i_rotation_shape;
out vec2 v_corner;
out vec4 v_color;
flat out int v_shape;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
  float c = cos(i_rotation_shape.x);
  float s = sin(i_rotation_shape.x);
  vec2 turned = vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y);
  vec3 world = i_center_size.xyz +
      (camera_right.xyz * turned.x + camera_up.xyz * turned.y) * (0.5 * i_center_size.w);
  v_corner = corner;
  v_color = i_color;
  v_shape = int(i_rotation_shape.y + 0.5);
  gl_Position = view_projection * vec4(world, 1.0);
}
)";

// Coverage of each shape over the quad's corner space [-1, 1]², soft at its edge.
constexpr const char* kParticleFragment = R"(
in vec2 v_corner;
in vec4 v_color;
flat in int v_shape;
out vec4 out_color;
void main() {
  vec2 p = v_corner;
  float r = length(p);
  float a;
  if (v_shape == 1) {         // sparkle: a four-pointed twinkle round a bright core
    vec2 q = abs(p);
    float rays = max(1.0 - smoothstep(0.0, 0.22, q.x) - q.y, 1.0 - smoothstep(0.0, 0.22, q.y) - q.x);
    a = max(rays, 1.0 - smoothstep(0.15, 0.45, r));
  } else if (v_shape == 2) {  // spark: a thin streak
    a = 1.0 - smoothstep(0.7, 1.0, abs(p.y) * 3.0 + abs(p.x));
  } else if (v_shape == 3) {  // star: five points
    float angle = atan(p.y, p.x);
    float edge = 0.55 + 0.35 * cos(5.0 * angle);
    a = 1.0 - smoothstep(edge - 0.12, edge, r);
  } else {                    // soft dot
    a = pow(max(1.0 - r, 0.0), 1.5);
  }
  a = clamp(a, 0.0, 1.0) * v_color.a;
  if (a <= 0.004) discard;
  out_color = vec4(v_color.rgb * a, a);
}
)";

}  // namespace

// GL ignores the name 0 in these calls, so a pass that was never built, or whose Build failed, can
// be destroyed too.
EffectsPass::~EffectsPass() {
  glDeleteVertexArrays(1, &tube_vertex_array_);
  glDeleteBuffers(2, tube_buffers_);
  glDeleteVertexArrays(1, &particle_vertex_array_);
  glDeleteBuffers(1, &particle_buffer_);
}

core::Status EffectsPass::Build() {
  core::Status built =
      BuildWithFrame(tube_program_, "tubes", LitVertex(kTubeVertex).c_str(), LitFragment().c_str());
  if (built)
    built = BuildWithFrame(particle_program_, "particles", kParticleVertex, kParticleFragment);
  // Leaves before any buffer or vertex array is made, so a failed Build has none to release.
  if (!built) return built;
  tube_color_ = glGetUniformLocation(tube_program_.id(), "u_color");

  glGenVertexArrays(1, &tube_vertex_array_);
  glGenBuffers(2, tube_buffers_);
  glBindVertexArray(tube_vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, tube_buffers_[0]);
  PointAttribute(0, 3, sizeof(spline::TubeVertex), offsetof(spline::TubeVertex, position));
  PointAttribute(1, 3, sizeof(spline::TubeVertex), offsetof(spline::TubeVertex, normal));
  // The index buffer binding is part of the bound vertex array's state, so this must happen while
  // the tube array is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, tube_buffers_[1]);

  glGenVertexArrays(1, &particle_vertex_array_);
  glGenBuffers(1, &particle_buffer_);
  glBindVertexArray(particle_vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, particle_buffer_);
  // The order has to follow locations 0 to 2 in kParticleVertex.
  const std::size_t fields[3] = {offsetof(ParticleVertex, center_size),
                                 offsetof(ParticleVertex, color),
                                 offsetof(ParticleVertex, rotation_shape)};
  for (GLuint i = 0; i < 3; ++i)
    PointAttribute(i, 4, sizeof(ParticleVertex), fields[i], AttributeKind::kFloats, 1);
  glBindVertexArray(0);
  return {};
}

// Grows the buffer's store only when the data outgrew it, then writes the data at its start.
void EffectsPass::Upload(GLenum target, GLuint buffer, GLsizeiptr bytes, const void* data,
                         GLsizeiptr& capacity) {
  glBindBuffer(target, buffer);
  // Doubling leaves room for growth: from 0, 1000 bytes reserve 2000, a later 1500 fit, and 2400
  // reserve 4800. The buffer keeps its name, so the vertex arrays that point at it stay valid.
  if (bytes > capacity) {
    capacity = bytes * 2;
    glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(target, 0, bytes, data);
}

int EffectsPass::DrawTubes(core::Scene& scene) {
  const auto* list = scene.FindService<spline::TubeList>();
  if (!list || list->tubes().empty()) return 0;
  int calls = 0;
  glUseProgram(tube_program_.id());
  glBindVertexArray(tube_vertex_array_);
  glDisable(GL_CULL_FACE);  // a thin strand is seen from both sides as it lashes
  for (const spline::TubeRenderer* tube : list->tubes()) {
    // One scratch mesh and one pair of buffers serve every tube in turn. GL runs commands in
    // order, so each draw sees its own data although the next tube overwrites it.
    tube->BuildMesh(tube_mesh_);
    if (tube_mesh_.indices.empty()) continue;
    const glm::vec4 color = tube->material ? tube->material->color : glm::vec4(1);
    glUniform4f(tube_color_, color.r, color.g, color.b, color.a);
    Upload(GL_ARRAY_BUFFER, tube_buffers_[0],
           static_cast<GLsizeiptr>(tube_mesh_.vertices.size() * sizeof(spline::TubeVertex)),
           tube_mesh_.vertices.data(), tube_capacity_[0]);
    Upload(GL_ELEMENT_ARRAY_BUFFER, tube_buffers_[1],
           static_cast<GLsizeiptr>(tube_mesh_.indices.size() * sizeof(std::uint16_t)),
           tube_mesh_.indices.data(), tube_capacity_[1]);
    // Indices are 16-bit, so one tube can address vertices 0 to 65535 at most.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(tube_mesh_.indices.size()), GL_UNSIGNED_SHORT,
                   nullptr);
    ++calls;
  }
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
  return calls;
}

int EffectsPass::DrawParticles(core::Scene& scene) {
  auto* system = scene.FindService<ParticleSystem>();
  if (!system || system->instances().empty()) return 0;
  particles_.clear();
  for (const ParticleInstance& p : system->instances()) {
    particles_.push_back({{p.position.x, p.position.y, p.position.z, p.size},
                          {p.color.r, p.color.g, p.color.b, p.color.a},
                          {p.rotation, static_cast<float>(p.shape), 0, 0}});
  }
  Upload(GL_ARRAY_BUFFER, particle_buffer_,
         static_cast<GLsizeiptr>(particles_.size() * sizeof(ParticleVertex)), particles_.data(),
         particle_capacity_);
  glUseProgram(particle_program_.id());
  glBindVertexArray(particle_vertex_array_);
  // Four strip corners per particle, drawn in list order without sorting. The shader's colour is
  // already multiplied by alpha, so the caller must blend with GL_ONE for the source.
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles_.size()));
  glBindVertexArray(0);
  return 1;
}

}  // namespace platform::render
