#pragma once
// The GL entry points. The desktop reaches GL 3.3 core through libepoxy; the browser links WebGL 2
// (GL ES 3.0) directly. The drawing code keeps to what both have, and its shaders are written once
// for "#version 330 core": shaderForTarget() gives each target its own first lines.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>
#include <string_view>

namespace eng::gl {

#ifdef __EMSCRIPTEN__
inline constexpr std::string_view kShaderPreamble =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr std::string_view kShaderPreamble = "#version 330 core\n";
#endif

// The shader with its "#version" line replaced by this target's preamble.
inline std::string shaderForTarget(std::string_view source) {
    std::string_view body = source;
    if (body.substr(0, 8) == "#version") {
        const size_t eol = body.find('\n');
        body = eol == std::string_view::npos ? std::string_view() : body.substr(eol + 1);
    }
    return std::string(kShaderPreamble) + std::string(body);
}

} // namespace eng::gl
