#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/SceneSystem.h"
#include "platform/gles/EffectsPass.h"
#include "platform/gles/GpuMesh.h"
#include "platform/gles/PortraitPass.h"
#include "platform/gles/SceneTarget.h"
#include "platform/gles/ShaderProgram.h"
#include "platform/gles/SkinnedPass.h"
#include "platform/gles/TextPass.h"
#include "platform/gles/UiPass.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RgbaImage.h"

namespace platform::core {
class Scene;
}

namespace platform::render {

class DrawList;

/// Draws the scene's draw list through the main camera in the render phase, into the current
/// OpenGL ES 3.0 context: every shape lit (toon bands with a rim light), the outlines, the
/// tubes, a sky behind them, then the blob shadows, the particles, the world's texts and last the
/// interface (UiPass); on a dense screen the world is drawn at half size (SceneTarget) and the
/// texts and the interface at full size over it. Before all that, the portraits the scene's
/// PortraitList waits for. Shapes of one primitive go in one
/// instanced draw from flat arrays reused every frame. Create it
/// (scene.Service<GlRenderer>()) only with a context current, after the scene's DrawList, and check
/// status() before drawing with it.
class GlRenderer : public core::SceneSystem {
 public:
  explicit GlRenderer(core::Scene& scene);
  ~GlRenderer() override;

  /// Why the renderer cannot draw (a shader that failed to build), or ok.
  const core::Status& status() const { return status_; }
  /// Draw calls of the last frame drawn, of its skinned figures alone and of its interface alone.
  int draw_calls() const { return draw_calls_; }
  int figure_draw_calls() const { return figure_draw_calls_; }
  int ui_draw_calls() const { return ui_draw_calls_; }
  /// Triangles of the last frame's skinned figures (a figure seen small draws its far mesh).
  int figure_triangles() const { return skinned_.triangles(); }

  /// While off, the render phase draws nothing; the game runs on and the GPU keeps what it holds.
  void set_drawing(bool on) { drawing_ = on; }
  /// The figures' portraits drawn so far (for the scene's PortraitList, before each frame).
  const PortraitPass& portraits() const { return portraits_; }

  /// Waits until the GPU has drawn everything asked of it (for timing).
  void Finish() const;

  /// Reads the last frame drawn back (before it is swapped away), rows from the top.
  RgbaImage ReadFrame() const;

  void Run(core::FramePhase phase) override;

 private:
  void Draw();
  void Collect();
  void CollectOutlines();
  void DrawShapes(int bucket);
  void DrawSky();
  void DrawInterface();

  core::Scene& scene_;
  DrawList& draw_list_;
  core::Status status_;
  ShaderProgram shapes_;
  ShaderProgram boxes_;  // lit at their corners
  ShaderProgram shadows_;
  ShaderProgram sky_;
  GLuint frame_buffer_ = 0;  // the uniform block
  GLuint instance_buffer_ = 0;
  GLsizeiptr instance_capacity_ = 0;
  GLuint empty_vertex_array_ = 0;
  std::vector<std::unique_ptr<GpuMesh>> meshes_;  // one per Primitive
  // This frame's instances, one list per primitive, then the shadows, then the outlines one list
  // per primitive; kept for the next frame.
  std::array<std::vector<ShapeInstance>, 2 * kPrimitiveCount + 1> buckets_;
  std::array<int, 2 * kPrimitiveCount + 1> firsts_{};  // where each bucket starts in packed_
  std::vector<ShapeInstance> packed_;
  std::vector<MeshRenderer*> outlined_;  // scratch of CollectOutlines
  SceneTarget scene_target_;
  EffectsPass effects_;
  TextPass text_;
  UiPass ui_;
  SkinnedPass skinned_;
  PortraitPass portraits_;
  int draw_calls_ = 0;
  int figure_draw_calls_ = 0;
  int ui_draw_calls_ = 0;
  bool mirrored_ = false;
  bool drawing_ = true;
};

}  // namespace platform::render
