/*
 * Holds the GLSL ES sources of the interface's two shader stages, which draw each kind of quad in
 * one program. The vertex stage places a corner and hands its values on; the fragment stage
 * branches on the kind's first number. Code 200 reads a glyph's distance from a texture; other
 * codes compute a distance d, negative inside the shape, which softens the edge across about a
 * pixel. The shadow flag returns early, so shadows skip sweep, picture, gloss and outline. With
 * outline width 2, d = -1 takes the line colour and d = -3 the fill. Colours leave multiplied by
 * alpha, so blending must not multiply again.
 */
#include "platform/gles/UiShader.h"

namespace platform::render {

// The #version line must come first in the source, so the text starts right after the opening
// bracket. Locations 0 to 6 must match the vertex array's setup, and a_kind, being unsigned
// integers, needs an integer attribute pointer. Only v_local is interpolated, which gives each
// pixel its own place in the rect or atlas. The flat outputs are taken from one corner of each
// triangle, so a quad's corners must all carry the same rect, extra, colours and kind; otherwise
// its two triangles could differ. The w of 1 lets the matrix's translation apply.
const char* const kUiVertex = R"(#version 300 es
uniform mat4 u_transform;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec4 a_rect;
layout(location = 3) in vec4 a_extra;
layout(location = 4) in vec4 a_fill;
layout(location = 5) in vec4 a_line;
layout(location = 6) in uvec4 a_kind;
out vec2 v_local;
flat out vec4 v_rect;
flat out vec4 v_extra;
flat out vec4 v_fill;
flat out vec4 v_line;
flat out uvec4 v_kind;
void main() {
  v_local = a_local;
  v_rect = a_rect;
  v_extra = a_extra;
  v_fill = a_fill;
  v_line = a_line;
  v_kind = a_kind;
  gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
}
)";

// Icons are drawn in a unit box ([-1, 1] across the rect's shorter side); each returns the
// shape's distance and that of a detail painted in the outline colour inside it.
const char* const kUiFragment = R"(#version 300 es
precision highp float;
uniform sampler2D u_textures[8];
in vec2 v_local;
flat in vec4 v_rect;
flat in vec4 v_extra;
flat in vec4 v_fill;
flat in vec4 v_line;
flat in uvec4 v_kind;
out vec4 o_color;

vec4 Sample(uint slot, vec2 uv) {
  if (slot == 0u) return texture(u_textures[0], uv);
  if (slot == 1u) return texture(u_textures[1], uv);
  if (slot == 2u) return texture(u_textures[2], uv);
  if (slot == 3u) return texture(u_textures[3], uv);
  if (slot == 4u) return texture(u_textures[4], uv);
  if (slot == 5u) return texture(u_textures[5], uv);
  if (slot == 6u) return texture(u_textures[6], uv);
  return texture(u_textures[7], uv);
}

float Box(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float Segment(vec2 p, vec2 a, vec2 b, float r) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h) - r;
}

vec2 Turn(vec2 p, float a) {
  float c = cos(a), s = sin(a);
  return vec2(c * p.x - s * p.y, s * p.x + c * p.y);
}

float Star(vec2 p, float r, float inner) {
  const vec2 k1 = vec2(0.809016994, -0.587785252);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = inner * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}

float Heart(vec2 p) {
  p.x = abs(p.x);
  if (p.y + p.x > 1.0) return length(p - vec2(0.25, 0.75)) - 0.353553;
  vec2 a = p - vec2(0.0, 1.0);
  vec2 b = p - 0.5 * max(p.x + p.y, 0.0);
  return sqrt(min(dot(a, a), dot(b, b))) * sign(p.x - p.y);
}

float Speaker(vec2 p) {
  float body = Box(p - vec2(-0.55, 0.0), vec2(0.17, 0.22), 0.04);
  float cone = max(Box(p - vec2(-0.3, 0.0), vec2(0.2, 0.6), 0.0),
                   abs(p.y) - (0.22 + (p.x + 0.5) * 0.95));
  return min(body, cone);
}

vec2 Icon(uint shape, vec2 p) {
  const float none = 1e3;
  if (shape == 1u) {  // coin
    float ring = abs(length(p) - 0.64) - 0.07;
    return vec2(length(p) - 0.94, min(ring, Box(p, vec2(0.09, 0.34), 0.05)));
  }
  if (shape == 2u) {  // gear
    float r = length(p);
    float teeth = smoothstep(-0.25, 0.25, cos(atan(p.y, p.x) * 8.0));
    return vec2(max((r - 0.7 - 0.24 * teeth) * 0.8, 0.3 - r), none);
  }
  if (shape == 3u) {  // sound on
    vec2 c = p - vec2(-0.35, 0.0);
    float arcs = min(abs(length(c) - 0.55) - 0.08, abs(length(c) - 0.88) - 0.08);
    arcs = max(arcs, (abs(atan(c.y, c.x)) - 0.8) * length(c));
    return vec2(min(Speaker(p - vec2(-0.05, 0.0)), arcs), none);
  }
  if (shape == 4u) {  // sound off
    float x = min(Segment(p, vec2(0.3, -0.3), vec2(0.82, 0.3), 0.09),
                  Segment(p, vec2(0.3, 0.3), vec2(0.82, -0.3), 0.09));
    return vec2(min(Speaker(p - vec2(-0.1, 0.0)), x), none);
  }
  if (shape == 5u) {  // close
    return vec2(min(Segment(p, vec2(-0.58), vec2(0.58), 0.19),
                    Segment(p, vec2(-0.58, 0.58), vec2(0.58, -0.58), 0.19)), none);
  }
  if (shape == 6u) return vec2(Heart(p * 0.58 + vec2(0.0, 0.56)) / 0.58, none);
  if (shape == 7u) {  // sword, tilted
    vec2 q = Turn(p, 0.785398);
    float blade = Segment(q, vec2(0.0, -0.25), vec2(0.0, 0.78), 0.18);
    float guard = Box(q - vec2(0.0, -0.33), vec2(0.42, 0.11), 0.05);
    float grip = Box(q - vec2(0.0, -0.6), vec2(0.1, 0.2), 0.03);
    float pommel = length(q - vec2(0.0, -0.86)) - 0.13;
    return vec2(min(min(blade, guard), min(grip, pommel)),
                Segment(q, vec2(0.0, -0.15), vec2(0.0, 0.72), 0.025));
  }
  if (shape == 8u) {  // a hand pointing up
    float index = Segment(p, vec2(-0.14, -0.1), vec2(-0.14, 0.76), 0.17);
    float palm = Box(p - vec2(0.08, -0.47), vec2(0.4, 0.37), 0.2);
    float thumb = Segment(p, vec2(-0.25, -0.42), vec2(-0.58, -0.12), 0.14);
    float knuckles = min(length(p - vec2(0.16, -0.1)) - 0.16, length(p - vec2(0.4, -0.16)) - 0.14);
    float folds = min(Segment(p, vec2(0.03, -0.05), vec2(0.03, -0.3), 0.015),
                      Segment(p, vec2(0.28, -0.1), vec2(0.28, -0.32), 0.015));
    return vec2(min(min(index, palm), min(thumb, knuckles)), folds);
  }
  if (shape == 9u) return vec2(Star(p - vec2(0.0, 0.06), 0.98, 0.5), none);
  if (shape == 10u) {  // check
    return vec2(min(Segment(p, vec2(-0.62, 0.02), vec2(-0.18, -0.45), 0.17),
                    Segment(p, vec2(-0.18, -0.45), vec2(0.66, 0.52), 0.17)), none);
  }
  if (shape == 11u) {  // plus
    return vec2(min(Box(p, vec2(0.72, 0.18), 0.08), Box(p, vec2(0.18, 0.72), 0.08)), none);
  }
  if (shape == 12u) return vec2(Box(p, vec2(0.72, 0.18), 0.08), none);  // minus
  if (shape == 13u) {  // a fighter's head and shoulders
    float head = length(p - vec2(0.0, 0.4)) - 0.32;
    float body = Box(p - vec2(0.0, -0.62), vec2(0.66, 0.4), 0.36);
    return vec2(min(head, body), none);
  }
  return vec2(Box(p, vec2(1.0), 0.0), none);
}

void main() {
  uint shape = v_kind.x;
  if (shape == 200u) {
    float field = Sample(v_kind.y, v_local).r;
    float width = max(max(0.5 * fwidth(field), v_rect.y), 1.0 / 512.0);
    float coverage = smoothstep(v_rect.x - width, v_rect.x + width, field) *
        (1.0 - smoothstep(v_rect.z - width, v_rect.z + width, field));
    float a = v_fill.a * coverage;
    o_color = vec4(v_fill.rgb * a, a);
    return;
  }
  vec2 half_size = v_rect.xy;
  float d;
  float detail = 1e3;
  if (shape == 0u) {
    d = Box(v_local, half_size, v_rect.z);
  } else {
    float unit = min(half_size.x, half_size.y);
    vec2 icon = Icon(shape, v_local / unit) * unit;
    d = icon.x;
    detail = icon.y;
  }
  float aa = max(fwidth(d) * 0.7, 1e-3);
  if ((v_kind.z & 1u) != 0u) {  // a soft shadow of the shape
    float a = v_fill.a * (1.0 - smoothstep(-v_extra.x, v_extra.x, d));
    o_color = vec4(v_fill.rgb * a, a);
    return;
  }
  if ((v_kind.z & 2u) != 0u) {  // a clockwise sweep from the top
    float turn = atan(v_local.x, v_local.y) / 6.2831853;
    if (turn < 0.0) turn += 1.0;
    if (turn > v_extra.y) discard;
  }
  vec4 fill = v_fill;
  if (v_kind.y != 255u) {
    vec4 picture = Sample(v_kind.y, v_local / half_size * 0.5 + 0.5);
    fill *= picture;
  }
  float height = clamp(v_local.y / half_size.y, -1.0, 1.0);
  float gloss = v_extra.z;
  fill.rgb *= 1.0 + gloss * 0.22 * height;
  fill.rgb = mix(fill.rgb, vec3(1.0), gloss * 0.2 * smoothstep(0.2, 0.3, height) *
                 (1.0 - smoothstep(0.75, 0.95, height)));
  fill = mix(fill, vec4(v_line.rgb, fill.a), (1.0 - smoothstep(-aa, aa, detail)) * v_line.a);
  float outer = 1.0 - smoothstep(-aa, aa, d);
  vec4 color = fill;
  if (v_rect.w > 0.0) {
    float inner = 1.0 - smoothstep(-aa, aa, d + v_rect.w);
    color = mix(v_line, fill, clamp(inner / max(outer, 1e-4), 0.0, 1.0));
  }
  float a = color.a * outer;
  o_color = vec4(color.rgb * a, a);
}
)";

}  // namespace platform::render
