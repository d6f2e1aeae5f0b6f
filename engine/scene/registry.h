#pragma once
// Component types by name: factories, copies, reflected fields and the table of methods callable by
// name. One table serves messages, delayed calls, animation events and button wiring.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace eng {

class Component;
class SceneObject;
class Object;
class LoadContext;

// Maps references inside a copied tree to the copies; anything else maps to itself. An open
// target (see OpenTarget) maps to what it stands for in the world the copy goes into, if known.
class Remapper {
public:
    virtual ~Remapper() = default;
    virtual Object* map(Object* original) const = 0;
    virtual Object* mapOpen(const void* key) const { return nullptr; }
};

enum class ArgKind { None, String, Float, Int, Object };
const char* argKindName(ArgKind k);

// The argument of a call by name. Animation events carry every kind at once; the method's own
// parameter kind picks the one it receives.
struct MethodArg {
    std::string s;
    float f = 0;
    int i = 0;
    SceneObject* o = nullptr;
    ArgKind given = ArgKind::None;

    static MethodArg none() { return {}; }
    static MethodArg of(std::string v) {
        MethodArg a;
        a.s = std::move(v);
        a.given = ArgKind::String;
        return a;
    }
    static MethodArg of(const char* v) { return of(std::string(v)); }
    static MethodArg of(float v) {
        MethodArg a;
        a.f = v;
        a.given = ArgKind::Float;
        return a;
    }
    static MethodArg of(int v) {
        MethodArg a;
        a.i = v;
        a.given = ArgKind::Int;
        return a;
    }
    static MethodArg of(SceneObject* v) {
        MethodArg a;
        a.o = v;
        a.given = ArgKind::Object;
        return a;
    }
    float asFloat() const { return given == ArgKind::Int ? static_cast<float>(i) : f; }
    int asInt() const { return given == ArgKind::Float ? static_cast<int>(f) : i; }
};

// A message sent to every component of an object that declares it. Declared once as a constant
// that senders and receivers share, so neither can misspell it; Arg is its argument type.
template <class Arg = void> struct Message { const char* name; };

struct MethodInfo {
    std::string name;
    ArgKind kind = ArgKind::None;
    std::function<void(Component&, const MethodArg&)> call;
    // An enumeration parameter (kind Int): its values, which content may also give by name.
    std::vector<std::pair<int, std::string>> enumValues;
    // The member function called, so C++ can name the method by member pointer.
    std::type_index fnType = typeid(void);
    std::function<bool(const void* fn)> sameFn;

    bool isEnum() const { return !enumValues.empty(); }
    // The value of an enumeration argument given by number or by name; false when it is none.
    bool enumValue(const MethodArg& a, int& out) const;
    // Why content's argument does not fit this method, or "" when it does.
    std::string argumentProblem(const MethodArg& a) const;
};

struct FieldInfo {
    std::string name;
    // self is the most derived object (component or record) the field belongs to
    std::function<void(void* self, const nlohmann::json& value, LoadContext& ctx)> read;
    std::function<void(void* self, const Remapper& remap)> remap; // empty when nothing to remap
    std::function<void(void* to, const void* from)> copy;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::function<void*(Component&)> self;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const MethodInfo* findMethod(std::string_view method) const;
    template <class M> const MethodInfo* findMethod(M fn) const {
        for (auto& m : methods)
            if (m.fnType == typeid(M) && m.sameFn(&fn)) return &m;
        return nullptr;
    }
    const FieldInfo* findField(std::string_view field) const;
};

class Registry {
public:
    static void add(TypeInfo info);
    static const TypeInfo* byName(std::string_view name);
    static const TypeInfo* byType(std::type_index type);
    static std::vector<const TypeInfo*> all();
};

} // namespace eng
