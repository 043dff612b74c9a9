#pragma once
// The component types a scene file may name, the engine's own and the game's scripts, each with
// the bindings its class declares.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "content/scenefile.h"
#include "platform/fields.h"

namespace content {

struct ComponentType {
    const platform::Bindings* bindings = nullptr;
    // Adds one to the object; a block header's attributes give what the type is made with
    // (an animator's graph). Empty on success, else what was wrong.
    std::function<platform::Component&(platform::SceneObject&, const Block&, platform::References&)> add;
    // The object's first component of the type, or nullptr.
    std::function<platform::Component*(platform::SceneObject&)> find;
};

class ComponentTypes {
public:
    // Every type the game's scenes are made of.
    static const ComponentTypes& game();
    const ComponentType* find(std::string_view name) const;

    template <class T>
    void add(std::string name, const platform::Bindings& bindings) {
        types_[std::move(name)] = {
            &bindings,
            [](platform::SceneObject& o, const Block&, platform::References&) -> platform::Component& {
                return o.add<T>();
            },
            [](platform::SceneObject& o) -> platform::Component* { return o.get<T>(); }};
    }
    void add(std::string name, ComponentType type) { types_[std::move(name)] = std::move(type); }

private:
    std::map<std::string, ComponentType, std::less<>> types_;
};

}  // namespace content
