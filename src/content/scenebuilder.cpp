#include "content/scenebuilder.h"

#include <stdexcept>

#include "content/assets.h"
#include "content/contenterror.h"
#include "content/contentfiles.h"
#include "platform/physics.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace content {

using platform::SceneObject;

SceneBuilder::SceneBuilder(platform::Runtime& runtime, const ComponentTypes& types)
    : runtime_(runtime), types_(types) {}

void SceneBuilder::fail(int line, const std::string& what) const {
    throw ContentError(file_->path, line, what);
}

void SceneBuilder::build(const SceneFile& file) {
    file_ = &file;
    for (const Block& b : file.blocks) {
        if (b.kind == "node")
            build_node(b);
        else if (b.kind == "component" || b.kind == "fields")
            build_component(b);
        else if (b.kind == "physics")
            build_physics(b);
        else
            fail(b.line, "no block kind \"" + b.kind + "\" (node, component, fields, physics)");
    }
    file_ = nullptr;
}

SceneObject* SceneBuilder::object(std::string_view path, std::string& error) {
    const auto it = by_path_.find(path);
    if (it == by_path_.end()) {
        error = "an object the file has made before this line (no \"" + std::string(path) + "\")";
        return nullptr;
    }
    if (it->second.size() > 1) {
        error = "one object (\"" + std::string(path) + "\" names " + std::to_string(it->second.size()) + ")";
        return nullptr;
    }
    return it->second.front();
}

const void* SceneBuilder::asset(std::string_view kind, std::string_view name) {
    return find_asset(runtime_, kind, name);
}

void SceneBuilder::build_node(const Block& b) {
    const std::string* name = b.attribute("name");
    if (!name || name->empty()) fail(b.line, "a node needs a name=\"...\"");
    SceneObject* parent = nullptr;
    std::string path = *name;
    if (const std::string* p = b.attribute("parent")) {
        std::string why;
        parent = object(*p, why);
        if (!parent) fail(b.line, "the parent should be " + why);
        path = *p + "/" + *name;
    }
    SceneObject& o = runtime_.scene().create(*name, parent);
    by_path_[path].push_back(&o);
    last_ = &o;
    for (const Property& p : b.properties) {
        std::string e;
        if (p.key == "position") {
            platform::Vec3 v;
            if (e = platform::fields::read(p.value, v); e.empty()) o.set_local_position(v);
        } else if (p.key == "rotation") {
            platform::Vec3 v;
            if (e = platform::fields::read(p.value, v); e.empty())
                o.set_local_rotation(platform::Quat::euler(v.x, v.y, v.z));
        } else if (p.key == "scale") {
            platform::Vec3 v;
            if (e = platform::fields::read(p.value, v); e.empty()) o.set_local_scale(v);
        } else if (p.key == "active") {
            bool v = true;
            if (e = platform::fields::read(p.value, v); e.empty()) o.set_active(v);
        } else if (p.key == "tag") {
            std::string v;
            if (e = platform::fields::read(p.value, v); e.empty()) o.set_tag(v);
        } else {
            fail(p.line, "no node property \"" + p.key + "\" (position, rotation, scale, active, tag)");
        }
        if (!e.empty()) fail(p.line, p.key + " should be " + e);
    }
}

void SceneBuilder::build_component(const Block& b) {
    const std::string* type_name = b.attribute("type");
    if (!type_name) fail(b.line, "a component needs a type=\"...\"");
    const ComponentType* type = types_.find(*type_name);
    if (!type) fail(b.line, "no component type \"" + *type_name + "\"");
    SceneObject* o = last_;
    if (const std::string* on = b.attribute("node")) {
        std::string why;
        o = object(*on, why);
        if (!o) fail(b.line, "the node should be " + why);
    }
    if (!o) fail(b.line, "a component comes after the node it belongs to");
    platform::Component* c = nullptr;
    if (b.kind == "fields") {
        // Fields set later than the component was added: they name objects made after it.
        c = type->find(*o);
        if (!c) fail(b.line, "the node holds no " + *type_name + " yet");
    } else {
        try {
            c = &type->add(*o, b, *this);
        } catch (const std::invalid_argument& e) {
            fail(b.line, e.what());
        }
    }
    for (const Property& p : b.properties) {
        if (p.key == "on_click") {
            if (auto* button = dynamic_cast<platform::Button*>(c)) {
                bind_click(*button, p);
                continue;
            }
        }
        const platform::Field* f = type->bindings->field(p.key);
        if (!f) fail(p.line, "no field \"" + p.key + "\" in " + *type_name);
        if (std::string e = f->set(*c, p.value, *this); !e.empty())
            fail(p.line, *type_name + "." + p.key + " (" + std::string(f->type) + ") should be " + e);
    }
}

// "on_click = @PATH Type.operation [argument]": the script of that type on the object at PATH.
void SceneBuilder::bind_click(platform::Button& button, const Property& p) {
    const std::string_view v = p.value;
    const std::size_t space = v.find(' ');
    const std::size_t dot = v.find('.', space);
    if (v.empty() || v.front() != '@' || space == std::string_view::npos || dot == std::string_view::npos)
        fail(p.line, "on_click is written @PATH Type.operation [argument]");
    std::string why;
    SceneObject* target = object(v.substr(1, space - 1), why);
    if (!target) fail(p.line, "on_click's object should be " + why);
    const std::string type_name(v.substr(space + 1, dot - space - 1));
    const ComponentType* type = types_.find(type_name);
    if (!type) fail(p.line, "no component type \"" + type_name + "\"");
    platform::Component* script = type->find(*target);
    if (!script) fail(p.line, std::string(v.substr(0, space)) + " holds no " + type_name);
    const std::size_t arg = v.find(' ', dot);
    const std::string op(
        v.substr(dot + 1, arg == std::string_view::npos ? std::string_view::npos : arg - dot - 1));
    const platform::Operation* o = type->bindings->operation(op);
    if (!o) fail(p.line, "no operation \"" + op + "\" in " + type_name);
    const std::string_view argument = arg == std::string_view::npos ? std::string_view() : v.substr(arg + 1);
    if (std::string e = o->bind(button, *script, argument, *this); !e.empty())
        fail(p.line, type_name + "." + op + "'s argument should be " + e);
}

// "only_meet = A B" lines: those pairs of layers meet, and no others.
void SceneBuilder::build_physics(const Block& b) {
    auto& physics = runtime_.physics();
    for (platform::Layer a = 0; a < 32; ++a)
        for (platform::Layer c = a; c < 32; ++c) physics.set_layers_meet(a, c, false);
    for (const Property& p : b.properties) {
        if (p.key != "only_meet") fail(p.line, "no physics property \"" + p.key + "\" (only_meet)");
        platform::Vec2 pair;
        if (!platform::fields::read(p.value, pair).empty() || pair.x < 0 || pair.y < 0 || pair.x > 31 ||
            pair.y > 31)
            fail(p.line, "only_meet should be two layers, 0 to 31");
        physics.set_layers_meet(static_cast<platform::Layer>(pair.x), static_cast<platform::Layer>(pair.y),
                                true);
    }
}

void build_scene_file(platform::Runtime& runtime, std::string_view name) {
    const std::string path = "content/" + std::string(name) + ".scene";
    SceneBuilder builder(runtime, ComponentTypes::game());
    builder.build(parse_scene_file(path, ContentFiles::instance().text(std::string(name) + ".scene")));
}

}  // namespace content
