/*
 * Reads JSON values into engine types, reporting what does not fit through the LoadContext instead
 * of throwing. The scalar readers check type and range first and write the target only on success,
 * so a bad value leaves what was there before. The composite readers for rotations and colours
 * build on them through local arrays, so that a half-read array does not reach the target.
 * readFields ties it together for an object, matching each key to a FieldInfo and handing the
 * value to that field's own read function.
 */
#include "engine/content/codec.h"

#include "engine/scene/trace.h"

#include <nlohmann/json.hpp>

#include "engine/math/placement.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace eng {

const char* jsonTypeName(const json& j) {
    switch (j.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::object:
        return "an object";
    case json::value_t::array:
        return "an array";
    case json::value_t::string:
        return "a string";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "an integer";
    case json::value_t::number_float:
        return "a number";
    default:
        return "something else";
    }
}

bool readBool(const json& j, bool& v, LoadContext& c) {
    if (!j.is_boolean()) {
        c.error(fmt::format("expected a boolean, found {}", jsonTypeName(j)));
        return false;
    }
    v = j.get<bool>();
    return true;
}

bool readString(const json& j, std::string& v, LoadContext& c) {
    if (!j.is_string()) {
        c.error(fmt::format("expected a string, found {}", jsonTypeName(j)));
        return false;
    }
    v = j.get<std::string>();
    return true;
}

// The bounds are inclusive. A number written with a fraction, such as 3.0, is a float to the JSON
// library and is refused.
bool readInteger(const json& j, int64_t lo, int64_t hi, int64_t& v, LoadContext& c) {
    if (!j.is_number_integer()) {
        c.error(fmt::format("expected an integer, found {}", jsonTypeName(j)));
        return false;
    }
    // Above the largest int64 the reader keeps it unsigned.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
        c.error(fmt::format("integer {} out of range", j.get<uint64_t>()));
        return false;
    }
    auto n = j.get<int64_t>();
    if (n < lo || n > hi) {
        c.error(fmt::format("integer {} out of range", n));
        return false;
    }
    v = n;
    return true;
}

// Gives text such as "Off (0), On (1)" for error messages; above 12 entries only the count is
// told, to keep the message short.
std::string enumNameList(std::span<const EnumEntry> values) {
    if (values.size() > 12) return fmt::format("{} named values", values.size());
    std::string out;
    for (auto& [value, name] : values)
        out += fmt::format("{}{} ({})", out.empty() ? "" : ", ", name, value);
    return out;
}

// Takes either the number or the exact, case-sensitive name. With an empty table there is nothing
// to check against, so any integer is accepted and a string is refused.
bool readEnumValue(const json& j, std::span<const EnumEntry> names, int64_t& v, LoadContext& c) {
    if (j.is_number_integer()) {
        auto n = j.get<int64_t>();
        if (names.empty()) {
            v = n;
            return true;
        }
        for (auto& e : names)
            if (e.value == n) {
                v = n;
                return true;
            }
        c.error(fmt::format("{} is not a value of the enumeration: {}", n, enumNameList(names)));
        return false;
    }
    if (!names.empty() && j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        for (auto& e : names)
            if (s == e.name) {
                v = e.value;
                return true;
            }
        c.error(fmt::format("unknown value \"{}\": the enumeration has {}", s, enumNameList(names)));
        return false;
    }
    c.error(fmt::format("expected an enumeration value, found {}", jsonTypeName(j)));
    return false;
}

bool readArrayLength(const json& j, size_t& n, LoadContext& c) {
    if (!j.is_array()) {
        c.error(fmt::format("expected an array, found {}", jsonTypeName(j)));
        return false;
    }
    n = j.size();
    return true;
}

const json& arrayElement(const json& j, size_t i) { return j[i]; }

namespace {
// The value is read as a double and compared with T's largest before narrowing: 1e39 is a fine
// double but lies beyond float, and is reported instead of becoming infinite. Integers are
// accepted as well.
template <class T> bool finite(const json& j, T& v, LoadContext& c) {
    if (!j.is_number()) {
        c.error(fmt::format("expected a number, found {}", jsonTypeName(j)));
        return false;
    }
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
        c.error(fmt::format("the number {} is out of range", j.dump()));
        return false;
    }
    v = static_cast<T>(d);
    return true;
}
} // namespace

bool readFinite(const json& j, float& v, LoadContext& c) { return finite(j, v, c); }
bool readFinite(const json& j, double& v, LoadContext& c) { return finite(j, v, c); }

// The length must match exactly. Elements before a bad one have already been written when this
// returns false, so out should be a temporary that the caller drops on failure.
bool readFloats(const json& j, float* out, size_t n, LoadContext& c) {
    if (!j.is_array() || j.size() != n) {
        c.error(fmt::format("expected an array of {} numbers, found {}", n, jsonTypeName(j)));
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        auto s = c.at(i);
        if (!readFinite(j[i], out[i], c)) return false;
    }
    return true;
}

void Codec<Quat>::read(const json& j, Quat& v, LoadContext& c) {
    if (j.is_array() && j.size() == 3) {
        float e[3];
        if (readFloats(j, e, 3, c))
            v = fromEuler(Vec3(e[0], e[1], e[2])); // same order as the placement helpers
        return;
    }
    float q[4];
    if (j.is_array() && j.size() == 4) {
        if (!readFloats(j, q, 4, c)) return;
        // The JSON order is x, y, z, w, while this constructor takes w first.
        Quat r(q[3], q[0], q[1], q[2]);
        // Any length but nearly zero is accepted and scaled to 1, so [0, 0, 0, 2] gives the
        // identity. Dividing by a length near zero would give no usable rotation.
        float len = glm::length(r);
        if (len < 1e-6f) {
            c.error("a rotation quaternion of length zero");
            return;
        }
        v = r / len;
        return;
    }
    c.error(fmt::format("expected Euler degrees [x, y, z] or a quaternion [x, y, z, w], found {}",
                        jsonTypeName(j)));
}

void Codec<Color>::read(const json& j, Color& v, LoadContext& c) {
    if (j.is_string()) {
        auto s = j.get<std::string>();
        auto hex = [](char ch) -> int {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        // The size covers the leading # and two digits per channel: 7 for three channels, 9 with
        // alpha.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float comps[4] = {1, 1, 1, 1};
            // For "#ff8000" the passes read ff, 80 and 00, giving 1, 128/255 (about 0.502) and 0;
            // alpha keeps its preset 1.
            for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                int hi = hex(s[1 + i * 2]), lo = hex(s[2 + i * 2]);
                if (hi < 0 || lo < 0) {
                    c.error(fmt::format("bad colour \"{}\"", s));
                    return;
                }
                comps[i] = static_cast<float>(hi * 16 + lo) / 255.f;
            }
            v = {comps[0], comps[1], comps[2], comps[3]};
            return;
        }
        c.error(fmt::format("bad colour \"{}\"", s));
        return;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float comps[4] = {1, 1, 1, 1};
        if (!readFloats(j, comps, j.size(), c)) return;
        // Every colour is 0 to 1 per channel, as the "#rrggbb" form is: the renderer blends and
        // multiplies them as such, and a light's brightness is its intensity, not its colour.
        for (size_t i = 0; i < j.size(); ++i)
            if (comps[i] < 0 || comps[i] > 1) {
                auto s = c.at(i);
                c.error(fmt::format("a colour's channels are 0 to 1 (it is {})", comps[i]));
                return;
            }
        v = {comps[0], comps[1], comps[2], comps[3]};
        return;
    }
    c.error(fmt::format("expected a colour, found {}", jsonTypeName(j)));
}

// Returns true only when ref holds a usable reference. Null returns false without an error, so a
// false result does not by itself mean that something was reported. On failure ref may be partly
// filled and should not be used.
bool readRefSpec(const json& j, LoadContext& c, LoadContext::PendingRef& ref) {
    if (j.is_null()) return false;
    // The presence of "ref" decides the form. An object with both "ref" and "type" counts as a
    // path here and is turned down by the last check below.
    bool byTypeOrTag = j.is_object() && !j.contains("ref") && (j.contains("type") || j.contains("tag"));
    if (!j.is_object() || (!byTypeOrTag && (!j.contains("ref") || !j["ref"].is_string()))) {
        c.error(fmt::format("expected {{\"ref\": path}} or {{\"type\": name, \"tag\": tag}}, found {}",
                            jsonTypeName(j)));
        return false;
    }
    for (auto& [k, _] : j.items())
        if (k != "ref" && k != "component" && k != "scene" && k != "survivor" && k != "type" && k != "tag") {
            auto s = c.at(k);
            c.error("unknown key in a reference");
            return false;
        }
    // An absent key is fine and leaves out as it was; a key that is present must hold a non-empty
    // string.
    auto text = [&](const char* key, std::string& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_string() || j[key].get<std::string>().empty()) {
            auto s = c.at(key);
            c.error("expected a name");
            return false;
        }
        out = j[key].get<std::string>();
        return true;
    };
    if (j.contains("ref")) ref.path = j["ref"].get<std::string>();
    if (!text("component", ref.componentType) || !text("scene", ref.scene) || !text("type", ref.type) ||
        !text("tag", ref.tag))
        return false;
    if (j.contains("survivor")) {
        auto s = c.at("survivor");
        if (!j["survivor"].is_boolean()) {
            c.error("expected true or false");
            return false;
        }
        ref.survivor = j["survivor"].get<bool>();
    }
    if (byTypeOrTag) ref.byTypeOrTag = true;
    // Checked against the registry at load, so a misspelt type is told where it is written and not
    // as a search that finds nothing.
    if (!ref.type.empty() && !Registry::byName(ref.type)) {
        auto s = c.at("type");
        c.error(fmt::format("unknown component type \"{}\"", ref.type));
        return false;
    }
    if (!ref.scene.empty() && ref.survivor) {
        c.error("a reference names a scene or a survivor, not both");
        return false;
    }
    if ((!ref.type.empty() || !ref.tag.empty()) && !byTypeOrTag) {
        c.error("a reference goes by path or by type and tag, not both");
        return false;
    }
    return true;
}

// Null gives false with no error, which the AssetRef codec uses to leave the reference empty. The
// object must have "asset" as its sole key.
bool readAssetSpec(const json& j, LoadContext& c, std::string& path) {
    if (j.is_null()) return false;
    if (!j.is_object() || j.size() != 1 || !j.contains("asset") || !j["asset"].is_string()) {
        c.error(fmt::format("expected {{\"asset\": path}}, found {}", jsonTypeName(j)));
        return false;
    }
    path = j["asset"].get<std::string>();
    return true;
}

// Returns true when something was wrong, the reverse of the read functions. It goes on after the
// first unknown key so that one load reports them all.
bool rejectUnknownKeys(const json& j, std::initializer_list<std::string_view> known, LoadContext& c) {
    bool bad = false;
    for (auto& [key, _] : j.items()) {
        bool ok = false;
        for (auto k : known)
            ok |= key == k;
        if (!ok) {
            auto s = c.at(key);
            c.error(fmt::format("unknown key \"{}\"", key));
            bad = true;
        }
    }
    return bad;
}

// Fields that the object does not mention keep their current values. Reserved keys are skipped
// without an error, and before the lookup, so a field with a reserved name would not be read.
void readFields(const std::vector<FieldInfo>& fields, void* self, const json& j, LoadContext& c,
                std::initializer_list<std::string_view> reserved) {
    if (!j.is_object()) {
        c.error(fmt::format("expected an object, found {}", jsonTypeName(j)));
        return;
    }
    for (auto& [key, value] : j.items()) {
        bool skip = false;
        for (auto r : reserved)
            skip |= (key == r);
        if (skip) continue;
        auto s = c.at(key);
        const FieldInfo* f = nullptr;
        for (auto& fi : fields)
            if (fi.name == key) f = &fi;
        if (!f) {
            c.error(fmt::format("unknown field \"{}\"", key));
            // One bad key does not stop the rest from being read, so a single load reports every
            // unknown field of the object.
            continue;
        }
        f->read(self, value, c);
    }
}

} // namespace eng
