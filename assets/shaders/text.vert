#version 300 es
// Text quads from the distance atlas, screen or world: a_position is in the text's own units
// (layout units, or metres on a camera-facing plane) and u_transform takes them to clip space.
// u_offset moves the whole text for one pass (the shadow's offset), in the same units.

uniform mat4 u_transform;
uniform vec2 u_offset;

layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;

out vec2 v_uv;

void main() {
  v_uv = a_uv;
  gl_Position = u_transform * vec4(a_position + u_offset, 0.0, 1.0);
}
