#pragma once

#include <GLES3/gl3.h>

#include <vector>

#include "platform/core/Result.h"
#include "platform/gles/ShaderProgram.h"
#include "platform/spline/TubeRenderer.h"

namespace platform::core {
class Scene;
}

namespace platform::render {

/// What a scene draws apart from its shapes: the tubes (a hair strand along its spline),
/// rebuilt into one buffer each frame and lit like the shapes, and the particles, camera-facing
/// quads in one instanced draw whose shader draws every particle shape. Both reuse their
/// buffers from frame to frame. Needs the current context, like the renderer that owns it.
class EffectsPass {
 public:
  EffectsPass() = default;
  ~EffectsPass();
  EffectsPass(const EffectsPass&) = delete;
  EffectsPass& operator=(const EffectsPass&) = delete;

  core::Status Build();

  /// Opaque, with depth: with the shapes. Returns the draw calls made.
  int DrawTubes(core::Scene& scene);
  /// Blended over everything opaque, writing no depth. Returns the draw calls made.
  int DrawParticles(core::Scene& scene);

 private:
  struct ParticleVertex {
    float center_size[4];
    float color[4];
    float rotation_shape[4];
  };

  void Upload(GLenum target, GLuint buffer, GLsizeiptr bytes, const void* data,
              GLsizeiptr& capacity);

  ShaderProgram tube_program_;
  ShaderProgram particle_program_;
  GLint tube_color_ = -1;
  GLuint tube_vertex_array_ = 0;
  GLuint tube_buffers_[2] = {0, 0};
  GLsizeiptr tube_capacity_[2] = {0, 0};
  GLuint particle_vertex_array_ = 0;
  GLuint particle_buffer_ = 0;
  GLsizeiptr particle_capacity_ = 0;
  spline::TubeMesh tube_mesh_;
  std::vector<ParticleVertex> particles_;
};

}  // namespace platform::render
