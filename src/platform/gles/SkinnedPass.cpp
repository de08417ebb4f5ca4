/*
 * Draws skinned, blended figures by doing the vertex work in the shader. Each mesh is uploaded
 * once, on first use, and found again by its address. A frame's draw first gathers the figures and
 * outline hulls, picks a near or far mesh for each and multiplies placement into the joint
 * matrices, then uploads the palettes together and issues one draw per item. Posing a single mesh
 * and reading vertices back use the same vertex source and the same shape setup. Build must
 * succeed before any of them, and they leave GL state such as the current program and block
 * bindings changed.
 */
#include "platform/gles/SkinnedPass.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/gles/ShaderSources.h"
#include "platform/gles/VertexAttribute.h"
#include "platform/render/DrawList.h"
#include "platform/render/Outline.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace platform::render {
namespace {

// Must differ from kFrameBinding, because both blocks are bound during the same draw.
constexpr unsigned kJointsBinding = 3;
// A power of two lets the shader split a texel index with a mask and a shift. 1024 also stays
// within the 2048 texels that ES 3.0 guarantees for a texture side.
constexpr int kDeltaShift = 10;  // rows of the delta texture are 1 << kDeltaShift texels
constexpr int kDeltaWidth = 1 << kDeltaShift;
// How far an outline's hull stands out of a figure, in figure units before its scale.
constexpr float kOutlinePush = 0.2f;

// The vertex stage's limits and its outputs are spliced in front.
constexpr const char* kSkinnedVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_joints;
layout(location = 3) in vec4 a_weights;
layout(location = 4) in float a_slot;
layout(std140) uniform Joints {
  mat4 joints[MAX_JOINTS];
};
uniform highp sampler2D u_deltas;
uniform int u_vertex_count;
uniform int u_target_count;
uniform float u_morph[MAX_SHAPES];
uniform int u_morph_target[MAX_SHAPES];  // which target each weight drives
uniform vec4 u_colors[MAX_SLOTS];
uniform vec4 u_params;   // emissive, rim, pulse, -
uniform float u_push;    // the outline hull's growth along the normals
uniform vec4 u_outline;  // rgb, and a > 0 to draw in that colour
void main() {
  vec3 p = a_position;
  for (int t = 0; t < u_target_count; ++t) {
    int i = u_morph_target[t] * u_vertex_count + gl_VertexID;
    p += u_morph[t] * texelFetch(u_deltas, ivec2(i & (DELTA_WIDTH - 1), i >> DELTA_SHIFT), 0).xyz;
  }
  mat4 skin = a_weights.x * joints[int(a_joints.x)] + a_weights.y * joints[int(a_joints.y)] +
              a_weights.z * joints[int(a_joints.z)] + a_weights.w * joints[int(a_joints.w)];
  vec4 world = skin * vec4(p, 1.0);
  vec3 n = normalize(mat3(skin) * a_normal);
  world.xyz += n * u_push;
  v_world = world.xyz;
  v_normal = n;
  v_local = p;
  v_color = u_outline.a > 0.0 ? vec4(u_outline.rgb, 1.0) : u_colors[int(a_slot + 0.5)];
  v_params = u_params;
  gl_Position = view_projection * world;
}
)";

// ES 3.0 links no program without a fragment stage, so the capture program gets this one, whose
// output is discarded with the rasteriser off.
constexpr const char* kDiscardFragment = R"(
out vec4 out_color;
void main() { out_color = vec4(1.0); }
)";

// One interleaved vertex: 15 floats, so a stride of 60 bytes. Joint indices and the slot are
// stored as floats because the shader declares them so and converts them to int itself.
struct Vertex {
  float position[3];
  float normal[3];
  float joints[4];
  float weights[4];
  float slot;
};

// The limits go in as defines so that the shader's array sizes and texel arithmetic follow the C++
// constants. They must precede the body that uses them; BuildWithFrame adds the version line in
// front.
std::string VertexSource() {
  std::string source = std::string("#define MAX_JOINTS ") + std::to_string(kMaxJoints) +
                       "\n#define MAX_SHAPES " + std::to_string(kMaxBlendShapes) +
                       "\n#define MAX_SLOTS " + std::to_string(kMaxMaterialSlots) +
                       "\n#define DELTA_WIDTH " + std::to_string(kDeltaWidth) +
                       "\n#define DELTA_SHIFT " + std::to_string(kDeltaShift) + "\n";
  return source + LitVertex(kSkinnedVertex);
}

void Attribute(GLuint index, int floats, std::size_t offset) {
  PointAttribute(index, floats, sizeof(Vertex), offset);
}

// The upper bound is also what keeps the palette copies in Collect, DrawPosed and Capture inside
// their kMaxJoints entries.
bool Drawable(const figure::FigureMesh& mesh, const std::vector<glm::mat4>& palette) {
  return !mesh.indices.empty() && !palette.empty() &&
         palette.size() <= static_cast<std::size_t>(kMaxJoints);
}

}  // namespace

SkinnedGpuMesh::SkinnedGpuMesh(const figure::FigureMesh& mesh)
    : vertex_count_(static_cast<GLsizei>(mesh.positions.size())),
      index_count_(static_cast<GLsizei>(mesh.indices.size())),
      target_count_(std::min(static_cast<int>(mesh.target_deltas.size()), kMaxBlendShapes)) {
  // Vertices that no primitive refers to stay in slot 0.
  std::vector<float> slots(mesh.positions.size(), 0.0f);
  for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
    const figure::MeshPrimitive& primitive = mesh.primitives[p];
    for (std::uint32_t i = 0; i < primitive.index_count; ++i) {
      const std::uint32_t at = primitive.first_index + i;
      if (at < mesh.indices.size() && mesh.indices[at] < slots.size()) {
        // A vertex shared by two primitives keeps the later one's slot. Primitives past the limit
        // share the last slot: with 16 slots, primitive 20 is stored as 15.
        slots[mesh.indices[at]] =
            static_cast<float>(std::min<std::size_t>(p, kMaxMaterialSlots - 1));
      }
    }
  }
  if (!mesh.positions.empty()) {
    const auto [low, high] =
        std::minmax_element(mesh.positions.begin(), mesh.positions.end(),
                            [](const glm::vec3& a, const glm::vec3& b) { return a.y < b.y; });
    // Measured on the unposed mesh; Collect scales it to judge the figure's size on screen.
    height_ = high->y - low->y;
  }
  std::vector<Vertex> vertices(mesh.positions.size());
  for (std::size_t v = 0; v < vertices.size(); ++v) {
    Vertex& out = vertices[v];
    for (int k = 0; k < 3; ++k) {
      out.position[k] = mesh.positions[v][k];
      // Short or empty attribute arrays are filled in: the normal points up the y axis, and below,
      // a vertex without weights or joints follows joint 0 in full.
      out.normal[k] = v < mesh.normals.size() ? mesh.normals[v][k] : (k == 1 ? 1.0f : 0.0f);
    }
    for (int k = 0; k < 4; ++k) {
      out.joints[k] = v < mesh.joints.size() ? static_cast<float>(mesh.joints[v][k]) : 0.0f;
      out.weights[k] = v < mesh.weights.size() ? mesh.weights[v][k] : (k == 0 ? 1.0f : 0.0f);
    }
    out.slot = slots[v];
  }
  glGenVertexArrays(1, &vertex_array_);
  glGenBuffers(2, buffers_);
  // The vertex array records the attribute layout and the index buffer binding, so it must be
  // bound before both and released before other index buffers are bound.
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
               vertices.data(), GL_STATIC_DRAW);
  Attribute(0, 3, offsetof(Vertex, position));
  Attribute(1, 3, offsetof(Vertex, normal));
  Attribute(2, 4, offsetof(Vertex, joints));
  Attribute(3, 4, offsetof(Vertex, weights));
  Attribute(4, 1, offsetof(Vertex, slot));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);

  // Target t's delta of vertex v sits at texel t * vertex_count + v.
  const std::size_t texels =
      std::max<std::size_t>(static_cast<std::size_t>(target_count_) * mesh.positions.size(), 1);
  // Rounds up to whole rows. With 3000 vertices and 2 targets, 6000 texels take 6 rows; target 1
  // of vertex 500 is texel 3500, at column 428 of row 3. A mesh without targets still gets one
  // row, so the texture is never empty.
  const std::size_t rows = (texels + kDeltaWidth - 1) / kDeltaWidth;
  std::vector<float> deltas(rows * kDeltaWidth * 4, 0.0f);
  for (int t = 0; t < target_count_; ++t) {
    const auto& target = mesh.target_deltas[static_cast<std::size_t>(t)];
    for (std::size_t v = 0; v < mesh.positions.size() && v < target.size(); ++v) {
      // Four floats per texel. The fourth stays 0, as the shader reads only xyz.
      float* texel = &deltas[(static_cast<std::size_t>(t) * mesh.positions.size() + v) * 4];
      texel[0] = target[v].x;
      texel[1] = target[v].y;
      texel[2] = target[v].z;
    }
  }
  glGenTextures(1, &deltas_);
  glBindTexture(GL_TEXTURE_2D, deltas_);
  // RGBA32F cannot be filtered in ES 3.0, and the default minifying filter expects mipmaps, so
  // without nearest filtering the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kDeltaWidth, static_cast<GLsizei>(rows), 0, GL_RGBA,
               GL_FLOAT, deltas.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

SkinnedGpuMesh::~SkinnedGpuMesh() {
  glDeleteTextures(1, &deltas_);
  glDeleteBuffers(2, buffers_);
  glDeleteVertexArrays(1, &vertex_array_);
}

SkinnedPass::SkinnedPass() = default;

// The GL context has to be current still, since the meshes delete their own GL objects too.
SkinnedPass::~SkinnedPass() {
  meshes_.clear();
  if (joints_buffer_) glDeleteBuffers(1, &joints_buffer_);
  if (posed_joints_) glDeleteBuffers(1, &posed_joints_);
}

// Locations belong to one linked program, so each of the two needs its own set. A uniform the
// linker dropped yields -1, which the glUniform calls ignore.
SkinnedPass::Uniforms SkinnedPass::Locate(const ShaderProgram& program) {
  const GLuint id = program.id();
  Uniforms u;
  u.vertex_count = glGetUniformLocation(id, "u_vertex_count");
  u.target_count = glGetUniformLocation(id, "u_target_count");
  u.morph = glGetUniformLocation(id, "u_morph");
  u.morph_target = glGetUniformLocation(id, "u_morph_target");
  u.colors = glGetUniformLocation(id, "u_colors");
  u.params = glGetUniformLocation(id, "u_params");
  u.push = glGetUniformLocation(id, "u_push");
  u.outline = glGetUniformLocation(id, "u_outline");
  u.deltas = glGetUniformLocation(id, "u_deltas");
  program.BindBlock("Joints", kJointsBinding);
  glUseProgram(id);
  // Unit 0 is where SetShape binds the delta texture. The value is kept by the program, so setting
  // it once is enough.
  glUniform1i(u.deltas, 0);
  glUseProgram(0);
  return u;
}

core::Status SkinnedPass::Build() {
  const std::string vertex = VertexSource();
  if (auto built = BuildWithFrame(program_, "skinned", vertex.c_str(), LitFragment().c_str());
      !built) {
    return built;
  }
  // Same vertex source as the drawing program, so captured vertices go through the same skinning.
  // The order of the two names fixes the six floats per vertex that Capture reads: position, then
  // normal.
  if (auto built = BuildWithFrame(capture_, "skinned capture", vertex.c_str(), kDiscardFragment,
                                  {"v_world", "v_normal"});
      !built) {
    return built;
  }
  uniforms_ = Locate(program_);
  capture_uniforms_ = Locate(capture_);
  glGenBuffers(1, &joints_buffer_);
  glGenBuffers(1, &posed_joints_);
  return {};
}

// The mesh is keyed by address and its data is read only the first time, so later changes to it do
// not reach the GPU. The returned reference survives growth of the map, because the map holds
// pointers.
const SkinnedGpuMesh& SkinnedPass::Upload(const figure::FigureMesh& mesh) {
  auto& slot = meshes_[&mesh];
  if (!slot) slot = std::make_unique<SkinnedGpuMesh>(mesh);
  return *slot;
}

// The program that `u` was located in must be current. The mesh's vertex array is left bound for
// the draw that follows.
void SkinnedPass::SetShape(const Uniforms& u, const SkinnedGpuMesh& gpu, const float* morph_weights,
                           int morph_count) const {
  glUniform1i(u.vertex_count, gpu.vertex_count());
  // Only the targets that move anything cost a texture read.
  std::array<float, kMaxBlendShapes> weights{};
  std::array<GLint, kMaxBlendShapes> targets{};
  int count = 0;
  // Packs the nonzero weights to the front. Weights 0, 0.5, 0, 1 become 0.5 and 1 with targets 1
  // and 3, and the shader loops twice. The bound by the mesh's own targets keeps the shader from
  // reading past its deltas.
  for (int t = 0; t < std::min(morph_count, gpu.target_count()); ++t) {
    if (morph_weights[t] == 0) continue;
    weights[count] = morph_weights[t];
    targets[count] = t;
    ++count;
  }
  glUniform1i(u.target_count, count);
  if (count > 0) {
    glUniform1fv(u.morph, count, weights.data());
    glUniform1iv(u.morph_target, count, targets.data());
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, gpu.deltas());
  glBindVertexArray(gpu.vertex_array());
}

// Fills items_ with the figures first and the outline hulls after them, so Draw switches the
// culled side at most once. An outlined figure can thus appear twice, each time with its own
// palette.
void SkinnedPass::Collect(const DrawList& list, const ViewScale& view) {
  items_.clear();
  for (const SkinnedMeshRenderer* mesh : list.skinned()) {
    if (mesh->mesh() && Drawable(*mesh->mesh(), mesh->joint_matrices())) {
      items_.push_back({mesh, nullptr, mesh->mesh()});
    }
  }
  for (const Outline* outline : list.outlines()) {
    outline->game_object().GetComponentsInChildren(outlined_);
    for (const SkinnedMeshRenderer* mesh : outlined_) {
      // These renderers come from the object's hierarchy and not from the list's skinned meshes,
      // so enabled() is checked here.
      if (mesh->enabled() && mesh->mesh() && Drawable(*mesh->mesh(), mesh->joint_matrices())) {
        items_.push_back({mesh, outline, mesh->mesh()});
      }
    }
  }
  // The placement goes into the palette: one product per joint, not one per vertex.
  palettes_.resize(items_.size() * kMaxJoints);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const glm::mat4 model = items_[i].mesh->transform().local_to_world_matrix();
    // The length of the matrix's second column is the scale along y: a figure 1.8 high at scale 2
    // counts as 3.6 in the world. At this point `drawn` is still the renderer's own mesh, so the
    // height does not depend on the choice made next.
    const float height = Upload(*items_[i].drawn).height() * glm::length(glm::vec3(model[1]));
    items_[i].drawn =
        &MeshForHeight(*items_[i].drawn, PixelHeight(view, glm::vec3(model[3]), height));
    const auto& joints = items_[i].mesh->joint_matrices();
    // Each item has a fixed stride of kMaxJoints, whatever its joint count: joint 5 of item 2 sits
    // at 2 * 64 + 5 = 133. Draw relies on this for its buffer offsets.
    for (std::size_t j = 0; j < joints.size(); ++j)
      palettes_[i * kMaxJoints + j] = model * joints[j];
  }
}

int SkinnedPass::Draw(const DrawList& list, const ViewScale& view) {
  triangles_ = 0;
  Collect(list, view);
  if (items_.empty()) return 0;
  constexpr GLsizeiptr kPaletteBytes = kMaxJoints * sizeof(glm::mat4);
  const auto bytes = static_cast<GLsizeiptr>(palettes_.size() * sizeof(glm::mat4));
  glBindBuffer(GL_UNIFORM_BUFFER, joints_buffer_);
  if (bytes > joints_capacity_) {
    // Growing to twice the need spares a reallocation when a few figures join. Three items need
    // 12288 bytes and get 24576, enough for six.
    joints_capacity_ = bytes * 2;
    glBufferData(GL_UNIFORM_BUFFER, joints_capacity_, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_UNIFORM_BUFFER, 0, bytes, palettes_.data());

  glUseProgram(program_.id());
  std::array<float, kMaxBlendShapes> morph{};
  std::array<glm::vec4, kMaxMaterialSlots> colors{};
  int draws = 0;
  bool culling_front = false;
  glCullFace(GL_BACK);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const SkinnedMeshRenderer& renderer = *items_[i].mesh;
    const figure::FigureMesh& mesh = *items_[i].drawn;
    const SkinnedGpuMesh& gpu = Upload(mesh);
    // Taken from the renderer; SetShape lowers it further if the drawn mesh has fewer targets.
    const int shapes = std::min(renderer.blend_shape_count(), kMaxBlendShapes);
    for (int s = 0; s < shapes; ++s) {
      morph[s] = renderer.GetBlendShapeWeight(s) * figure::kViewWeightScale;
    }
    // Vertex slots are capped the same way at upload, so a vertex never picks a colour that was
    // not set for this draw. A missing or null material falls back to the primitive's base colour.
    const int slots = std::min(static_cast<int>(mesh.primitives.size()), kMaxMaterialSlots);
    const auto& materials = renderer.shared_materials();
    for (int s = 0; s < slots; ++s) {
      const Material* material = s < static_cast<int>(materials.size()) ? materials[s] : nullptr;
      colors[s] = material ? material->color : mesh.primitives[s].base_color;
    }
    const Outline* outline = items_[i].outline;
    // Hulls are drawn with front faces culled, so only their far side shows, around the figure's
    // silhouette.
    if ((outline != nullptr) != culling_front) {
      culling_front = outline != nullptr;
      glCullFace(culling_front ? GL_FRONT : GL_BACK);
    }
    // Selects this item's palette. The offset is a multiple of 4096 bytes, which meets the uniform
    // buffer alignment, at most 256 in ES 3.0.
    glBindBufferRange(GL_UNIFORM_BUFFER, kJointsBinding, joints_buffer_,
                      static_cast<GLintptr>(i) * kPaletteBytes, kPaletteBytes);
    SetShape(uniforms_, gpu, morph.data(), shapes);
    if (slots > 0) glUniform4fv(uniforms_.colors, slots, glm::value_ptr(colors[0]));
    if (outline) {
      // The shader pushes in world space, after the placement, so the figure-unit distance is
      // scaled here: at scale 2, 0.2 becomes 0.4. Only the x scale is read, which fits a uniformly
      // scaled figure.
      const float scale = renderer.transform().lossy_scale().x;
      glUniform1f(uniforms_.push, kOutlinePush * scale);
      glUniform4f(uniforms_.outline, outline->color.r, outline->color.g, outline->color.b, 1);
      // Emissive 1 with pulse 0 makes LitColour return the colour itself, so the outline is
      // unshaded. The figure's own case below has emissive 0 and rim 1.
      glUniform4f(uniforms_.params, 1, 0, 0, 0);
    } else {
      glUniform1f(uniforms_.push, 0);
      glUniform4f(uniforms_.outline, 0, 0, 0, 0);
      glUniform4f(uniforms_.params, 0, 1, 0, 0);
    }
    glDrawElements(GL_TRIANGLES, gpu.index_count(), GL_UNSIGNED_INT, nullptr);
    triangles_ += gpu.index_count() / 3;
    ++draws;
  }
  // Later drawing finds back-face culling again, even if the last item was a hull.
  glCullFace(GL_BACK);
  glBindVertexArray(0);
  return draws;
}

// Returns without drawing if the mesh has no triangles or the palette is empty or too long. Face
// culling is left to the caller, who for a hull decides which side is seen.
void SkinnedPass::DrawPosed(const figure::FigureMesh& mesh, const std::vector<glm::mat4>& palette,
                            const std::vector<float>& view_weights,
                            const std::vector<glm::vec4>& colors, glm::vec4 hull, float push) {
  if (!Drawable(mesh, palette)) return;
  const SkinnedGpuMesh& gpu = Upload(mesh);
  std::array<glm::mat4, kMaxJoints> joints{};
  std::copy(palette.begin(), palette.end(), joints.begin());
  // A buffer of its own leaves joints_buffer_ and its recorded capacity alone. The whole array is
  // uploaded, since the shader's block spans kMaxJoints matrices however short the palette is.
  glBindBuffer(GL_UNIFORM_BUFFER, posed_joints_);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(joints), joints.data(), GL_STREAM_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, kJointsBinding, posed_joints_);
  glUseProgram(program_.id());
  std::array<float, kMaxBlendShapes> morph{};
  const int shapes = std::min(static_cast<int>(view_weights.size()), kMaxBlendShapes);
  for (int s = 0; s < shapes; ++s) morph[s] = view_weights[s] * figure::kViewWeightScale;
  SetShape(uniforms_, gpu, morph.data(), shapes);
  // Slots beyond the given colours keep what an earlier draw set, so the caller should pass one
  // colour for each slot the mesh uses.
  const int slots = std::min(static_cast<int>(colors.size()), kMaxMaterialSlots);
  if (slots > 0) glUniform4fv(uniforms_.colors, slots, glm::value_ptr(colors[0]));
  glUniform1f(uniforms_.push, hull.a > 0 ? push : 0);
  glUniform4f(uniforms_.outline, hull.r, hull.g, hull.b, hull.a > 0 ? 1 : 0);
  glUniform4f(uniforms_.params, hull.a > 0 ? 1 : 0, hull.a > 0 ? 0 : 1, 0, 0);
  glDrawElements(GL_TRIANGLES, gpu.index_count(), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

// No placement is multiplied in and the push is 0, so the shader's world position is the skinned
// position in figure space. The vertices come back in the mesh's own order.
core::Result<figure::SkinnedVertices> SkinnedPass::Capture(
    const figure::FigureMesh& mesh, const std::vector<glm::mat4>& joint_matrices,
    const std::vector<float>& morph_weights) {
  if (!Drawable(mesh, joint_matrices)) {
    return core::Error{"mesh '" + mesh.name + "' has no triangles or too many joints"};
  }
  const SkinnedGpuMesh& gpu = Upload(mesh);
  std::vector<glm::mat4> palette(kMaxJoints, glm::mat4(1));
  std::copy(joint_matrices.begin(), joint_matrices.end(), palette.begin());
  glBindBuffer(GL_UNIFORM_BUFFER, joints_buffer_);
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(palette.size() * sizeof(glm::mat4)),
               palette.data(), GL_STREAM_DRAW);
  // glBufferData has just replaced the storage with a single palette. Draw must know the new size,
  // or it would write several palettes into a buffer that holds one.
  joints_capacity_ = static_cast<GLsizeiptr>(palette.size() * sizeof(glm::mat4));
  glBindBufferBase(GL_UNIFORM_BUFFER, kJointsBinding, joints_buffer_);
  // The frame block must be backed even though nothing is rasterised.
  GLuint frame = 0;
  const FrameData no_frame{};
  glGenBuffers(1, &frame);
  glBindBuffer(GL_UNIFORM_BUFFER, frame);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameData), &no_frame, GL_STREAM_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frame);

  glUseProgram(capture_.id());
  std::array<float, kMaxBlendShapes> morph{};
  const int shapes = std::min(static_cast<int>(morph_weights.size()), kMaxBlendShapes);
  // Copied unscaled, as these are already morph weights, unlike the view weights that Draw and
  // DrawPosed convert.
  std::copy_n(morph_weights.begin(), shapes, morph.begin());
  SetShape(capture_uniforms_, gpu, morph.data(), shapes);
  glUniform1f(capture_uniforms_.push, 0);
  glUniform4f(capture_uniforms_.outline, 0, 0, 0, 0);

  const std::size_t count = mesh.positions.size();
  GLuint captured = 0;
  glGenBuffers(1, &captured);
  glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, captured);
  // Six floats per vertex: 100 vertices need 2400 bytes.
  glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLsizeiptr>(count * 6 * sizeof(float)),
               nullptr, GL_STATIC_READ);
  glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, captured);
  glEnable(GL_RASTERIZER_DISCARD);
  glBeginTransformFeedback(GL_POINTS);
  // Points without indices run the shader once per vertex, with gl_VertexID counting from 0 as the
  // delta lookup needs. Drawing the triangles would repeat shared vertices.
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
  glEndTransformFeedback();
  glDisable(GL_RASTERIZER_DISCARD);
  glBindVertexArray(0);

  figure::SkinnedVertices out;
  const auto* data = static_cast<const float*>(
      glMapBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0,
                       static_cast<GLsizeiptr>(count * 6 * sizeof(float)), GL_MAP_READ_BIT));
  if (data) {
    for (std::size_t v = 0; v < count; ++v) {
      // Vertex 2, for example, takes floats 12 to 14 as its position and 15 to 17 as its normal.
      out.positions.emplace_back(data[v * 6], data[v * 6 + 1], data[v * 6 + 2]);
      out.normals.emplace_back(data[v * 6 + 3], data[v * 6 + 4], data[v * 6 + 5]);
    }
    glUnmapBuffer(GL_TRANSFORM_FEEDBACK_BUFFER);
  }
  glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
  glDeleteBuffers(1, &captured);
  // Deleting the buffer also clears its binding, so the real frame block must be bound again
  // before the next draw.
  glDeleteBuffers(1, &frame);
  glUseProgram(0);
  // A failed mapping is reported only now, after the temporary buffers are freed on both paths.
  if (!data) return core::Error{"the captured vertices could not be read back"};
  return out;
}

}  // namespace platform::render
