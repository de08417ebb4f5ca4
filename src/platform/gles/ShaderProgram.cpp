/*
 * Compiles two shader sources, links them into one GL program and returns it as an object that
 * owns the id. A step that fails frees what was made before it and passes on the driver's log with
 * the program's name added. An id of 0 stands for no program, the state of a default-made or
 * moved-from object. A GL context must be current, also when an object holding a program is
 * destroyed.
 */
#include "platform/gles/ShaderProgram.h"

#include <vector>

namespace platform::render {
namespace {

std::string Log(GLuint object, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // GL's length counts the terminator. With a length of 0 the buffer still holds one zero byte, so
  // the result is an empty string.
  std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  if (program) {
    glGetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  return text.data();
}

// On success the caller owns the shader and must delete it; on failure it is already gone.
core::Result<GLuint> Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    const std::string log = Log(shader, false);
    glDeleteShader(shader);
    return core::Error{(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log};
  }
  return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (id_) glDeleteProgram(id_);
}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
  if (this != &other) {
    if (id_) glDeleteProgram(id_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

core::Result<ShaderProgram> ShaderProgram::Build(const std::string& name, const char* vertex,
                                                 const char* fragment,
                                                 const std::vector<const char*>& captured) {
  const std::string place = "shader program '" + name + "'";
  auto vs = Compile(GL_VERTEX_SHADER, vertex);
  if (!vs) return vs.error().Within(place);
  auto fs = Compile(GL_FRAGMENT_SHADER, fragment);
  if (!fs) {
    // The vertex shader was made before this failure, and no program holds it yet.
    glDeleteShader(vs.value());
    return fs.error().Within(place);
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs.value());
  glAttachShader(program, fs.value());
  if (!captured.empty()) {
    // GL applies the list of captured outputs at the next link, so it must be set before
    // glLinkProgram.
    glTransformFeedbackVaryings(program, static_cast<GLsizei>(captured.size()), captured.data(),
                                GL_INTERLEAVED_ATTRIBS);
  }
  glLinkProgram(program);
  // A shader that is still attached is only marked for deletion and goes away with the program.
  glDeleteShader(vs.value());
  glDeleteShader(fs.value());
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    const std::string log = Log(program, true);
    glDeleteProgram(program);
    return core::Error{"link: " + log}.Within(place);
  }
  return ShaderProgram(program);
}

core::Status ShaderProgram::BuildInto(ShaderProgram& out, const std::string& name,
                                      const char* vertex, const char* fragment,
                                      const std::vector<const char*>& captured) {
  auto built = Build(name, vertex, fragment, captured);
  if (!built) return built.error();
  out = std::move(built).value();
  return {};
}

void ShaderProgram::UseSamplers(const char* name, GLsizei count) const {
  std::vector<GLint> units(static_cast<std::size_t>(count));
  // A count of 3 gives units 0, 1, 2. glUniform1iv writes to the current program, hence
  // glUseProgram first.
  for (GLsizei unit = 0; unit < count; ++unit) units[static_cast<std::size_t>(unit)] = unit;
  glUseProgram(id_);
  glUniform1iv(Uniform(name), count, units.data());
}

void ShaderProgram::BindBlock(const char* block, GLuint binding) const {
  const GLuint index = glGetUniformBlockIndex(id_, block);
  if (index != GL_INVALID_INDEX) glUniformBlockBinding(id_, index, binding);
}

}  // namespace platform::render
