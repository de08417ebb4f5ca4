#version 300 es
// One pass of signed-distance text. A styled text is drawn in up to three passes over the same
// quads, back to front: shadow, outline, fill (TextLayers gives each pass's uniforms), with
// blending SRC_ALPHA, ONE_MINUS_SRC_ALPHA. Drawing a pass over all of a text's glyphs before the
// next keeps one glyph's outline from covering its neighbour's fill.
//
// The atlas holds on_edge + distance * distance_scale per texel (R8, linear filtering, clamp to
// edge). A pass covers where the field lies above u_edge, antialiased over one screen pixel,
// or blurred over u_softness for a soft shadow.
precision mediump float;

uniform sampler2D u_atlas;
uniform vec4 u_color;      // straight alpha
uniform float u_edge;      // field value where this pass's shape ends
uniform float u_softness;  // half-width of a blurred edge, in field units; 0 is crisp

in vec2 v_uv;
out vec4 o_color;

void main() {
  float field = texture(u_atlas, v_uv).r;
  float width = max(max(0.5 * fwidth(field), u_softness), 1.0 / 512.0);
  float coverage = smoothstep(u_edge - width, u_edge + width, field);
  o_color = vec4(u_color.rgb, u_color.a * coverage);
}
