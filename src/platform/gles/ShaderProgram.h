#pragma once

#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace platform::render {

/// A linked GLSL ES 3.00 program, deleted with it.
class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(ShaderProgram&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  ShaderProgram& operator=(ShaderProgram&& other) noexcept;
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  /// Fails with the compiler's or linker's log, naming the program. `captured` names the
  /// vertex outputs transform feedback writes, interleaved.
  static core::Result<ShaderProgram> Build(const std::string& name, const char* vertex,
                                           const char* fragment,
                                           const std::vector<const char*>& captured = {});
  /// Build() into a pass's own program, which stays as it was on failure.
  static core::Status BuildInto(ShaderProgram& out, const std::string& name, const char* vertex,
                                const char* fragment,
                                const std::vector<const char*>& captured = {});

  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
  /// Makes the program current and points the sampler (array of `count`) `name` at texture
  /// units 0 up.
  void UseSamplers(const char* name, GLsizei count = 1) const;

  GLuint id() const { return id_; }
  /// Binds the named uniform block to `binding`; a block the program does not use is skipped.
  void BindBlock(const char* block, GLuint binding) const;

 private:
  explicit ShaderProgram(GLuint id) : id_(id) {}
  GLuint id_ = 0;
};

}  // namespace platform::render
