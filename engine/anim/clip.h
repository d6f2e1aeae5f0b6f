#pragma once
// An animation clip: keyed local placement per bone path, events at times, and an optional
// root-motion track. A content asset of kind "clip":
//   {"kind": "clip", "length": 0.6, "loop": false,
//    "tracks": [{"bone": "Hips/Spine", "interpolation": "smooth",
//                "position": [[0, [0, 1, 0]], [0.3, [0, 1.1, 0]]],
//                "rotation": [[0, [0, 0, 0]], [0.3, [-40, 0, 0]]],   Euler degrees or [x, y, z, w]
//                "scale":    [[0, [1, 1, 1]]]}],
//    "events": [{"time": 0.25, "method": "Check4Hit"},
//               {"time": 0.1, "method": "PlaySFX", "string": "Swing"},
//               {"time": 0.3, "method": "CamShake", "float": 0.4}],
//    "rootMotion": [[0, [0, 0, 0]], [0.6, [0, 0, 1.5]]]}
// Interpolation is "linear" (the default) or "smooth" (eased in and out at every key). A bone
// channel without keys keeps the bone's rest placement. Root motion is the model object's
// displacement since the clip started, in its own axes.
#include "engine/math/types.h"
#include "engine/scene/registry.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace eng {

class LoadContext;

enum class KeyInterpolation { Linear, Smooth };

struct Vec3Keys {
    std::vector<float> times;
    std::vector<Vec3> values;
    bool empty() const { return times.empty(); }
    Vec3 sample(float t, KeyInterpolation mode) const; // held beyond the ends
};

struct QuatKeys {
    std::vector<float> times;
    std::vector<Quat> values;
    bool empty() const { return times.empty(); }
    Quat sample(float t, KeyInterpolation mode) const;
};

struct BoneTrack {
    std::string bone; // path below the model object, e.g. "Hips/Spine"
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    Vec3Keys position;
    QuatKeys rotation;
    Vec3Keys scale;
};

struct ClipEvent {
    float time = 0;
    std::string method;
    // String, float and int all carried; given names the one the content declared.
    MethodArg arg;
    size_t index = 0; // in the file's list, which is sorted by time once read
};

class AnimClip {
public:
    std::string path;
    float length = 1;
    bool loop = false;
    std::vector<BoneTrack> tracks;
    std::vector<ClipEvent> events; // sorted by time
    Vec3Keys rootMotion;

    bool hasRootMotion() const { return !rootMotion.empty(); }
    // Root displacement at clip time t; looping clips keep adding one cycle's displacement.
    Vec3 rootDisplacement(double t) const;

    // Reads a clip body (the asset loader and inline clips in controllers). Errors go to c.
    static std::shared_ptr<AnimClip> read(const nlohmann::json& j, LoadContext& c);
};

} // namespace eng
