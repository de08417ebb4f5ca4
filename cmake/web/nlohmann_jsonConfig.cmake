# nlohmann/json for the browser build: the native package's headers, linked into the deps folder.
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${MB_WEB_DEPS}/include")
endif()
set(nlohmann_json_FOUND TRUE)
