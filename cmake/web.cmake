# The browser build's libraries: built by scripts/web-deps into FISTLINE_WEB_PREFIX, plus the
# machine's header-only libraries. The targets carry the names the desktop's find_package gives,
# so the rest of the build is one.
set(FISTLINE_WEB_PREFIX "$ENV{FISTLINE_WEB_PREFIX}" CACHE PATH "scripts/web-deps' prefix")
if(NOT EXISTS "${FISTLINE_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries at \"${FISTLINE_WEB_PREFIX}\": run scripts/web (or scripts/web-deps)")
endif()
set(W ${FISTLINE_WEB_PREFIX})

# Header-only libraries from the machine, through links: /usr/include itself holds glibc's headers.
set(host ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host})
foreach(d glm nlohmann fmt CLI tiny_gltf.h)
  if(NOT EXISTS ${host}/${d})
    file(CREATE_LINK /usr/include/${d} ${host}/${d} SYMBOLIC)
  endif()
endforeach()

function(web_lib name)
  cmake_parse_arguments(A "" "" "INCLUDES;LIBS;DEFS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${A_INCLUDES})
  target_link_libraries(${name} INTERFACE ${A_LIBS})
  target_compile_definitions(${name} INTERFACE ${A_DEFS})
endfunction()

web_lib(glm::glm INCLUDES ${host})
web_lib(nlohmann_json::nlohmann_json INCLUDES ${host})
web_lib(CLI11::CLI11 INCLUDES ${host})
web_lib(fmt::fmt INCLUDES ${host} DEFS FMT_HEADER_ONLY)
web_lib(SQLite::SQLite3 INCLUDES ${W}/include LIBS ${W}/lib/libsqlite3.a)
web_lib(web_zlib INCLUDES ${W}/include LIBS ${W}/lib/libz.a)
web_lib(PNG::PNG INCLUDES ${W}/include LIBS ${W}/lib/libpng16.a web_zlib)
web_lib(PkgConfig::SNDFILE INCLUDES ${W}/include LIBS ${W}/lib/libsndfile.a)
web_lib(Threads::Threads)
# Debian ships glTF's reader as a shared library; here its one header is compiled in, with our own
# PNG decoder for embedded pictures (engine/render/model.cpp) in place of stb's.
file(WRITE ${CMAKE_BINARY_DIR}/tiny_gltf_impl.cpp
  "#include <nlohmann/json.hpp>\n#define TINYGLTF_IMPLEMENTATION\n#define TINYGLTF_NO_INCLUDE_JSON\n"
  "#define TINYGLTF_NO_STB_IMAGE\n#define TINYGLTF_NO_STB_IMAGE_WRITE\n#define TINYGLTF_NO_EXTERNAL_IMAGE\n"
  "#include <tiny_gltf.h>\n")
add_library(web_tinygltf STATIC ${CMAKE_BINARY_DIR}/tiny_gltf_impl.cpp)
target_include_directories(web_tinygltf SYSTEM PUBLIC ${host})
target_compile_options(web_tinygltf PRIVATE -fwasm-exceptions)
web_lib(TinyGLTF::TinyGLTF INCLUDES ${host} LIBS web_tinygltf
  DEFS TINYGLTF_NO_STB_IMAGE TINYGLTF_NO_STB_IMAGE_WRITE TINYGLTF_NO_EXTERNAL_IMAGE)
# By path: -lSDL2_mixer would ask emscripten for its own port, which downloads.
web_lib(PkgConfig::SDL2 INCLUDES ${W}/include/SDL2
  LIBS ${W}/lib/libSDL2_mixer.a ${W}/lib/libSDL2_ttf.a ${W}/lib/libfreetype.a ${W}/lib/libSDL2.a web_zlib)
# No loader on the web: the GL ES 3.0 entry points are linked directly (engine/render/gl.h).
web_lib(PkgConfig::EPOXY)
set(BULLET_INCLUDE_DIRS ${W}/include/bullet)
set(BULLET_LIBRARIES ${W}/lib/libBulletDynamics.a ${W}/lib/libBulletCollision.a ${W}/lib/libLinearMath.a)
# Debian's emscripten runs node on its own tools, whose modules (acorn) Debian keeps here.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
