#pragma once
// What a scene file may set on a component: its fields by name, each with its type, and the
// operations its buttons may call. A class declares its table once, beside its fields; a scene
// file is checked against the table while the scene is built, so a misspelt field, a value of
// the wrong type or a reference to nothing is an error naming the file and line, not a quiet
// default.
//
// Numbers are read straight into the field's own type (std::from_chars for whole numbers, strtof
// for the others), so a value written with enough digits reads back to exactly the value it was
// written from.

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ads.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/math.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace platform {

// What a scene file's references resolve through while its scene is built.
class References {
public:
    virtual ~References() = default;
    // The object at a path from the scene's root ("Canvas/pausepanel"), or nullptr with `error`
    // set to why.
    virtual SceneObject* object(std::string_view path, std::string& error) = 0;
    // The asset of that kind by name ("clip", "horseturn"), or nullptr.
    virtual const void* asset(std::string_view kind, std::string_view name) = 0;
    // Every object a path names, in the order they were made (a list's "@trackone/enemymarker*").
    virtual std::vector<SceneObject*> objects(std::string_view /*path*/) { return {}; }
};

// The kind of asset a field may point at, as the asset catalogues name it. A game type becomes an
// asset by specialising this with a `name`.
template <class T>
struct AssetKind;
template <>
struct AssetKind<AudioClip> {
    static constexpr std::string_view name = "clip";
};
template <>
struct AssetKind<AnimatorGraph> {
    static constexpr std::string_view name = "graph";
};
template <>
struct AssetKind<Template> {
    static constexpr std::string_view name = "template";
};
template <>
struct AssetKind<Texture> {
    static constexpr std::string_view name = "look";
};
template <>
struct AssetKind<Sprite> {
    static constexpr std::string_view name = "sprite";
};
template <>
struct AssetKind<Material> {
    static constexpr std::string_view name = "material";
};

// A whole catalogue a field may point at: the archer entries' coats, the shop's horse coats.
template <>
struct AssetKind<std::span<const Material>> {
    static constexpr std::string_view name = "materials";
};
template <>
struct AssetKind<std::span<const Texture>> {
    static constexpr std::string_view name = "looks";
};

// An enumeration a file writes by the names of its values, given in the order they are declared.
template <class T>
struct EnumNames;
template <>
struct EnumNames<AdPosition> {
    static constexpr std::array<std::string_view, 7> names{"Top",        "Bottom",      "TopLeft", "TopRight",
                                                           "BottomLeft", "BottomRight", "Center"};
};
template <>
struct EnumNames<ScreenOrientation> {
    static constexpr std::array<std::string_view, 4> names{"Portrait", "PortraitUpsideDown", "LandscapeLeft",
                                                           "LandscapeRight"};
};

template <class T>
concept Named = requires {
    EnumNames<T>::names;
};

// The name a file writes for the value.
template <Named T>
std::string_view name_of(T value) {
    return EnumNames<T>::names.at(static_cast<std::size_t>(value));
}

namespace fields {

// Each reader returns an empty text on success, else what the value should have been.
// Decimal text straight to a float, correctly rounded (strtof: the browser's library has no
// floating-point from_chars), in the strict form the files use: an optional '-', digits with an
// optional '.', an optional exponent; nothing else, nothing left over.
inline std::string read(std::string_view text, float& out) {
    std::size_t i = text.starts_with('-') ? 1 : 0;
    bool digits = false;
    for (; i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'); ++i)
        if (text[i] != '.') digits = true;
    if (digits && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        const std::size_t exponent = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        digits = i > exponent;
    }
    if (!digits || i != text.size()) return "a number";
    const std::string copy(text);  // strtof needs the terminating NUL
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return "a number";
    out = v;
    return {};
}
inline std::string read(std::string_view text, int& out) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return "a whole number";
    out = v;
    return {};
}
inline std::string read(std::string_view text, bool& out) {
    if (text != "true" && text != "false") return "true or false";
    out = text == "true";
    return {};
}
// A text in double quotes, with \" \\ and \n inside.
inline std::string read(std::string_view text, std::string& out) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return "a text in double quotes";
    std::string s;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            if (i + 2 >= text.size()) return "a text in double quotes";
            c = text[++i];
            if (c == 'n') c = '\n';
        } else if (c == '"') {
            return "a text in double quotes";
        }
        s.push_back(c);
    }
    out = std::move(s);
    return {};
}
template <Named T>
std::string read(std::string_view text, T& out) {
    const auto& names = EnumNames<T>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) {
            out = static_cast<T>(i);
            return {};
        }
    std::string e = "one of";
    for (const auto n : names) e += " " + std::string(n);
    return e;
}
// Numbers separated by single spaces, exactly `n` of them.
inline std::string read_numbers(std::string_view text, float* out, std::size_t n, const char* what) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t space = text.find(' ');
        const bool last = i + 1 == n;
        if (last != (space == std::string_view::npos)) return what;
        if (!read(text.substr(0, space), out[i]).empty()) return what;
        if (!last) text.remove_prefix(space + 1);
    }
    return {};
}
inline std::string read(std::string_view text, Vec2& out) {
    float v[2]{};
    auto e = read_numbers(text, v, 2, "two numbers");
    if (e.empty()) out = {v[0], v[1]};
    return e;
}
inline std::string read(std::string_view text, Vec3& out) {
    float v[3]{};
    auto e = read_numbers(text, v, 3, "three numbers");
    if (e.empty()) out = {v[0], v[1], v[2]};
    return e;
}
inline std::string read(std::string_view text, Rect& out) {
    float v[4]{};
    auto e = read_numbers(text, v, 4, "four numbers: x y width height");
    if (e.empty()) out = {v[0], v[1], v[2], v[3]};
    return e;
}

// A field holding several values: a list of any length, or an array of exactly its size.
template <class T>
struct ListOf : std::false_type {};
template <class T>
struct ListOf<std::vector<T>> : std::true_type {};
template <class T, std::size_t N>
struct ListOf<std::array<T, N>> : std::true_type {};

template <class T>
concept Asset = requires {
    AssetKind<T>::name;
};

// The type as errors and checks name it; an asset's is its kind ("clip").
template <class T>
constexpr std::string_view type_name() {
    if constexpr (std::is_same_v<T, float>)
        return "number";
    else if constexpr (std::is_same_v<T, int>)
        return "whole number";
    else if constexpr (std::is_same_v<T, bool>)
        return "flag";
    else if constexpr (std::is_same_v<T, std::string>)
        return "text";
    else if constexpr (std::is_same_v<T, Vec2>)
        return "two numbers";
    else if constexpr (std::is_same_v<T, Vec3>)
        return "three numbers";
    else if constexpr (std::is_same_v<T, Rect>)
        return "rectangle";
    else if constexpr (std::is_same_v<T, SceneObject*>)
        return "object";
    else if constexpr (ListOf<T>::value)
        return "list";
    else if constexpr (Named<T>)
        return "name";
    else if constexpr (Asset<T>)
        return AssetKind<T>::name;
    else if constexpr (std::is_pointer_v<T> && Asset<std::remove_const_t<std::remove_pointer_t<T>>>)
        return AssetKind<std::remove_const_t<std::remove_pointer_t<T>>>::name;
    else
        return "reference";
}

// Reads a value of type T, references included: "@path" for an object or a component on it,
// an asset's bare name for an asset, "none" for no object or asset.
template <class T>
std::string read_value(std::string_view text, T& out, References& refs);

// Values separated by single spaces; an array takes exactly as many as it holds.
// In a list of objects, "@PATH*" stands for every object the path names, in the order they were
// made: none, too (a street without enemies).
template <class T>
std::string read_list(std::string_view text, T& out, References& refs) {
    T list{};
    std::size_t count = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view item = text.substr(0, space);
        if constexpr (std::is_same_v<T, std::vector<SceneObject*>>) {
            if (item.size() > 2 && item.front() == '@' && item.back() == '*') {
                const auto all = refs.objects(item.substr(1, item.size() - 2));
                list.insert(list.end(), all.begin(), all.end());
                count = list.size();
                text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
                continue;
            }
        }
        if constexpr (requires { list.push_back(list.front()); }) {
            list.emplace_back();
        } else if (count == list.size()) {
            return std::to_string(list.size()) + " values";
        }
        if (auto e = read_value(item, list[count], refs); !e.empty()) return e;
        ++count;
        text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    }
    if constexpr (!requires { list.push_back(list.front()); })
        if (count != list.size()) return std::to_string(list.size()) + " values";
    out = std::move(list);
    return {};
}

template <class T>
std::string read_value(std::string_view text, T& out, References& refs) {
    if constexpr (ListOf<T>::value) {
        return read_list(text, out, refs);
    } else if constexpr (Asset<T>) {
        const void* a = refs.asset(AssetKind<T>::name, text);
        if (!a)
            return "a catalogue of " + std::string(AssetKind<T>::name) + " (no \"" + std::string(text) +
                   "\")";
        out = *static_cast<const T*>(a);
        return {};
    } else if constexpr (std::is_pointer_v<T>) {
        using Pointee = std::remove_const_t<std::remove_pointer_t<T>>;
        // A place a list leaves empty on purpose (the first shop tile has no lock).
        if (text == "none") {
            out = nullptr;
            return {};
        }
        if constexpr (Asset<Pointee>) {
            const void* a = refs.asset(AssetKind<Pointee>::name, text);
            if (!a)
                return "a " + std::string(AssetKind<Pointee>::name) + " of the catalogue (no \"" +
                       std::string(text) + "\")";
            out = static_cast<T>(a);
            return {};
        } else {
            if (text.empty() || text.front() != '@') return "a reference @path";
            std::string why;
            SceneObject* o = refs.object(text.substr(1), why);
            if (!o) return why;
            if constexpr (std::is_same_v<Pointee, SceneObject>) {
                out = o;
            } else {
                auto* c = o->get<Pointee>();
                if (!c) return std::string(text) + " to hold the field's kind of component";
                out = c;
            }
            return {};
        }
    } else {
        return read(text, out);
    }
}

}  // namespace fields

// One settable field: its name, its type as errors name it, and how the file's text sets it.
struct Field {
    std::string_view name;
    std::string_view type;
    // Empty on success, else what the text should have been.
    std::function<std::string(Component&, std::string_view, References&)> set;
};

// An operation a button may call on the component, with no argument or one.
struct Operation {
    std::string_view name;
    // Calls it on `script`; set for the operations that take no argument.
    std::function<void(Component& script)> call;
    // Adds a listener calling the operation on `script` to the button; empty on success.
    std::function<std::string(Button&, Component& script, std::string_view argument, References&)> bind;
    // The call with its argument read, for what is not a button's listener (an animation's event);
    // empty on success.
    std::function<std::string(Component& script, std::string_view argument, References&,
                              std::function<void()>&)>
        action;
};

class Bindings {
public:
    const Field* field(std::string_view name) const {
        for (const auto& f : fields_)
            if (f.name == name) return &f;
        return nullptr;
    }
    const Operation* operation(std::string_view name) const {
        for (const auto& o : operations_)
            if (o.name == name) return &o;
        return nullptr;
    }

protected:
    std::vector<Field> fields_;
    std::vector<Operation> operations_;
};

// The table of class C, written once as a chain:
//     BindingsOf<treadmill>().field("start", &treadmill::start).operation<&treadmill::reset>()
template <class C>
class BindingsOf : public Bindings {
public:
    // A member of C or of a base of C.
    template <class M, class B>
    requires std::is_base_of_v<B, C> BindingsOf& field(std::string_view name, M B::*member) {
        fields_.push_back(
            {name, fields::type_name<M>(), [member](Component& c, std::string_view text, References& refs) {
                 return fields::read_value(text, static_cast<C&>(c).*member, refs);
             }});
        return *this;
    }
    // A field set through a function of the class's own (or a free one taking it first).
    template <class V>
    BindingsOf& setter(std::string_view name, std::function<void(C&, V)> set) {
        fields_.push_back(
            {name, fields::type_name<V>(), [set](Component& c, std::string_view text, References& refs) {
                 V v{};
                 std::string e = fields::read_value(text, v, refs);
                 if (e.empty()) set(static_cast<C&>(c), v);
                 return e;
             }});
        return *this;
    }
    template <auto F>
    BindingsOf& operation() {
        std::function<void(Component&)> call;
        if constexpr (std::is_same_v<decltype(F), void (C::*)()>)
            call = [](Component& script) { (static_cast<C&>(script).*F)(); };
        operations_.push_back(
            {detail::operation_name<F>(), std::move(call), &bind_operation<F>, &make_action<F>});
        return *this;
    }

private:
    template <auto F>
    static std::string make_action(Component& script, std::string_view argument, References& refs,
                                   std::function<void()>& out) {
        return action_of<F>(static_cast<C&>(script), argument, refs, out, F);
    }
    template <auto F>
    static std::string action_of(C& script, std::string_view argument, References&,
                                 std::function<void()>& out, void (C::*)()) {
        if (!argument.empty()) return "no argument";
        out = [&script] { (script.*F)(); };
        return {};
    }
    template <auto F, class A>
    static std::string action_of(C& script, std::string_view argument, References& refs,
                                 std::function<void()>& out, void (C::*)(A)) {
        using V = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<V, SceneObject>) {
            SceneObject* o = nullptr;
            std::string e = fields::read_value(argument, o, refs);
            if (e.empty()) out = [&script, o] { (script.*F)(*o); };
            return e;
        } else {
            V v{};
            std::string e = fields::read_value(argument, v, refs);
            if (e.empty()) out = [&script, v] { (script.*F)(v); };
            return e;
        }
    }
    template <auto F>
    static std::string bind_operation(Button& button, Component& script, std::string_view argument,
                                      References& refs) {
        return bind_call<F>(button, static_cast<C&>(script), argument, refs, F);
    }
    template <auto F>
    static std::string bind_call(Button& button, C& script, std::string_view argument, References&,
                                 void (C::*)()) {
        if (!argument.empty()) return "no argument";
        button.on_click<F>(script);
        return {};
    }
    template <auto F, class A>
    static std::string bind_call(Button& button, C& script, std::string_view argument, References& refs,
                                 void (C::*)(A)) {
        using V = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<V, SceneObject>) {
            SceneObject* o = nullptr;
            std::string e = fields::read_value(argument, o, refs);
            if (e.empty()) button.on_click<F>(script, *o);
            return e;
        } else {
            V v{};
            std::string e = fields::read_value(argument, v, refs);
            if (e.empty()) button.on_click<F>(script, v);
            return e;
        }
    }
};

}  // namespace platform
