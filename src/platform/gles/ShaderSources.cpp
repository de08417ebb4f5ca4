/*
 * Joins shared GLSL pieces and a pass's own bodies into whole stages, with the interpolation
 * define ahead of the declarations that use it and the version line ahead of everything.
 */
#include "platform/gles/ShaderSources.h"

#include <string>
#include <utility>

namespace platform::render {

namespace {

std::string Varies(LitColourVaries colour) {
  return colour == LitColourVaries::kPerTriangle ? "#define COLOUR_VARIES flat\n"
                                                 : "#define COLOUR_VARIES smooth\n";
}

}  // namespace

std::string LitVertex(const char* body, LitColourVaries colour) {
  return Varies(colour) + kLitOutputs + kLitColour + body;
}

// Needs the same colour choice as the matching LitVertex, since both stages must qualify v_color
// alike to link.
std::string LitFragment(const char* body, LitColourVaries colour) {
  return Varies(colour) + kLitInputs + kLitColour + body;
}

core::Status BuildWithFrame(ShaderProgram& out, const char* name, const char* vertex,
                            const char* fragment, const std::vector<const char*>& captured) {
  const auto source = [](const char* body) {
    return std::string("#version 300 es\nprecision highp float;\n") + kFrameBlock + body;
  };
  auto built = ShaderProgram::BuildInto(out, name, source(vertex).c_str(), source(fragment).c_str(),
                                        captured);
  // GLSL ES 3.00 cannot state a block's binding in the source, so it is set after linking.
  if (built) out.BindBlock("Frame", kFrameBinding);
  return built;
}

}  // namespace platform::render
