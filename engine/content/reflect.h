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

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

namespace eng {

// The values a number field may hold, declared with its reflection so that the game's loader and
// the validator refuse the same: a value outside is a content error at the field's pointer.
struct Range {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minIncluded = true;
    // The reason v is outside, empty when it is inside.
    std::string outside(double v) const {
        const bool low = minIncluded ? v < min : v <= min;
        if (!low && v <= max) return {};
        if (std::isinf(max))
            return fmt::format("must be {} {} (it is {})", minIncluded ? "at least" : "above", min, v);
        return fmt::format("must be {} {} and at most {} (it is {})", minIncluded ? "at least" : "above", min,
                           max, v);
    }
};
inline Range atLeast(double min, double max = std::numeric_limits<double>::infinity()) {
    return {min, max, true};
}
inline Range above(double min, double max = std::numeric_limits<double>::infinity()) {
    return {min, max, false};
}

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
        static_assert(std::is_copy_assignable_v<F>, "a reflected field is copied with its template");
        f.copy = [member](void* to, const void* from) {
            static_cast<T*>(to)->*member = static_cast<const T*>(from)->*member;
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
        return afterRead([member, check](T& t, LoadContext& c) {
            std::string why = check(static_cast<const F&>(t.*member));
            if (!why.empty()) {
                const std::string text = LoadError{c.file(), c.pointer(), std::move(why)}.text();
                traceWarning("{}", text);
                LoadContext::report(text);
            }
        });
    }

    // A field checked against the rest of the content (a name some other file defines):
    // check(value, context) says why the value does not fit, "" when it does. That is a content
    // error at the field's pointer.
    template <class C, class F, class Check>
    requires std::is_invocable_r_v<std::string, Check, const F&, LoadContext&> Reflect&
    field(const char* name, F C::*member, Check check) {
        field(name, member);
        return afterRead([member, check](T& t, LoadContext& c) {
            if (std::string why = check(static_cast<const F&>(t.*member), c); !why.empty())
                c.error(std::move(why));
        });
    }

    // A number field with its range (see Range).
    template <class C, class F>
    requires std::is_arithmetic_v<F> Reflect& field(const char* name, F C::*member, Range range) {
        field(name, member);
        return afterRead([member, range](T& t, LoadContext& c) {
            if (std::string why = range.outside(static_cast<double>(t.*member)); !why.empty())
                c.error(std::move(why));
        });
    }

    // A vector field whose every axis has the range, reported at the axis that is outside.
    template <class C, class F>
    requires std::is_floating_point_v<typename F::value_type> &&
        (F::length() > 1) Reflect& field(const char* name, F C::*member, Range range) {
        field(name, member);
        return afterRead([member, range](T& t, LoadContext& c) {
            const F& v = t.*member;
            for (int i = 0; i < F::length(); ++i)
                if (std::string why = range.outside(static_cast<double>(v[i])); !why.empty()) {
                    auto s = c.at(static_cast<size_t>(i));
                    c.error(std::move(why));
                    return;
                }
        });
    }

    template <class C> Reflect& method(const char* name, void (C::*fn)()) {
        return add(name, ArgKind::None, fn, {}, [fn](T& t, const MethodArg&) { (t.*fn)(); });
    }
    // One parameter: a string, float, int, bool, object or named enumeration (given by number or
    // by name).
    template <class C, class P> Reflect& method(const char* name, void (C::*fn)(P)) {
        using V = std::remove_cvref_t<P>;
        if constexpr (std::is_same_v<V, std::string>)
            return add(name, ArgKind::String, fn, {}, [fn](T& t, const MethodArg& a) { (t.*fn)(a.s); });
        else if constexpr (std::is_same_v<V, float>)
            return add(name, ArgKind::Float, fn, {},
                       [fn](T& t, const MethodArg& a) { (t.*fn)(a.asFloat()); });
        else if constexpr (std::is_same_v<V, bool>)
            return add(name, ArgKind::Int, fn, {},
                       [fn](T& t, const MethodArg& a) { (t.*fn)(a.asInt() != 0); });
        else if constexpr (std::is_same_v<V, int>)
            return add(name, ArgKind::Int, fn, {}, [fn](T& t, const MethodArg& a) { (t.*fn)(a.asInt()); });
        else if constexpr (std::is_same_v<V, SceneObject*>)
            return add(name, ArgKind::Object, fn, {}, [fn](T& t, const MethodArg& a) { (t.*fn)(a.o); });
        else if constexpr (NamedEnum<V>) {
            std::vector<std::pair<int, std::string>> values;
            for (auto& [v, n] : EnumNames<V>::values)
                values.emplace_back(static_cast<int>(v), n);
            return add(name, ArgKind::Int, fn, values, [fn, values, name](T& t, const MethodArg& a) {
                MethodInfo probe;
                probe.enumValues = values;
                int v = 0;
                if (!probe.enumValue(a, v)) {
                    traceWarning("{} on {}: {}", name, t.name(), probe.argumentProblem(a));
                    return;
                }
                (t.*fn)(static_cast<V>(v));
            });
        } else
            static_assert(sizeof(V) == 0, "a named method takes no argument or one string, float, int, bool, "
                                          "object or named enumeration");
    }
    // A message: the same constant the senders use.
    template <class C> Reflect& method(const Message<>& m, void (C::*fn)()) { return method(m.name, fn); }
    template <class A, class C, class P> Reflect& method(const Message<A>& m, void (C::*fn)(P)) {
        static_assert(std::is_same_v<std::remove_cvref_t<P>, A>,
                      "the method's parameter is not the message's");
        return method(m.name, fn);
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
            g.copy = [cp = f.copy](void* to, const void* from) {
                cp(static_cast<B*>(static_cast<T*>(to)), static_cast<const B*>(static_cast<const T*>(from)));
            };
            fields_.push_back(std::move(g));
        }
        if (methods_)
            for (auto& m : bm)
                methods_->push_back(std::move(m));
        return *this;
    }

private:
    // Runs after(object, context) once the last field declared was read without an error.
    template <class After> Reflect& afterRead(After after) {
        fields_.back().read = [read = std::move(fields_.back().read), after](void* self, const json& j,
                                                                             LoadContext& c) {
            size_t before = c.errors().size();
            read(self, j, c);
            if (c.errors().size() == before) after(*static_cast<T*>(self), c);
        };
        return *this;
    }

    template <class M, class Fn>
    Reflect& add(const char* name, ArgKind kind, M member, std::vector<std::pair<int, std::string>> values,
                 Fn fn) {
        static_assert(std::is_base_of_v<Component, T>, "only components have named methods");
        if (!methods_) return *this;
        // A later declaration (a subclass's) replaces a base's method of the same name.
        std::erase_if(*methods_, [&](const MethodInfo& m) { return m.name == name; });
        MethodInfo m;
        m.name = name;
        m.kind = kind;
        m.call = [fn](Component& c, const MethodArg& a) { fn(static_cast<T&>(c), a); };
        m.enumValues = std::move(values);
        m.fnType = typeid(M);
        m.sameFn = [member](const void* other) { return *static_cast<const M*>(other) == member; };
        methods_->push_back(std::move(m));
        return *this;
    }
    std::vector<FieldInfo>& fields_;
    std::vector<MethodInfo>* methods_;
};

template <class T> const std::vector<FieldInfo>& recordFields() {
    // Built on the first call and shared from then on, so the returned reference stays valid while
    // the program runs.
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
    info.self = [](Component& c) -> void* { return static_cast<T*>(&c); };
    if constexpr (requires(Reflect<T> & r) { T::reflect(r); }) {
        Reflect<T> r(info.fields, &info.methods);
        T::reflect(r);
    }
    // A copy is a fresh component with the original's reflected fields: run-time state (pressed,
    // running, cached, timed) stays behind.
    if constexpr (std::is_default_constructible_v<T>)
        info.clone = [fields = info.fields](const Component& c) -> std::unique_ptr<Component> {
            auto copy = std::make_unique<T>();
            for (auto& f : fields)
                f.copy(static_cast<T*>(copy.get()), static_cast<const T*>(&c));
            copy->setEnabled(c.enabled());
            // Data a component owns beyond its fields (deep copies of its own records).
            if constexpr (requires(T & to, const T& from) { to.copiedFrom(from); })
                copy->copiedFrom(static_cast<const T&>(c));
            return copy;
        };
    return info;
}

// Registers a component type under its content name at static initialisation.
template <class T> struct Registration {
    explicit Registration(const char* name) { Registry::add(makeTypeInfo<T>(name)); }
};

} // namespace eng
