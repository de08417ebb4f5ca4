#pragma once

#include <GLES3/gl3.h>

#include "platform/render/PrimitiveMesh.h"

namespace platform::render {

/// Per-instance data of the shape shader: placement, colour and (emissive, rim, unused, unused).
struct ShapeInstance {
  float model[16];
  float color[4];
  float params[4];
};

/// A mesh on the GPU with its vertex array, set up to read per-instance data from `instances`.
class GpuMesh {
 public:
  GpuMesh(const MeshData& data, GLuint instances);
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  /// Draws `count` instances starting at instance `first` of the instance buffer.
  void DrawInstances(int first, int count) const;

 private:
  GLuint vertex_array_ = 0;
  GLuint buffers_[2] = {0, 0};
  GLuint instances_ = 0;
  GLsizei index_count_ = 0;
};

}  // namespace platform::render
