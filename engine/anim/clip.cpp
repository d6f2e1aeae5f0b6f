/*
 * Turns clip JSON into an AnimClip and samples the keyed values it holds. Reading checks the
 * length first, because each key and event time is tested against it, then fills tracks, events
 * and root motion while problems gather in the LoadContext. An error found during the read makes
 * the whole clip null, so the helpers may stop halfway and leave partial data behind. Sampling
 * relies on what reading established: key times strictly increase, and times and values have equal
 * size.
 */
#include "engine/anim/clip.h"

#include "engine/content/codec.h"
#include "engine/content/resources.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Finds the keys around t and returns the blend weight between them; hi is the index of the first
// key later than t. Callers must test hi before using the weight: 0 means t lies before the first
// key, and the key count means it is at or past the last. In both cases there is no pair to blend
// and the 0 returned is only a filler.
template <class Keys> float segment(const Keys& k, float t, size_t& hi, KeyInterpolation mode) {
    // upper_bound puts a time equal to a key into the segment that starts there: with keys at 0,
    // 0.3 and 0.6, t = 0.3 gives hi = 2 and weight 0, which is exactly the middle key.
    auto it = std::upper_bound(k.times.begin(), k.times.end(), t);
    hi = static_cast<size_t>(it - k.times.begin());
    if (hi == 0 || hi == k.times.size()) return 0;
    float span = k.times[hi] - k.times[hi - 1];
    float s = span > 0 ? (t - k.times[hi - 1]) / span : 1.f;
    // Eases with zero slope at both keys, so motion slows to rest at each one: 0.25 becomes
    // 0.15625, while 0, 0.5 and 1 stay as they are.
    if (mode == KeyInterpolation::Smooth) s = s * s * (3 - 2 * s);
    return s;
}
} // namespace

Vec3 Vec3Keys::sample(float t, KeyInterpolation mode) const {
    if (times.empty()) return Vec3(0);
    size_t hi;
    float s = segment(*this, t, hi, mode);
    if (hi == 0) return values.front();
    if (hi == times.size()) return values.back();
    return glm::mix(values[hi - 1], values[hi], s);
}

// Same lookup as for vectors, but blended along the arc so the result stays a unit rotation.
// Without keys it gives the identity, with w as the first argument.
Quat QuatKeys::sample(float t, KeyInterpolation mode) const {
    if (times.empty()) return Quat(1, 0, 0, 0);
    size_t hi;
    float s = segment(*this, t, hi, mode);
    if (hi == 0) return values.front();
    if (hi == times.size()) return values.back();
    return glm::slerp(values[hi - 1], values[hi], s);
}

// Looping clips add up whole cycles plus the part of the current one. With length 2 and keys going
// from 0 to 3 along z, t = 5 is two cycles and 1 second: 2 * 3 + 1.5 = 7.5. Non-looping clips stop
// at the displacement reached at length.
Vec3 AnimClip::rootDisplacement(double t) const {
    if (rootMotion.empty() || length <= 0) return Vec3(0);
    if (!loop)
        return rootMotion.sample(static_cast<float>(std::clamp(t, 0.0, static_cast<double>(length))),
                                 KeyInterpolation::Linear);
    double cycles = std::floor(t / length);
    // The cycles are taken off in double before narrowing, so a clip that has looped for a long
    // time keeps its precision within the cycle.
    float local = static_cast<float>(t - cycles * length);
    // Last minus first, since the track need not start at zero; this keeps the displacement
    // continuous where one cycle passes into the next.
    Vec3 perCycle =
        rootMotion.sample(length, KeyInterpolation::Linear) - rootMotion.sample(0, KeyInterpolation::Linear);
    return perCycle * static_cast<float>(cycles) + rootMotion.sample(local, KeyInterpolation::Linear);
}

namespace {
bool checkKeys(const json& j, LoadContext& c) {
    if (!j.is_array()) {
        c.error(fmt::format("expected an array of [time, value] keys, found {}", jsonTypeName(j)));
        return false;
    }
    return true;
}

// Checks the shape of one key and reads its time into t; the value is left to the caller. previous
// is ignored when first is set, which lets the first key sit at 0.
bool readKeyTime(const json& k, float length, float previous, bool first, float& t, LoadContext& c) {
    if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
        c.error("a key is [time, value]");
        return false;
    }
    t = k[0].get<float>();
    if (t < 0 || t > length) {
        c.error(fmt::format("key time {} outside the clip (0..{})", t, length));
        return false;
    }
    // Equal times are refused too, compared as floats, so segment never divides by a zero span.
    if (!first && !(t > previous)) {
        c.error("keys must be in increasing time");
        return false;
    }
    return true;
}

void readVec3Keys(const json& j, float length, Vec3Keys& out, LoadContext& c) {
    if (!checkKeys(j, c)) return;
    for (size_t i = 0; i < j.size(); ++i) {
        auto s = c.at(i);
        float t;
        if (!readKeyTime(j[i], length, out.times.empty() ? 0 : out.times.back(), out.times.empty(), t, c))
            return;
        Vec3 v(0);
        // Points errors at the second element of the pair, the value.
        auto s1 = c.at(size_t{1});
        if (!readFloats(j[i][1], &v.x, 3, c)) return;
        // Appended only once both halves were read, so times and values stay the same length even
        // when a later key fails.
        out.times.push_back(t);
        out.values.push_back(v);
    }
}

void readQuatKeys(const json& j, float length, QuatKeys& out, LoadContext& c) {
    if (!checkKeys(j, c)) return;
    for (size_t i = 0; i < j.size(); ++i) {
        auto s = c.at(i);
        float t;
        if (!readKeyTime(j[i], length, out.times.empty() ? 0 : out.times.back(), out.times.empty(), t, c))
            return;
        Quat q(1, 0, 0, 0);
        auto s1 = c.at(size_t{1});
        // The codec reports failure only through the context here, so a grown error count is the
        // sign that q is unusable.
        size_t before = c.errors().size();
        Codec<Quat>::read(j[i][1], q, c);
        if (c.errors().size() != before) return;
        // Neighbouring keys in the same hemisphere, so blends take the short way round.
        if (!out.values.empty() && glm::dot(out.values.back(), q) < 0) q = -q;
        out.times.push_back(t);
        out.values.push_back(q);
    }
}

void readTrack(const json& j, float length, BoneTrack& t, LoadContext& c) {
    if (!j.is_object()) {
        c.error(fmt::format("expected a track object, found {}", jsonTypeName(j)));
        return;
    }
    rejectUnknownKeys(j, {"bone", "interpolation", "position", "rotation", "scale"}, c);
    if (!j.contains("bone") || !j["bone"].is_string() || j["bone"].get<std::string>().empty()) {
        c.error("a track needs a \"bone\" path below the model object (the model itself moves by root motion "
                "only)");
        return;
    }
    t.bone = j["bone"].get<std::string>();
    if (j.contains("interpolation")) {
        auto s = c.at("interpolation");
        const json& m = j["interpolation"];
        if (m == "linear")
            t.interpolation = KeyInterpolation::Linear;
        else if (m == "smooth")
            t.interpolation = KeyInterpolation::Smooth;
        else
            c.error("interpolation is \"linear\" or \"smooth\"");
    }
    if (j.contains("position")) {
        auto s = c.at("position");
        readVec3Keys(j["position"], length, t.position, c);
    }
    if (j.contains("rotation")) {
        auto s = c.at("rotation");
        readQuatKeys(j["rotation"], length, t.rotation, c);
    }
    if (j.contains("scale")) {
        auto s = c.at("scale");
        readVec3Keys(j["scale"], length, t.scale, c);
    }
}

void readEvent(const json& j, float length, ClipEvent& e, LoadContext& c) {
    if (!j.is_object()) {
        c.error(fmt::format("expected an event object, found {}", jsonTypeName(j)));
        return;
    }
    rejectUnknownKeys(j, {"time", "method", "string", "float", "int"}, c);
    if (!j.contains("time") || !j["time"].is_number()) {
        c.error("an event needs a \"time\"");
        return;
    }
    e.time = j["time"].get<float>();
    // Does not return, so a bad method name in the same event is reported in the same load.
    if (e.time < 0 || e.time > length) {
        auto s = c.at("time");
        c.error(fmt::format("event time {} outside the clip (0..{})", e.time, length));
    }
    if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty()) {
        c.error("an event needs a \"method\" name");
        return;
    }
    e.method = j["method"].get<std::string>();
    // The first kind declared is the one given; the method's own parameter picks what it reads.
    if (j.contains("int")) {
        auto s = c.at("int");
        Codec<int>::read(j["int"], e.arg.i, c);
        e.arg.given = ArgKind::Int;
    }
    if (j.contains("float")) {
        auto s = c.at("float");
        Codec<float>::read(j["float"], e.arg.f, c);
        e.arg.given = ArgKind::Float;
    }
    // Tested last, so string wins over float and float over int in given, while the values
    // themselves are all kept: int 2 with string "A" ends as String with i still 2.
    if (j.contains("string")) {
        auto s = c.at("string");
        Codec<std::string>::read(j["string"], e.arg.s, c);
        e.arg.given = ArgKind::String;
    }
}
} // namespace

std::shared_ptr<AnimClip> AnimClip::read(const json& j, LoadContext& c) {
    if (!j.is_object()) {
        c.error(fmt::format("expected a clip object, found {}", jsonTypeName(j)));
        return nullptr;
    }
    // Errors may already be present from elsewhere in the load; only those added after this point
    // reject the clip.
    size_t before = c.errors().size();
    auto clip = std::make_shared<AnimClip>();
    clip->path = c.file();
    rejectUnknownKeys(j, {"kind", "length", "loop", "tracks", "events", "rootMotion"}, c);
    if (!j.contains("length") || !j["length"].is_number() || !(j["length"].get<double>() > 0)) {
        auto s = c.at("length");
        c.error("a clip needs a \"length\" above 0 seconds");
        return nullptr;
    }
    if (auto s = c.at("length"); !readFinite(j["length"], clip->length, c)) return nullptr;
    if (j.contains("loop")) {
        auto s = c.at("loop");
        Codec<bool>::read(j["loop"], clip->loop, c);
    }
    if (j.contains("tracks")) {
        auto s = c.at("tracks");
        const json& list = j["tracks"];
        if (!list.is_array())
            c.error("expected an array of tracks");
        else {
            clip->tracks.resize(list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                auto s2 = c.at(i);
                readTrack(list[i], clip->length, clip->tracks[i], c);
                // Compares with earlier tracks only, so each clashing pair is reported once.
                // Tracks whose bone could not be read have an empty name and are skipped, having
                // been reported already.
                for (size_t k = 0; k < i; ++k)
                    if (!clip->tracks[i].bone.empty() && clip->tracks[k].bone == clip->tracks[i].bone)
                        c.error(fmt::format("bone \"{}\" has two tracks", clip->tracks[i].bone));
            }
        }
    }
    if (j.contains("events")) {
        auto s = c.at("events");
        const json& list = j["events"];
        if (!list.is_array())
            c.error("expected an array of events");
        else {
            clip->events.resize(list.size());
            for (size_t i = 0; i < list.size(); ++i) {
                auto s2 = c.at(i);
                readEvent(list[i], clip->length, clip->events[i], c);
                // Set before the sort, so it keeps the event's position in the content.
                clip->events[i].index = i;
            }
            // Stable, so events sharing a time keep the order they were written in.
            std::stable_sort(clip->events.begin(), clip->events.end(),
                             [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
        }
    }
    if (j.contains("rootMotion")) {
        auto s = c.at("rootMotion");
        readVec3Keys(j["rootMotion"], clip->length, clip->rootMotion, c);
    }
    if (c.errors().size() != before) return nullptr;
    return clip;
}

namespace {
AssetKind<AnimClip> clipKind("clip", [](const json& j, LoadContext& c) { return AnimClip::read(j, c); });
} // namespace

} // namespace eng
