#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <glm/mat4x4.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Result.h"
#include "platform/figure/FigureSkinning.h"
#include "platform/gles/ShaderProgram.h"
#include "platform/render/FigureDetail.h"

namespace platform::render {

class DrawList;
class Outline;
class SkinnedMeshRenderer;

inline constexpr int kMaxJoints = 64;
inline constexpr int kMaxBlendShapes = 8;
inline constexpr int kMaxMaterialSlots = 16;

/// A figure mesh on the GPU: one vertex array (position, normal, four joints and weights, the
/// material slot), its indices, and its blend-shape deltas in an RGBA32F texture, target after
/// target, read by vertex index.
class SkinnedGpuMesh {
 public:
  explicit SkinnedGpuMesh(const figure::FigureMesh& mesh);
  ~SkinnedGpuMesh();
  SkinnedGpuMesh(const SkinnedGpuMesh&) = delete;
  SkinnedGpuMesh& operator=(const SkinnedGpuMesh&) = delete;

  GLuint vertex_array() const { return vertex_array_; }
  GLuint deltas() const { return deltas_; }
  GLsizei vertex_count() const { return vertex_count_; }
  GLsizei index_count() const { return index_count_; }
  int target_count() const { return target_count_; }
  /// From the lowest vertex to the highest, in figure units.
  float height() const { return height_; }

 private:
  GLuint vertex_array_ = 0;
  GLuint buffers_[2] = {0, 0};
  GLuint deltas_ = 0;
  GLsizei vertex_count_ = 0;
  GLsizei index_count_ = 0;
  int target_count_ = 0;
  float height_ = 0;
};

/// Draws the draw list's skinned meshes, skinned and blended on the GPU, toon-lit like the
/// shapes, one draw per mesh (its material slots are a vertex attribute); then the outlined
/// objects' skinned meshes again, pushed out along their normals and seen from inside. A figure
/// seen small is drawn with its far mesh (MeshForHeight).
class SkinnedPass {
 public:
  SkinnedPass();
  ~SkinnedPass();
  SkinnedPass(const SkinnedPass&) = delete;
  SkinnedPass& operator=(const SkinnedPass&) = delete;

  core::Status Build();
  /// Draw calls made. Expects the frame block bound and depth testing on, and `view` to be the
  /// frame's.
  int Draw(const DrawList& list, const ViewScale& view);
  /// Triangles of the last Draw's meshes, far or near as drawn.
  int triangles() const { return triangles_; }

  /// Skins `mesh` exactly as a draw does (glTF morph weights, figure space) and reads the
  /// vertices back through transform feedback: for checking against the CPU reference.
  /// One mesh posed by `palette` (figure to world), blended by view weights (0 to 100, by shape)
  /// and lit in a colour by slot; or, with `hull`'s alpha above 0, its hull pushed out `push`
  /// along the normals in that colour. Expects the frame block bound and depth testing on.
  void DrawPosed(const figure::FigureMesh& mesh, const std::vector<glm::mat4>& palette,
                 const std::vector<float>& view_weights, const std::vector<glm::vec4>& colors,
                 glm::vec4 hull = glm::vec4(0), float push = 0);

  core::Result<figure::SkinnedVertices> Capture(const figure::FigureMesh& mesh,
                                                const std::vector<glm::mat4>& joint_matrices,
                                                const std::vector<float>& morph_weights);

 private:
  struct Uniforms {
    GLint vertex_count = -1, target_count = -1, morph = -1, morph_target = -1, colors = -1,
          params = -1, push = -1, outline = -1, deltas = -1;
  };
  struct Item {
    const SkinnedMeshRenderer* mesh = nullptr;
    const Outline* outline = nullptr;
    const figure::FigureMesh* drawn = nullptr;  // the renderer's mesh or its far one
  };

  const SkinnedGpuMesh& Upload(const figure::FigureMesh& mesh);
  static Uniforms Locate(const ShaderProgram& program);
  void Collect(const DrawList& list, const ViewScale& view);
  void SetShape(const Uniforms& u, const SkinnedGpuMesh& gpu, const float* morph_weights,
                int morph_count) const;

  ShaderProgram program_;
  ShaderProgram capture_;
  Uniforms uniforms_, capture_uniforms_;
  GLuint joints_buffer_ = 0;
  GLuint posed_joints_ = 0;  // DrawPosed's palette
  GLsizeiptr joints_capacity_ = 0;
  std::unordered_map<const figure::FigureMesh*, std::unique_ptr<SkinnedGpuMesh>> meshes_;
  // Kept from frame to frame.
  std::vector<Item> items_;
  std::vector<SkinnedMeshRenderer*> outlined_;
  std::vector<glm::mat4> palettes_;  // kMaxJoints per item
  int triangles_ = 0;
};

}  // namespace platform::render
