/*
 * Draws text labels as textured quads whose fragment shader turns a sampled distance field into a
 * smooth edge. The world and screen draws collect the labels of their own space with an order and
 * a placement, then share one path: sort, upload the atlases if needed, and for each font face
 * gather that face's vertices and send them in one draw. Build must have succeeded first, as the
 * draws rely on its program and vertex array.
 */
#include "platform/gles/TextPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/gles/LabelPasses.h"
#include "platform/gles/VertexAttribute.h"
#include "platform/render/Screen.h"
#include "platform/render/TextStyle.h"
#include "platform/widgets/LayoutGeometry.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"
#include "platform/widgets/TextList.h"

namespace platform::render {
namespace {

// The maths of assets/shaders/text.vert and text.frag, with each pass's colour, edge and
// softness carried by the vertices so that many texts and passes go in one draw.
constexpr const char* kTextVertex = R"(#version 300 es
uniform mat4 u_transform;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec3 a_edge;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_edge;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_edge = a_edge;
  gl_Position = u_transform * vec4(a_position, 1.0);
}
)";

// Coverage rises across a band round the edge value and falls again round the cut, leaving the
// inside beyond it empty. With an edge of 0.5 and a width of 0.1, a field of 0.4 gives 0, 0.5 a
// half and 0.6 the full 1, before the cut. The floor of 1/512 keeps smoothstep's two limits apart,
// as its result is undefined when they meet.
constexpr const char* kTextFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_atlas;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_edge;
out vec4 o_color;
void main() {
  float field = texture(u_atlas, v_uv).r;
  float width = max(max(0.5 * fwidth(field), v_edge.y), 1.0 / 512.0);
  float coverage = smoothstep(v_edge.x - width, v_edge.x + width, field) *
      (1.0 - smoothstep(v_edge.z - width, v_edge.z + width, field));
  o_color = vec4(v_color.rgb, v_color.a * coverage);
}
)";

std::uint8_t Channel(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

bool Drawable(const ui::TextLabel& label, ui::TextSpace space) {
  return label.space == space && label.alpha() > 0 && label.size > 0 && !label.text().empty();
}

}  // namespace

TextPass::~TextPass() {
  glDeleteVertexArrays(1, &vertex_array_);
  glDeleteBuffers(1, &vertex_buffer_);
  glDeleteBuffers(1, &index_buffer_);
  glDeleteTextures(kFontFaceCount, atlases_.data());
}

core::Status TextPass::Build() {
  if (auto built = ShaderProgram::BuildInto(program_, "text", kTextVertex, kTextFragment); !built)
    return built;
  transform_uniform_ = program_.Uniform("u_transform");
  program_.UseSamplers("u_atlas");

  glGenVertexArrays(1, &vertex_array_);
  glGenBuffers(1, &vertex_buffer_);
  glGenBuffers(1, &index_buffer_);
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  PointAttribute(0, 3, sizeof(Vertex), offsetof(Vertex, position));
  PointAttribute(1, 2, sizeof(Vertex), offsetof(Vertex, uv));
  PointAttribute(2, 4, sizeof(Vertex), offsetof(Vertex, color), AttributeKind::kNormalizedBytes);
  PointAttribute(3, 3, sizeof(Vertex), offsetof(Vertex, edge));
  // The element buffer binding belongs to the vertex array, so it is made while that is bound;
  // Flush then finds its indices through the vertex array alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
  glBindVertexArray(0);
  return {};
}

// Once per font set: the atlases never change while it lives.
void TextPass::UploadAtlases(const FontSet& fonts) {
  if (uploaded_ == &fonts) return;
  if (atlases_[0] == 0) glGenTextures(kFontFaceCount, atlases_.data());
  // Atlas rows are single bytes with no padding. At the default alignment of 4, a row 101 texels
  // wide would be read as 104 bytes and the rows after it would slip; the default is put back
  // after the loop.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int f = 0; f < kFontFaceCount; ++f) {
    const SdfAtlas& atlas = fonts.face(static_cast<FontFace>(f)).atlas();
    glBindTexture(GL_TEXTURE_2D, atlases_[f]);
    // The first row at t = 0, as the glyphs' texture coordinates count from it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.texels.data());
    // Level 0 alone is filled, so the filter must not ask for mipmaps, or the texture would be
    // incomplete. Linear filtering also blends the distances between texels, which keeps enlarged
    // edges smooth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  uploaded_ = &fonts;
}

// Places the corners on the CPU, so labels with different placements can share one buffer and one
// transform. The layer's offset is added before the placement and so turns and scales with the
// label. With depth testing off, the order of appending decides what covers what.
void TextPass::Append(const ui::TextLabel& label, const Font& font, const glm::mat4& placement) {
  ForEachLabelPass(label, font, label.size, quads_,
                   [&](const TextQuad& q, const TextLayer& layer, float cut) {
                     const std::uint8_t color[4] = {Channel(layer.color.r), Channel(layer.color.g),
                                                    Channel(layer.color.b), Channel(layer.color.a)};
                     const auto add = [&](glm::vec2 corner, glm::vec2 uv) {
                       const glm::vec4 at = placement * glm::vec4(corner + layer.offset, 0, 1);
                       vertices_.push_back({{at.x, at.y, at.z},
                                            {uv.x, uv.y},
                                            {color[0], color[1], color[2], color[3]},
                                            {layer.edge, layer.softness, cut}});
                     };
                     // Corners run bottom left, bottom right, top right, top left. Texture rows
                     // count down from a glyph's top, so the lower corners take their v from
                     // uv_bottom_right.
                     add(q.min, {q.uv_top_left.x, q.uv_bottom_right.y});
                     add({q.max.x, q.min.y}, q.uv_bottom_right);
                     add(q.max, {q.uv_bottom_right.x, q.uv_top_left.y});
                     add({q.min.x, q.max.y}, q.uv_top_left);
                   });
}

// Expects the program in use and texture unit 0 active, as DrawSorted leaves them. Eight vertices
// are 2 quads and 12 indices. The list is emptied afterwards so that the next face starts from
// nothing.
int TextPass::Flush(const glm::mat4& transform, FontFace face) {
  if (vertices_.empty()) return 0;
  const std::size_t quads = vertices_.size() / 4;
  glBindVertexArray(vertex_array_);
  const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex));
  stream_.Upload(vertex_buffer_, vertices_.data(), bytes, quads);
  glUniformMatrix4fv(transform_uniform_, 1, GL_FALSE, glm::value_ptr(transform));
  glBindTexture(GL_TEXTURE_2D, atlases_[static_cast<int>(face)]);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
  vertices_.clear();
  return 1;
}

// The entries from the highest order down, one draw per face: texts overlap in that order, and
// each text's passes overlap back to front.
int TextPass::DrawSorted(const FontSet& fonts, const glm::mat4& transform) {
  if (entries_.empty()) return 0;
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.order > b.order; });
  UploadAtlases(fonts);
  glUseProgram(program_.id());
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  int calls = 0;
  // The sorted list is walked once per face, so the order holds within a face; text of a later
  // face lands over text of an earlier one.
  for (int f = 0; f < kFontFaceCount; ++f) {
    const auto face = static_cast<FontFace>(f);
    for (const Entry& entry : entries_) {
      if (entry.label->face == face) Append(*entry.label, fonts.face(face), entry.placement);
    }
    calls += Flush(transform, face);
  }
  entries_.clear();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
  return calls;
}

int TextPass::DrawWorld(const ui::TextList& list, const glm::mat4& view_projection,
                        glm::vec3 camera_position) {
  const FontSet* fonts = list.fonts();
  if (!fonts) return 0;
  entries_.clear();
  for (const ui::TextLabel* label : list.labels()) {
    if (!Drawable(*label, ui::TextSpace::kWorld)) continue;
    const core::Transform& placement = label->transform();
    const glm::vec3 offset = placement.position() - camera_position;
    // Squared distances sort like distances without a root: labels 3 and 5 units away get 9 and
    // 25, and the farther is drawn first.
    entries_.push_back({glm::dot(offset, offset), label, placement.local_to_world_matrix()});
  }
  return DrawSorted(*fonts, view_projection);
}

int TextPass::DrawScreen(const ui::TextList& list, const Screen& screen) {
  const FontSet* fonts = list.fonts();
  if (!fonts || screen.height() <= 0) return 0;
  entries_.clear();
  float order = 0;
  for (const ui::TextLabel* label : list.labels()) {
    if (!Drawable(*label, ui::TextSpace::kScreen)) continue;
    const auto* rect = label->game_object().GetComponent<ui::LayoutRect>();
    if (!rect) continue;
    // Where the screen shows the rect, in pixels, at the rect's scale.
    const ui::ScreenRect shown = ui::OnScreen(screen, *rect);
    // Scales first, then moves: with a scale of 2 and a centre of (400, 300), the label's point
    // (10, 5) lands on pixel (420, 310).
    const glm::mat4 placement = glm::scale(glm::translate(glm::mat4(1), glm::vec3(shown.center, 0)),
                                           glm::vec3(shown.scale, shown.scale, 1));
    // Orders count down -1, -2, -3, so the descending sort keeps the list's order and later labels
    // cover earlier ones of the same face.
    entries_.push_back({order -= 1, label, placement});
  }
  return DrawSorted(*fonts, glm::ortho(0.0f, static_cast<float>(screen.width()), 0.0f,
                                       static_cast<float>(screen.height()), -1.0f, 1.0f));
}

}  // namespace platform::render
