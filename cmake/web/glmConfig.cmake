# glm for the browser build: the native package's headers, linked into the deps folder.
if(NOT TARGET glm::glm)
  add_library(glm::glm INTERFACE IMPORTED)
  set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${MB_WEB_DEPS}/include")
endif()
set(glm_FOUND TRUE)
