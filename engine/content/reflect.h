#pragma once
// Declaring a component's fields and named methods, and registering it:
//
//   void Spinner::reflect(eng::Reflect<Spinner>& r) {
//       r.field("speed", &Spinner::speed).method("Stop", &Spinner::Stop);
//   }
//   static eng::Registration<Spinner> reg("Spinner");
#include "engine/content/codec.h"
#include "engine/content/resources.h"
#include "engine/scene/component.h"
#include "engine/scene/trace.h"

#include <string>
#include <type_traits>

namespace eng {

template <class T> class Reflect {
public:
    explicit Reflect(std::vector<FieldInfo>& fields, std::vector<MethodInfo>* methods = nullptr)
        : fields_(fields), methods_(methods) {}

    template <class C, class F> Reflect& field(const char* name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>, "field of another class");
        FieldInfo f;
        f.name = name;
        f.read = [member](void* self, const json& j, LoadContext& c) {
            Codec<F>::read(j, static_cast<T*>(self)->*member, c);
        };
        if constexpr (Codec<F>::kRemaps)
            f.remap = [member](void* self, const Remapper& r) {
                Codec<F>::remap(static_cast<T*>(self)->*member, r);
            };
        fields_.push_back(std::move(f));
        return *this;
    }

    // A field with a rule of its own: check(value) says why a loaded value breaks it ("" when it
    // does not). A broken value is reported with file and pointer and still loaded, for the
    // component to cope with as its class says.
    template <class C, class F, class Check>
    requires std::is_invocable_r_v<std::string, Check, const F&> Reflect& field(const char* name,
                                                                                F C::*member, Check check) {
        field(name, member);
        fields_.back().read = [read = std::move(fields_.back().read), member,
                               check](void* self, const json& j, LoadContext& c) {
            size_t before = c.errors().size();
            read(self, j, c);
            if (c.errors().size() != before) return;
            std::string why = check(static_cast<const F&>(static_cast<T*>(self)->*member));
            if (!why.empty()) traceWarning("{}", LoadError{c.file(), c.pointer(), std::move(why)}.text());
        };
        return *this;
    }

    template <class C> Reflect& method(const char* name, void (C::*fn)()) {
        return add(name, ArgKind::None, [fn](T& t, const MethodArg&) { (t.*fn)(); });
    }
    template <class C> Reflect& method(const char* name, void (C::*fn)(std::string)) {
        return add(name, ArgKind::String, [fn](T& t, const MethodArg& a) { (t.*fn)(a.s); });
    }
    template <class C> Reflect& method(const char* name, void (C::*fn)(const std::string&)) {
        return add(name, ArgKind::String, [fn](T& t, const MethodArg& a) { (t.*fn)(a.s); });
    }
    template <class C> Reflect& method(const char* name, void (C::*fn)(float)) {
        return add(name, ArgKind::Float, [fn](T& t, const MethodArg& a) { (t.*fn)(a.asFloat()); });
    }
    template <class C> Reflect& method(const char* name, void (C::*fn)(int)) {
        return add(name, ArgKind::Int, [fn](T& t, const MethodArg& a) { (t.*fn)(a.asInt()); });
    }
    template <class C> Reflect& method(const char* name, void (C::*fn)(SceneObject*)) {
        return add(name, ArgKind::Object, [fn](T& t, const MethodArg& a) { (t.*fn)(a.o); });
    }
    template <class C> Reflect& method(const char* name, void (C::*fn)(bool)) {
        return add(name, ArgKind::Int, [fn](T& t, const MethodArg& a) { (t.*fn)(a.asInt() != 0); });
    }

    // Fields and methods of a registered base class.
    template <class B> Reflect& base() {
        static_assert(std::is_base_of_v<B, T>);
        std::vector<FieldInfo> bf;
        std::vector<MethodInfo> bm;
        Reflect<B> inner(bf, &bm);
        B::reflect(inner);
        for (auto& f : bf) {
            FieldInfo g;
            g.name = f.name;
            g.read = [r = f.read](void* self, const json& j, LoadContext& c) {
                r(static_cast<B*>(static_cast<T*>(self)), j, c);
            };
            if (f.remap)
                g.remap = [m = f.remap](void* self, const Remapper& rr) {
                    m(static_cast<B*>(static_cast<T*>(self)), rr);
                };
            fields_.push_back(std::move(g));
        }
        if (methods_)
            for (auto& m : bm)
                methods_->push_back(std::move(m));
        return *this;
    }

private:
    template <class Fn> Reflect& add(const char* name, ArgKind kind, Fn fn) {
        static_assert(std::is_base_of_v<Component, T>, "only components have named methods");
        if (!methods_) return *this;
        // A later declaration (a subclass's) replaces a base's method of the same name.
        std::erase_if(*methods_, [&](const MethodInfo& m) { return m.name == name; });
        methods_->push_back(
            {name, kind, [fn](Component& c, const MethodArg& a) { fn(static_cast<T&>(c), a); }});
        return *this;
    }
    std::vector<FieldInfo>& fields_;
    std::vector<MethodInfo>* methods_;
};

template <class T> const std::vector<FieldInfo>& recordFields() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> f;
        Reflect<T> r(f);
        T::reflect(r);
        return f;
    }();
    return fields;
}

template <class T> TypeInfo makeTypeInfo(std::string name) {
    TypeInfo info;
    info.name = std::move(name);
    info.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T>) info.create = [] { return std::make_unique<T>(); };
    if constexpr (std::is_copy_constructible_v<T>)
        info.clone = [](const Component& c) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(c));
        };
    info.self = [](Component& c) -> void* { return static_cast<T*>(&c); };
    if constexpr (requires(Reflect<T> & r) { T::reflect(r); }) {
        Reflect<T> r(info.fields, &info.methods);
        T::reflect(r);
    }
    return info;
}

// Registers a component type under its content name at static initialisation.
template <class T> struct Registration {
    explicit Registration(const char* name) { Registry::add(makeTypeInfo<T>(name)); }
};

} // namespace eng
