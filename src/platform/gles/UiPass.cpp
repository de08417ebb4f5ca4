/*
 * Turns the interface's object trees into quads, draws them into a cached layer and lays that
 * layer over the frame. Draw resets the frame's lists, Walk descends each tree and adds images and
 * labels in painting order, and EndBatch cuts the vertices into runs that fit the texture units.
 * The finished lists are then compared with those last drawn: a difference in content or screen
 * size makes DrawLayer run again, while an unchanged interface costs the walk and at most one draw
 * call. Build must come first.
 */
#include "platform/gles/UiPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/gles/LabelPasses.h"
#include "platform/gles/TextPass.h"
#include "platform/gles/UiShader.h"
#include "platform/gles/VertexAttribute.h"
#include "platform/render/FontSet.h"
#include "platform/render/Screen.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutGeometry.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"
#include "platform/widgets/Toggle.h"

namespace platform::render {
namespace {

// Multiplies the colour while held and is inherited, so a held toggle inside a held button ends at
// 0.8 * 0.8 = 0.64.
constexpr float kHeldShade = 0.8f;
constexpr float kOffGrey = 0.6f;
// Room round a shape for its smoothed edge, in layout units.
constexpr float kEdgeRoom = 3.0f;

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

void Channels(glm::vec4 color, std::uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<std::uint8_t>(std::lround(std::clamp(color[i], 0.0f, 1.0f) * 255.0f));
  }
}

bool Running(const core::Component* component) {
  return component && component->is_active_and_enabled();
}

}  // namespace

UiPass::~UiPass() {
  glDeleteVertexArrays(1, &vertex_array_);
  glDeleteBuffers(1, &vertex_buffer_);
  glDeleteBuffers(1, &index_buffer_);
}

core::Status UiPass::Build() {
  if (auto built = ShaderProgram::BuildInto(program_, "interface", kUiVertex, kUiFragment); !built)
    return built;
  transform_uniform_ = program_.Uniform("u_transform");
  // Slots count the font faces first and the pictures after them; DrawLayer binds the texture
  // units in that order and PictureSlot numbers from it.
  program_.UseSamplers("u_textures", kFontFaceCount + kPictureSlots);

  glGenVertexArrays(1, &vertex_array_);
  glGenBuffers(1, &vertex_buffer_);
  glGenBuffers(1, &index_buffer_);
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  PointAttribute(0, 2, sizeof(Vertex), offsetof(Vertex, position));
  PointAttribute(1, 2, sizeof(Vertex), offsetof(Vertex, local));
  PointAttribute(2, 4, sizeof(Vertex), offsetof(Vertex, rect));
  PointAttribute(3, 4, sizeof(Vertex), offsetof(Vertex, extra));
  PointAttribute(4, 4, sizeof(Vertex), offsetof(Vertex, fill), AttributeKind::kNormalizedBytes);
  PointAttribute(5, 4, sizeof(Vertex), offsetof(Vertex, line), AttributeKind::kNormalizedBytes);
  // Codes for shape, slot and flags, which must reach the shader as whole numbers and not scaled
  // to 0 to 1 like the colours.
  PointAttribute(6, 4, sizeof(Vertex), offsetof(Vertex, kind), AttributeKind::kIntegerBytes);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
  glBindVertexArray(0);
  return layer_.Build();
}

int UiPass::Draw(const core::Scene& scene, const Screen& screen, const FontSet* fonts,
                 TextPass& text) {
  if (screen.height() <= 0) return 0;
  fonts_ = fonts;
  text_ = &text;
  if (fonts) text.UploadAtlases(*fonts);
  vertices_.clear();
  batches_.clear();
  batch_start_ = 0;
  picture_count_ = 0;
  calls_ = 0;
  // Drawn in screen pixels: each rect sits where the layout's anchoring puts it on this screen.
  screen_ = &screen;
  screen_size_ = {static_cast<float>(screen.width()), static_cast<float>(screen.height())};
  // Only trees rooted in a rect are interface: the world's objects are not walked.
  for (const auto& root : scene.roots()) {
    if (root->GetComponent<ui::LayoutRect>()) Walk(*root, Frame{});
  }
  EndBatch();
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Premultiplied blending, used both for drawing into the layer and for laying it: the layer's
  // colours already carry their alpha, and weighting by it again would darken soft edges.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  const glm::ivec2 size(screen.width(), screen.height());
  if (!layer_.Holds(size) || !SameAsDrawn()) DrawLayer(size);
  calls_ += layer_.Lay();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  return calls_;
}

// The frame is passed by value: a child starts from what its parent left, and siblings cannot
// affect one another. An object that is inactive or about to be destroyed hides its whole subtree.
// An object's image comes before its label, and both before its children, so that later ones cover
// earlier ones.
void UiPass::Walk(const core::GameObject& object, Frame frame) {
  if (!object.active_self() || object.destroy_pending()) return;
  const auto* rect = object.GetComponent<ui::LayoutRect>();
  if (rect && (rect->anchor() || !frame.placed)) {
    // An anchored rect (and a tree's root) is placed by the layout itself, as touches find it.
    const ui::ScreenRect shown = ui::OnScreen(*screen_, *rect);
    frame.origin = shown.center;
    frame.unit = shown.scale;
    frame.placed = true;
  } else if (rect) {
    // The parent's scale still stands in the frame here, so an offset of 10 under a scale of 2
    // moves 20 pixels.
    frame.origin += frame.scale * rect->anchored_position();
  }
  // Zoom builds up from the local x scales down the tree, while the unit is replaced at each
  // anchored rect: a unit of 2 and a zoom of 1.5 give 3 pixels per layout unit.
  frame.zoom *= object.transform().local_scale().x;
  frame.scale = frame.unit * frame.zoom;
  const float scale = frame.scale;
  const auto* button = object.GetComponent<ui::Button>();
  if (Running(button)) {
    if (!button->interactable) frame.grey = 1;
    if (button->pressed()) frame.shade *= kHeldShade;
  }
  const auto* toggle = object.GetComponent<ui::Toggle>();
  if (Running(toggle)) {
    if (!toggle->interactable) frame.grey = 1;
    // The larger grey wins, so a disabled toggle that is off stays at 1 and does not drop to 0.6.
    if (!toggle->is_on()) frame.grey = std::max(frame.grey, kOffGrey);
    if (toggle->pressed()) frame.shade *= kHeldShade;
  }
  if (rect) {
    const auto* image = object.GetComponent<ui::Image>();
    if (Running(image)) AddImage(*image, frame.origin, rect->size() * scale, frame);
    const auto* label = object.GetComponent<ui::TextLabel>();
    if (Running(label) && label->space == ui::TextSpace::kScreen) {
      AddLabel(*label, frame.origin, frame);
    }
  }
  for (const auto& child : object.children()) Walk(*child, frame);
}

// Shades first, then greys from the shaded brightness. At full grey, white becomes 0.75 and black
// 0.35; alpha passes through untouched.
glm::vec4 UiPass::Tint(glm::vec4 color, const Frame& frame) {
  glm::vec3 rgb = glm::vec3(color) * frame.shade;
  const float luma = glm::dot(rgb, glm::vec3(0.3f, 0.59f, 0.11f));
  // Greyed towards a mid grey, so a disabled button reads as one on dark and light alike.
  rgb = glm::mix(rgb, glm::vec3(0.35f + 0.4f * luma), frame.grey);
  return {rgb, color.a};
}

// Adds up to four quads from back to front: scrim, shadow, the image itself, and the icon of a
// picture still waiting for its texture.
void UiPass::AddImage(const ui::Image& image, glm::vec2 centre, glm::vec2 size,
                      const Frame& frame) {
  const ui::ImageLook& look = image.look;
  const float alpha = image.alpha();
  if (alpha <= 0 || size.x <= 0 || size.y <= 0) return;
  centre += look.offset * frame.scale;
  const float amount = image.fill_amount();
  const bool radial = look.fill_method == ui::FillMethod::kRadial;
  if (amount <= 0) return;
  // Moving the centre by half of what is lost keeps the left edge still: 200 wide at 0.25 shifts
  // by 75 and shrinks to 50. The centre goes first, as it needs the full width.
  if (!radial && amount < 1) {
    // A bar grows from the left with its round ends.
    centre.x -= size.x * (1 - amount) * 0.5f;
    size.x *= amount;
  }
  if (look.scrim.a > 0) {
    Quad scrim;
    scrim.half = screen_size_ * 0.5f;
    scrim.centre = scrim.half;
    scrim.fill = Tint(look.scrim, frame);
    scrim.fill.a *= alpha;
    AddQuad(scrim);
  }
  Quad quad;
  quad.centre = centre;
  quad.half = size * 0.5f;
  // Capped at half the shorter side, so a radius of 20 on a 100 by 24 shape becomes 12.
  quad.radius = std::min(look.corner_radius * frame.scale, std::min(quad.half.x, quad.half.y));
  quad.shape = static_cast<std::uint8_t>(look.shape);
  if (look.shadow.a > 0) {
    // Copied before the outline, fill and texture slot are set, so the shadow takes only the place
    // and form.
    Quad shadow = quad;
    shadow.centre += look.shadow_offset * frame.scale;
    shadow.softness = std::max(look.shadow_softness * frame.scale, 1.0f);
    shadow.fill = Tint(look.shadow, frame);
    shadow.fill.a *= alpha;
    shadow.flags = kUiShadow;
    AddQuad(shadow);
  }
  quad.outline = look.outline_width * frame.scale;
  quad.line = Tint(look.outline, frame);
  quad.line.a *= alpha;
  const bool waiting = look.placeholder && image.texture == 0;
  quad.fill = Tint(waiting ? look.placeholder_tile : image.color(), frame);
  if (waiting) quad.fill.a *= alpha;
  // A picture keeps its own colours.
  quad.gloss = image.texture != 0 ? 0.0f : look.gloss;
  quad.fill_amount = amount;
  if (radial && amount < 1) quad.flags = kUiRadial;
  // May close the batch, so it runs before this quad's vertices are added; they must fall in the
  // batch that holds their picture.
  if (image.texture != 0) quad.slot = PictureSlot(image.texture);
  AddQuad(quad);
  if (waiting) {
    Quad icon;
    icon.centre = centre;
    icon.half = glm::vec2(0.7f * std::min(quad.half.x, quad.half.y));
    icon.shape = static_cast<std::uint8_t>(look.placeholder_icon);
    icon.fill = Tint(look.placeholder_color, frame);
    icon.fill.a *= alpha;
    AddQuad(icon);
  }
}

// Lays the text out at its size in pixels, so corners need only be moved to the centre. Glyphs
// share the images' vertex format and list, marked as kUiGlyph with the face as texture slot,
// which lets text and images keep their painting order within one batch.
void UiPass::AddLabel(const ui::TextLabel& label, glm::vec2 centre, const Frame& frame) {
  if (!fonts_ || label.alpha() <= 0 || label.size <= 0 || label.text().empty()) return;
  const auto face = static_cast<std::uint8_t>(label.face);
  ForEachLabelPass(label, fonts_->face(label.face), label.size * frame.scale, quads_,
                   [&](const TextQuad& q, const TextLayer& layer, float cut) {
                     std::uint8_t color[4];
                     Channels(Tint(layer.color, frame), color);
                     const auto add = [&](glm::vec2 corner, glm::vec2 uv) {
                       const glm::vec2 at = centre + corner + layer.offset;
                       vertices_.push_back({{at.x, at.y},
                                            {uv.x, uv.y},
                                            {layer.edge, layer.softness, cut, 0},
                                            {0, 0, 0, 0},
                                            {color[0], color[1], color[2], color[3]},
                                            {0, 0, 0, 0},
                                            {static_cast<std::uint8_t>(kUiGlyph), face, 0, 0}});
                     };
                     add(q.min, {q.uv_top_left.x, q.uv_bottom_right.y});
                     add({q.max.x, q.min.y}, q.uv_bottom_right);
                     add(q.max, {q.uv_bottom_right.x, q.uv_top_left.y});
                     add({q.min.x, q.max.y}, q.uv_top_left);
                   });
}

void UiPass::AddQuad(const Quad& quad) {
  // Zeroed so that entries not set below compare equal from frame to frame in SameAsDrawn.
  Vertex vertex{};
  vertex.rect[0] = quad.half.x;
  vertex.rect[1] = quad.half.y;
  vertex.rect[2] = quad.radius;
  vertex.rect[3] = quad.outline;
  vertex.extra[0] = quad.softness;
  vertex.extra[1] = quad.fill_amount;
  vertex.extra[2] = quad.gloss;
  Channels(quad.fill, vertex.fill);
  Channels(quad.line, vertex.line);
  vertex.kind[0] = quad.shape;
  vertex.kind[1] = quad.slot;
  vertex.kind[2] = quad.flags;
  // Wider than the shape by its blur and the edge room: a half width of 50 with a softness of 4
  // reaches 57.
  const glm::vec2 reach = quad.half + quad.softness + kEdgeRoom;
  for (const glm::vec2 corner :
       {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
    const glm::vec2 local = corner * reach;
    vertex.position[0] = quad.centre.x + local.x;
    vertex.position[1] = quad.centre.y + local.y;
    vertex.local[0] = local.x;
    vertex.local[1] = local.y;
    vertices_.push_back(vertex);
  }
}

std::uint8_t UiPass::PictureSlot(GLuint texture) {
  for (int i = 0; i < picture_count_; ++i) {
    if (pictures_[i] == texture) return static_cast<std::uint8_t>(kFontFaceCount + i);
  }
  // A full table starts a new batch, which empties it, so the picture takes the first slot again.
  if (picture_count_ == kPictureSlots) EndBatch();
  pictures_[picture_count_] = texture;
  return static_cast<std::uint8_t>(kFontFaceCount + picture_count_++);
}

void UiPass::EndBatch() {
  if (vertices_.size() == batch_start_) return;
  Batch& batch = batches_.emplace_back();
  batch.first_quad = batch_start_ / 4;
  batch.quads = (vertices_.size() - batch_start_) / 4;
  batch.pictures = pictures_;
  batch.picture_count = picture_count_;
  // Names left from an earlier batch are wiped, so they cannot make equal batches compare as
  // different.
  std::fill(batch.pictures.begin() + picture_count_, batch.pictures.end(), 0);
  batch_start_ = vertices_.size();
  picture_count_ = 0;
}

// The cheap tests come first; the bytes are compared only once the counts match, which keeps
// memcmp inside both lists.
bool UiPass::SameAsDrawn() const {
  if (fonts_ != drawn_fonts_ || batches_ != drawn_batches_) return false;
  if (vertices_.size() != drawn_vertices_.size()) return false;
  // memcmp wants real pointers, even for no bytes.
  return vertices_.empty() || std::memcmp(vertices_.data(), drawn_vertices_.data(),
                                          vertices_.size() * sizeof(Vertex)) == 0;
}

void UiPass::DrawLayer(glm::ivec2 size) {
  layer_.BeginDrawing(size);
  glUseProgram(program_.id());
  const glm::mat4 transform = glm::ortho(0.0f, screen_size_.x, 0.0f, screen_size_.y, -1.0f, 1.0f);
  glUniformMatrix4fv(transform_uniform_, 1, GL_FALSE, glm::value_ptr(transform));
  if (!vertices_.empty()) {
    glBindVertexArray(vertex_array_);
    const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex));
    stream_.Upload(vertex_buffer_, vertices_.data(), bytes, vertices_.size() / 4);
  }
  for (int f = 0; f < kFontFaceCount; ++f) {
    glActiveTexture(GL_TEXTURE0 + f);
    glBindTexture(GL_TEXTURE_2D, fonts_ ? text_->atlas(static_cast<FontFace>(f)) : 0);
  }
  for (const Batch& batch : batches_) {
    for (int i = 0; i < batch.picture_count; ++i) {
      glActiveTexture(GL_TEXTURE0 + kFontFaceCount + i);
      glBindTexture(GL_TEXTURE_2D, batch.pictures[i]);
    }
    // Batches share one index buffer: a batch starting at quad 5 begins at index 30, byte 120.
    const std::size_t first_index = batch.first_quad * 6;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quads * 6), GL_UNSIGNED_INT,
                   Offset(first_index * sizeof(std::uint32_t)));
    ++calls_;
  }
  glActiveTexture(GL_TEXTURE0);
  // Covers each quad's bounding box, blurred margin included. It must happen before EndDrawing,
  // which builds the rectangles to lay.
  for (std::size_t v = 0; v + 3 < vertices_.size(); v += 4) {
    glm::vec2 low(vertices_[v].position[0], vertices_[v].position[1]);
    glm::vec2 high = low;
    for (std::size_t c = v + 1; c < v + 4; ++c) {
      const glm::vec2 at(vertices_[c].position[0], vertices_[c].position[1]);
      low = glm::min(low, at);
      high = glm::max(high, at);
    }
    layer_.Cover(low, high);
  }
  layer_.EndDrawing();
  drawn_vertices_ = vertices_;
  drawn_batches_ = batches_;
  drawn_fonts_ = fonts_;
}

}  // namespace platform::render
