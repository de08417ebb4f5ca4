/*
 * Keeps a drawing in an off-screen texture and copies it back over the frame in one draw. Drawing
 * is bracketed by BeginDrawing and EndDrawing, with Cover called in between for the areas touched;
 * EndDrawing turns the marked tiles into rectangles, which Lay reuses until the next drawing.
 * Resize runs when the size changes, and makes the texture that Build leaves out.
 */
#include "platform/gles/UiLayer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "platform/gles/VertexAttribute.h"

namespace platform::render {
namespace {

constexpr const char* kLayVertex = R"(#version 300 es
uniform mat4 u_transform;
layout(location = 0) in vec2 a_position;
void main() { gl_Position = u_transform * vec4(a_position, 0.0, 1.0); }
)";

// Pixel for pixel: the layer is the screen's size.
constexpr const char* kLayFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_layer;
out vec4 o_color;
void main() { o_color = texelFetch(u_layer, ivec2(gl_FragCoord.xy), 0); }
)";

}  // namespace

UiLayer::~UiLayer() {
  glDeleteTextures(1, &texture_);
  glDeleteFramebuffers(1, &frame_buffer_);
  glDeleteVertexArrays(1, &vertex_array_);
  glDeleteBuffers(1, &vertex_buffer_);
}

core::Status UiLayer::Build() {
  if (auto built = ShaderProgram::BuildInto(program_, "interface layer", kLayVertex, kLayFragment);
      !built)
    return built;
  transform_uniform_ = program_.Uniform("u_transform");
  program_.UseSamplers("u_layer");
  glGenFramebuffers(1, &frame_buffer_);
  glGenVertexArrays(1, &vertex_array_);
  glGenBuffers(1, &vertex_buffer_);
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  PointAttribute(0, 2, 2 * sizeof(float), 0);
  glBindVertexArray(0);
  return {};
}

void UiLayer::Resize(glm::ivec2 size) {
  size_ = size;
  // Rounds up so that a partial tile at the edge counts: 100 pixels give (100 + 31) / 32 = 4
  // tiles.
  tiles_ = (size + kTile - 1) / kTile;
  covered_.assign(static_cast<std::size_t>(tiles_.x) * tiles_.y, 0);
  if (texture_ == 0) glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
}

void UiLayer::BeginDrawing(glm::ivec2 size) {
  // Saved before Resize, which binds the layer's own frame buffer.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_frame_buffer_);
  if (size != size_) Resize(size);
  glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer_);
  std::fill(covered_.begin(), covered_.end(), 0);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Marks whole tiles, so a shape from (40, 10) to (70.5, 30) takes columns 1 to 2 of row 0. Shapes
// wholly off the screen are dropped first, as clamping would otherwise mark edge tiles for them.
void UiLayer::Cover(glm::vec2 min, glm::vec2 max) {
  if (max.x < 0 || max.y < 0 || min.x >= size_.x || min.y >= size_.y) return;
  const glm::ivec2 last = tiles_ - 1;
  const glm::ivec2 from = glm::clamp(glm::ivec2(glm::max(min, glm::vec2(0))) / kTile, {0, 0}, last);
  const glm::ivec2 to = glm::clamp(glm::ivec2(glm::ceil(max)) / kTile, {0, 0}, last);
  for (int y = from.y; y <= to.y; ++y) {
    std::fill_n(covered_.begin() + y * tiles_.x + from.x, to.x - from.x + 1, 1);
  }
}

void UiLayer::EndDrawing() {
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_frame_buffer_));
  // Needs the Cover calls done, as later ones would not reach the rectangles.
  BuildRuns();
  drawn_ = true;
}

// One rectangle per run of covered tiles along a row.
void UiLayer::BuildRuns() {
  // A tile falls in one run at most, so the rectangles never overlap and no pixel is blended twice
  // when laid.
  runs_.clear();
  for (int y = 0; y < tiles_.y; ++y) {
    for (int x = 0; x < tiles_.x;) {
      if (!covered_[y * tiles_.x + x]) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < tiles_.x && covered_[y * tiles_.x + x]) ++x;
      const float x0 = static_cast<float>(first * kTile);
      // Cut off at the screen's edge: on a screen 100 pixels wide, a run over tiles 2 and 3 goes
      // from 64 to 100, not 128.
      const float x1 = static_cast<float>(std::min(x * kTile, size_.x));
      const float y0 = static_cast<float>(y * kTile);
      const float y1 = static_cast<float>(std::min((y + 1) * kTile, size_.y));
      runs_.insert(runs_.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(runs_.size() * sizeof(float)), runs_.data(),
               GL_DYNAMIC_DRAW);
}

int UiLayer::Lay() {
  if (!drawn_ || runs_.empty()) return 0;
  glUseProgram(program_.id());
  const glm::mat4 transform =
      glm::ortho(0.0f, static_cast<float>(size_.x), 0.0f, static_cast<float>(size_.y), -1.0f, 1.0f);
  glUniformMatrix4fv(transform_uniform_, 1, GL_FALSE, glm::value_ptr(transform));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vertex_array_);
  // Two floats make a vertex, so one run's 12 floats give 6 vertices.
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(runs_.size() / 2));
  glBindVertexArray(0);
  return 1;
}

}  // namespace platform::render
