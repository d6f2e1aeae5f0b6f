#pragma once
// How a field's value is read from content and how references inside it follow a copy.
// Specialise Codec<T> (read, and kRemaps/remap when T holds references) for new field types.
// Only the declaration of json is needed here: the readers below hand the document to helpers
// compiled once in codec.cpp, so a component's reflect() does not parse the JSON library.
#include "engine/content/codec_fwd.h"
#include "engine/content/load_context.h"
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/registry.h"

#include <fmt/format.h>
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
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
struct EnumEntry {
    int64_t value;
    const char* name;
};
template <NamedEnum E> std::span<const EnumEntry> enumEntries() {
    static const auto entries = [] {
        std::array<EnumEntry, std::size(EnumNames<E>::values)> out{};
        size_t i = 0;
        for (auto& [value, name] : EnumNames<E>::values)
            out[i++] = {static_cast<int64_t>(value), name};
        return out;
    }();
    return entries;
}
std::string enumNameList(std::span<const EnumEntry> values);
template <NamedEnum E> std::string enumNameList() { return enumNameList(enumEntries<E>()); }

template <class T>
concept ReflectedRecord = requires(Reflect<T>& r) {
    T::reflect(r);
}
&&!std::is_base_of_v<Object, T>;

const char* jsonTypeName(const json& j);

bool readBool(const json& j, bool& v, LoadContext& c);
bool readString(const json& j, std::string& v, LoadContext& c);
// A whole number from lo to hi; v untouched (and an error) otherwise.
bool readInteger(const json& j, int64_t lo, int64_t hi, int64_t& v, LoadContext& c);
// An enumeration value by number or, when names is not empty, by name; the number must then be
// one of the names' values.
bool readEnumValue(const json& j, std::span<const EnumEntry> names, int64_t& v, LoadContext& c);
// An array's length; false (an error) when j is no array.
bool readArrayLength(const json& j, size_t& n, LoadContext& c);
const json& arrayElement(const json& j, size_t i);

template <> struct Codec<bool> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, bool& v, LoadContext& c) { readBool(j, v, c); }
};

template <class T> struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, T& v, LoadContext& c) {
        // The reader keeps no more than int64; no field type needs more.
        constexpr int64_t hi = std::numeric_limits<T>::max() > static_cast<uint64_t>(INT64_MAX)
                                   ? INT64_MAX
                                   : static_cast<int64_t>(std::numeric_limits<T>::max());
        if (int64_t n = 0; readInteger(j, static_cast<int64_t>(std::numeric_limits<T>::min()), hi, n, c))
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
    static void read(const json& j, std::string& v, LoadContext& c) { readString(j, v, c); }
};

bool readFloats(const json& j, float* out, size_t n, LoadContext& c);

// Writes through the address of x, which relies on the components lying next to each other as
// floats. The vectors below do the same; a bad element can leave the earlier components changed.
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
        std::span<const EnumEntry> names;
        if constexpr (NamedEnum<E>) names = enumEntries<E>();
        if (int64_t n = 0; readEnumValue(j, names, n, c)) v = static_cast<E>(n);
    }
};

template <class T> struct Codec<std::vector<T>> {
    static constexpr bool kRemaps = Codec<T>::kRemaps;
    static void read(const json& j, std::vector<T>& v, LoadContext& c) {
        size_t n = 0;
        if (!readArrayLength(j, n, c)) return;
        // Sized first: deferred references point into the elements.
        v.clear();
        v.resize(n);
        for (size_t i = 0; i < n; ++i) {
            auto s = c.at(i);
            Codec<T>::read(arrayElement(j, i), v[i], c);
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
        p.assign = [field](Object* o) { assign(*field, o); };
        p.assignOpen = [field](const OpenTarget& t) { *field = Ref<T>(t); };
        if constexpr (std::is_same_v<T, SceneObject>) {
            if (!p.componentType.empty()) c.error("an object reference names no component");
            p.wantComponent = false;
        } else {
            p.wantComponent = true;
            p.accepts = [](Component* comp) { return dynamic_cast<T*>(comp) != nullptr; };
        }
        c.defer(std::move(p));
    }
    static void remap(Ref<T>& v, const Remapper& r) {
        if (T* t = v.get())
            v = Ref<T>(static_cast<T*>(r.map(t)));
        else if (Object* o = v.key() ? r.mapOpen(v.key()) : nullptr)
            assign(v, o); // it was open: what it names outside the file, found for this copy
    }
    static void assign(Ref<T>& v, Object* o) {
        if constexpr (std::is_same_v<T, SceneObject>)
            v = Ref<T>(static_cast<T*>(o));
        else
            v = Ref<T>(dynamic_cast<T*>(static_cast<Component*>(o)));
    }
};

// {"asset": "Resource/Path"}; null for none. Assets are shared, never copied.
template <class T> std::shared_ptr<T> loadAssetFor(const std::string& path, LoadContext& c);
bool readAssetSpec(const json& j, LoadContext& c, std::string& path);

template <class T> struct Codec<std::shared_ptr<T>> {
    static constexpr bool kRemaps = false;
    static void read(const json& j, std::shared_ptr<T>& v, LoadContext& c) {
        // Cleared first, so null or a bad spec leaves no asset rather than the previous one.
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

// Works on an untyped pointer, so one compiled body serves all records; the caller must pair self
// with its own type's fields.
void readFields(const std::vector<FieldInfo>& fields, void* self, const json& j, LoadContext& c,
                std::initializer_list<std::string_view> reserved = {});

template <class T> struct Codec<T, std::enable_if_t<ReflectedRecord<T>>> {
    // True for any record, even one without references, because its fields are known only at run
    // time. Fields that have no remap are skipped below.
    static constexpr bool kRemaps = true;
    static void read(const json& j, T& v, LoadContext& c) { readFields(recordFields<T>(), &v, j, c); }
    static void remap(T& v, const Remapper& r) {
        for (auto& f : recordFields<T>())
            if (f.remap) f.remap(&v, r);
    }
};

} // namespace eng
