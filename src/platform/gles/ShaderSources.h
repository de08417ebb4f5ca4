#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "platform/core/Result.h"
#include "platform/gles/ShaderProgram.h"

namespace platform::render {

inline constexpr unsigned kFrameBinding = 0;

// The per-frame block every program reads (std140: vec4s only).
inline constexpr const char* kFrameBlock = R"(
layout(std140) uniform Frame {
  mat4 view_projection;
  vec4 camera_position;
  vec4 sun_direction;  // towards the sun
  vec4 sun_color;
  vec4 sky_top;
  vec4 sky_horizon;
  vec4 ground_color;
  vec4 time;           // seconds, pulse 0..1
  vec4 camera_right;   // world, for camera-facing quads
  vec4 camera_up;
};
)";

/// The block's data as the CPU fills it, in the same order.
struct FrameData {
  glm::mat4 view_projection;
  glm::vec4 camera_position;
  glm::vec4 sun_direction;
  glm::vec4 sun_color;
  glm::vec4 sky_top;
  glm::vec4 sky_horizon;
  glm::vec4 ground_color;
  glm::vec4 time;
  glm::vec4 camera_right;
  glm::vec4 camera_up;
};

// What a vertex stage hands kLitFragment. The colour and the parameters are the same at a
// triangle's corners for everything but a shape lit at its corners: flat, they cost the software
// rasteriser no gradients per triangle and no interpolation per pixel.
inline constexpr const char* kLitOutputs = R"(
out vec3 v_world;
out vec3 v_normal;
out vec3 v_local;
COLOUR_VARIES out vec4 v_color;
flat out vec4 v_params;
)";

// The same, as the fragment stage takes them.
inline constexpr const char* kLitInputs = R"(
in vec3 v_world;
in vec3 v_normal;
in vec3 v_local;
COLOUR_VARIES in vec4 v_color;
flat in vec4 v_params;
)";

/// Whether kLitOutputs' colour is one per triangle or blends across it.
enum class LitColourVaries { kPerTriangle, kAcrossTriangle };

// Toon-lit surfaces with a rim light, for the shapes, the tubes and the figures alike: from the
// unit normal, the world position, the colour and (emissive, rim, pulse, -). Either stage may
// call it: it reads the frame block alone.
inline constexpr const char* kLitColour = R"(
vec3 LitColour(vec3 n, vec3 world, vec4 color, vec4 params) {
  vec3 to_eye = normalize(camera_position.xyz - world);
  float facing = dot(n, sun_direction.xyz);
  // Two soft toon bands: shade, lit, and a brighter top.
  float light = 0.35 + 0.5 * smoothstep(-0.05, 0.1, facing) + 0.15 * smoothstep(0.55, 0.7, facing);
  vec3 ambient = mix(ground_color.rgb, sky_top.rgb, n.y * 0.5 + 0.5);
  vec3 base = color.rgb;
  vec3 lit = base * (ambient * 0.45 + sun_color.rgb * light * 0.75);
  float edge = 1.0 - max(dot(n, to_eye), 0.0);
  float rim = edge * edge * edge;
  lit += params.y * rim * vec3(1.0, 0.96, 0.88) * 0.6;
  vec3 glow = mix(base, vec3(1.0), 0.35 * time.y * params.z);
  return mix(lit, glow, params.x);
}
)";

// Lit per pixel.
inline constexpr const char* kLitFragment = R"(
out vec4 out_color;
void main() { out_color = vec4(LitColour(normalize(v_normal), v_world, v_color, v_params), 1.0); }
)";

// The colour as the vertex stage lit it.
inline constexpr const char* kLitByVertexFragment = R"(
out vec4 out_color;
void main() { out_color = v_color; }
)";

/// A vertex stage `body` that fills kLitOutputs, with their declarations and LitColour in front.
std::string LitVertex(const char* body, LitColourVaries colour = LitColourVaries::kPerTriangle);
/// A fragment stage `body` that reads kLitOutputs, with their declarations and LitColour in
/// front.
std::string LitFragment(const char* body = kLitFragment,
                        LitColourVaries colour = LitColourVaries::kPerTriangle);

/// A program with the frame block in front of both stages, bound to its binding.
core::Status BuildWithFrame(ShaderProgram& out, const char* name, const char* vertex,
                            const char* fragment, const std::vector<const char*>& captured = {});

}  // namespace platform::render
