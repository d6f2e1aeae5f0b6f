#pragma once
// How a field's value is read from content and how references inside it follow a copy.
// Specialise Codec<T> (read, and kRemaps/remap when T holds references) for new field types.
#include "engine/content/codec_fwd.h"
#include "engine/content/load_context.h"
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/registry.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::values;
};

// Whether a value is one of its enumeration's named values (setters refuse the others).
template <NamedEnum E> constexpr bool isEnumValue(E v) {
    for (auto& [value, name] : EnumNames<E>::values)
        if (value == v) return true;
    return false;
}
// The content name of a value; "" outside the enumeration.
template <NamedEnum E> constexpr const char* enumName(E v) {
    for (auto& [value, name] : EnumNames<E>::values)
        if (value == v) return name;
    return "";
}
template <NamedEnum E> std::string enumNameList() {
    std::string out;
    if (std::size(EnumNames<E>::values) > 12)
        return fmt::format("{} named values", std::size(EnumNames<E>::values));
    for (auto& [value, name] : EnumNames<E>::values)
        out += fmt::format("{}{} ({})", out.empty() ? "" : ", ", name, static_cast<int64_t>(value));
    return out;
}

template <class T>
concept ReflectedRecord = requires(Reflect<T>& r) {
    T::reflect(r);
}
&&!std::is_base_of_v<Object, T>;

const char* jsonTypeName(const json& j);

template <> struct Codec<bool> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, bool& v, LoadContext& c) {
        if (j.is_boolean())
            v = j.get<bool>();
        else
            c.error(fmt::format("expected a boolean, found {}", jsonTypeName(j)));
    }
};

template <class T> struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, T& v, LoadContext& c) {
        if (!j.is_number_integer()) {
            c.error(fmt::format("expected an integer, found {}", jsonTypeName(j)));
            return;
        }
        // Above the largest int64 the reader keeps it unsigned; no field type holds that.
        if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
            c.error(fmt::format("integer {} out of range", j.get<uint64_t>()));
            return;
        }
        auto n = j.get<int64_t>();
        if (n < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            (n > 0 && static_cast<uint64_t>(n) > static_cast<uint64_t>(std::numeric_limits<T>::max()))) {
            c.error(fmt::format("integer {} out of range", n));
            return;
        }
        v = static_cast<T>(n);
    }
};

// A number that fits the field's type, finite: an error (and v untouched) otherwise.
bool readFinite(const json& j, float& v, LoadContext& c);
bool readFinite(const json& j, double& v, LoadContext& c);

template <class T> struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, T& v, LoadContext& c) { readFinite(j, v, c); }
};

template <> struct Codec<std::string> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, std::string& v, LoadContext& c) {
        if (j.is_string())
            v = j.get<std::string>();
        else
            c.error(fmt::format("expected a string, found {}", jsonTypeName(j)));
    }
};

bool readFloats(const json& j, float* out, size_t n, LoadContext& c);

template <> struct Codec<Vec2> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, Vec2& v, LoadContext& c) { readFloats(j, &v.x, 2, c); }
};
template <> struct Codec<Vec3> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, Vec3& v, LoadContext& c) { readFloats(j, &v.x, 3, c); }
};
template <> struct Codec<Vec4> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, Vec4& v, LoadContext& c) { readFloats(j, &v.x, 4, c); }
};
// [x, y, z] Euler degrees, or [x, y, z, w] a quaternion (normalized).
template <> struct Codec<Quat> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, Quat& v, LoadContext& c);
};
// "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] in 0..1.
template <> struct Codec<Color> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, Color& v, LoadContext& c);
};

template <class E> struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, E& v, LoadContext& c) {
        if (j.is_number_integer()) {
            auto n = j.get<int64_t>();
            if constexpr (NamedEnum<E>) {
                for (auto& [value, name] : EnumNames<E>::values)
                    if (static_cast<int64_t>(value) == n) {
                        v = value;
                        return;
                    }
                c.error(fmt::format("{} is not a value of the enumeration: {}", n, enumNameList<E>()));
                return;
            }
            v = static_cast<E>(n);
            return;
        }
        if constexpr (NamedEnum<E>) {
            if (j.is_string()) {
                auto s = j.get<std::string>();
                for (auto& [value, name] : EnumNames<E>::values)
                    if (s == name) {
                        v = value;
                        return;
                    }
                c.error(fmt::format("unknown value \"{}\": the enumeration has {}", s, enumNameList<E>()));
                return;
            }
        }
        c.error(fmt::format("expected an enumeration value, found {}", jsonTypeName(j)));
    }
};

template <class T> struct Codec<std::vector<T>> {
    static constexpr bool kRemaps = Codec<T>::kRemaps;
    static void read(const json& j, std::vector<T>& v, LoadContext& c) {
        if (!j.is_array()) {
            c.error(fmt::format("expected an array, found {}", jsonTypeName(j)));
            return;
        }
        // Sized first: deferred references point into the elements.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            auto s = c.at(i);
            Codec<T>::read(j[i], v[i], c);
        }
    }
    static void remap(std::vector<T>& v, const Remapper& r) {
        if constexpr (kRemaps)
            for (auto& e : v)
                Codec<T>::remap(e, r);
    }
};

// {"ref": "Path/To/Object"}, optionally with "component": "TypeName"; null for none. A scene may
// also reach outside its file: {"ref": "Root/Child", "scene": "Menu"} (an object of another loaded
// scene), {"ref": "Root/Child", "survivor": true} (under a root that survives scene loads), or by
// type and tag, {"type": "UIManager", "tag": "UIRoot"} (either may be left out), narrowed by
// "scene" or "survivor".
bool readRefSpec(const json& j, LoadContext& c, LoadContext::PendingRef& ref);

template <class T> struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr bool kRemaps = true;
    static void read(const json& j, Ref<T>& v, LoadContext& c) {
        v.reset();
        LoadContext::PendingRef p;
        if (!readRefSpec(j, c, p)) return;
        p.pointer = c.pointer();
        Ref<T>* field = &v;
        p.assign = [field](Object* o) { *field = Ref<T>(static_cast<T*>(o)); };
        if constexpr (std::is_same_v<T, SceneObject>) {
            if (!p.componentType.empty()) c.error("an object reference names no component");
            p.wantComponent = false;
        } else {
            p.wantComponent = true;
            p.accepts = [](Component* comp) { return dynamic_cast<T*>(comp) != nullptr; };
            p.assign = [field](Object* o) { *field = Ref<T>(dynamic_cast<T*>(static_cast<Component*>(o))); };
        }
        c.defer(std::move(p));
    }
    static void remap(Ref<T>& v, const Remapper& r) {
        if (T* t = v.get()) v = Ref<T>(static_cast<T*>(r.map(t)));
    }
};

// {"asset": "Resource/Path"}; null for none. Assets are shared, never copied.
template <class T> std::shared_ptr<T> loadAssetFor(const std::string& path, LoadContext& c);
bool readAssetSpec(const json& j, LoadContext& c, std::string& path);

template <class T> struct Codec<std::shared_ptr<T>> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, std::shared_ptr<T>& v, LoadContext& c) {
        v.reset();
        std::string path;
        if (!readAssetSpec(j, c, path)) return;
        v = loadAssetFor<T>(path, c);
    }
};

// Records: plain structs with a static reflect(Reflect<T>&), read as JSON objects.
template <class T> const std::vector<FieldInfo>& recordFields();
// An error for every key of an object that is not in the list; true when there was one.
bool rejectUnknownKeys(const json& j, std::initializer_list<std::string_view> known, LoadContext& c);

void readFields(const std::vector<FieldInfo>& fields, void* self, const json& j, LoadContext& c,
                std::initializer_list<std::string_view> reserved = {});

template <class T> struct Codec<T, std::enable_if_t<ReflectedRecord<T>>> {
    static constexpr bool kRemaps = true;
    static void read(const json& j, T& v, LoadContext& c) { readFields(recordFields<T>(), &v, j, c); }
    static void remap(T& v, const Remapper& r) {
        for (auto& f : recordFields<T>())
            if (f.remap) f.remap(&v, r);
    }
};

} // namespace eng
