#include "content/scenebuilder.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "content/assets.h"
#include "content/contenterror.h"
#include "content/contentfiles.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace content {

using platform::SceneObject;

SceneBuilder::SceneBuilder(platform::Runtime& runtime, const ComponentTypes& types,
                           const RunSettings& settings)
    : runtime_(runtime), types_(types), settings_(settings) {}

std::string_view SceneBuilder::setting_or(std::string_view text, int line) const {
    if (!text.starts_with('$')) return text;
    const auto it = settings_.find(text.substr(1));
    if (it == settings_.end()) fail(line, "no run setting \"" + std::string(text.substr(1)) + "\"");
    return it->second;
}

void SceneBuilder::fail(int line, const std::string& what) const {
    throw ContentError(file_->path, line, what);
}

void SceneBuilder::build_under(SceneObject& root, const SceneFile& file) {
    root_ = &root;
    last_ = &root;
    by_path_["."].push_back(&root);
    build(file);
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
        else if (b.kind == "template" && root_)
            continue;
        else if (b.kind == "include")
            include(b);
        else if (b.kind == "each")
            build_each(b);
        else if (b.kind == "rectangles")
            build_rectangles(b);
        else
            fail(b.line, "no block kind \"" + b.kind +
                             "\" (node, component, fields, each, rectangles, physics, include)");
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

// [include file="NAME"]: content/NAME.scene built here, with paths of its own.
void SceneBuilder::include(const Block& b) {
    const std::string* name = b.attribute("file");
    if (!name) fail(b.line, "an include needs a file=\"...\"");
    build_scene_file(runtime_, *name, settings_);
}

void SceneBuilder::build_node(const Block& b) {
    const std::string* name = b.attribute("name");
    if (!name || name->empty()) fail(b.line, "a node needs a name=\"...\"");
    SceneObject* parent = root_;
    std::string path = *name;
    if (const std::string* p = b.attribute("parent")) {
        std::string why;
        parent = object(*p, why);
        if (!parent) fail(b.line, "the parent should be " + why);
        path = *p + "/" + *name;
    }
    SceneObject& o = runtime_.scene().create(*name, parent);
    by_path_[path].push_back(&o);
    if (!parent) roots_.push_back(&o);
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
    set_properties(*c, *type, *type_name, b);
}

void SceneBuilder::set_properties(platform::Component& c, const ComponentType& type,
                                  std::string_view type_name, const Block& b) {
    for (const Property& p : b.properties) {
        if (p.key.starts_with("on_")) {
            bind_listener(c, p);
            continue;
        }
        if (p.key == "saved_number") {
            show_saved_number(c, p);
            continue;
        }
        const platform::Field* f = type.bindings->field(p.key);
        if (!f) fail(p.line, "no field \"" + p.key + "\" in " + std::string(type_name));
        if (std::string e = f->set(c, setting_or(p.value, p.line), *this); !e.empty())
            fail(p.line,
                 std::string(type_name) + "." + p.key + " (" + std::string(f->type) + ") should be " + e);
    }
}

// [each type="TYPE" under="PATH"]: the block's lines set on the first TYPE of the object at PATH
// and of each object under it, depth first, as they stand now ("every menu button clicks").
void SceneBuilder::build_each(const Block& b) {
    const std::string* type_name = b.attribute("type");
    const std::string* under = b.attribute("under");
    if (!type_name || !under) fail(b.line, "each is written [each type=\"TYPE\" under=\"PATH\"]");
    const ComponentType* type = types_.find(*type_name);
    if (!type) fail(b.line, "no component type \"" + *type_name + "\"");
    std::string why;
    SceneObject* top = object(*under, why);
    if (!top) fail(b.line, "under should be " + why);
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        if (platform::Component* c = type->find(o)) set_properties(*c, *type, *type_name, b);
        for (SceneObject* child : o.children()) visit(*child);
    };
    visit(*top);
}

namespace {

// A widget's rectangle where its rect already puts it, measured from its parent widget's corner; a
// group's the whole of its parent's. An object laid out in rectangles already keeps its own, and
// so does everything under it.
void place_in_rectangles(SceneObject& o, platform::Vec2 parent_origin) {
    if (o.get<platform::RectTransform>()) return;
    platform::Vec2 origin = parent_origin;
    auto& r = o.add<platform::RectTransform>();
    if (const auto* w = o.get<platform::Widget>()) {
        r.position = {w->rect.x - parent_origin.x, w->rect.y - parent_origin.y};
        r.size = {w->rect.width, w->rect.height};
        origin = {w->rect.x, w->rect.y};
    } else {
        r.size = {0, 0};
        r.fill = {1, 1};
    }
    for (SceneObject* c : o.children()) place_in_rectangles(*c, origin);
}

}  // namespace

// [rectangles under="PATH"]: everything under the object laid out in rectangles from the rects its
// widgets were given, so sliding a panel's rectangle carries everything on it along.
void SceneBuilder::build_rectangles(const Block& b) {
    const std::string* under = b.attribute("under");
    if (!under) fail(b.line, "rectangles is written [rectangles under=\"PATH\"]");
    std::string why;
    SceneObject* top = object(*under, why);
    if (!top) fail(b.line, "under should be " + why);
    if (!b.properties.empty()) fail(b.properties.front().line, "rectangles takes no lines");
    for (SceneObject* c : top->children()) place_in_rectangles(*c, {0, 0});
}

SceneBuilder::Call SceneBuilder::call(const Property& p) {
    const std::string_view v = p.value;
    const std::size_t space = v.find(' ');
    const std::size_t dot = v.find('.', space);
    if (v.empty() || v.front() != '@' || space == std::string_view::npos || dot == std::string_view::npos)
        fail(p.line, p.key + " is written @PATH Type.operation [argument]");
    std::string why;
    SceneObject* target = object(v.substr(1, space - 1), why);
    if (!target) fail(p.line, p.key + "'s object should be " + why);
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
    return {script, o,
            arg == std::string_view::npos ? std::string_view() : setting_or(v.substr(arg + 1), p.line)};
}

// A button's listeners, each line one, in order: on_click calls a script's operation;
// on_click_hide = @PATH NAME hides the object, under the listener name NAME. A scroll view's
// on_begin_drag and on_end_drag call operations that take no argument.
void SceneBuilder::bind_listener(platform::Component& c, const Property& p) {
    if (auto* button = dynamic_cast<platform::Button*>(&c)) {
        if (p.key == "on_click") {
            const Call k = call(p);
            if (std::string e = k.operation->bind(*button, *k.script, k.argument, *this); !e.empty())
                fail(p.line, std::string(k.operation->name) + "'s argument should be " + e);
            return;
        }
        if (p.key == "on_click_hide") {
            const std::size_t space = p.value.find(' ');
            SceneObject* target = nullptr;
            if (std::string e = platform::fields::read_value(p.value.substr(0, space), target, *this);
                !e.empty())
                fail(p.line, "on_click_hide's object should be " + e);
            if (space == std::string::npos) fail(p.line, "on_click_hide is written @PATH NAME");
            button->add_listener([target] { target->set_active(false); }, p.value.substr(space + 1));
            return;
        }
    }
    if (auto* scroll = dynamic_cast<platform::ScrollRect*>(&c)) {
        if (p.key == "on_begin_drag" || p.key == "on_end_drag") {
            const Call k = call(p);
            if (!k.operation->call || !k.argument.empty())
                fail(p.line, p.key + " calls an operation without argument");
            auto listener = [fn = k.operation->call, script = k.script] { fn(*script); };
            if (p.key == "on_begin_drag")
                scroll->on_begin_drag(listener);
            else
                scroll->on_end_drag(listener);
            return;
        }
    }
    fail(p.line, "no listener \"" + p.key + "\" on this component");
}

// saved_number = "KEY": a label's text so far, followed by the whole number saved under KEY as the
// scene is built (the menu's best distance, the wallet's coins).
void SceneBuilder::show_saved_number(platform::Component& c, const Property& p) {
    auto* text = dynamic_cast<platform::Text*>(&c);
    if (!text) fail(p.line, "saved_number is a label's");
    std::string key;
    if (!platform::fields::read(p.value, key).empty() || key.empty())
        fail(p.line, "saved_number should be a key in double quotes");
    text->text += std::to_string(runtime_.prefs().get_int(key));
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

const platform::Template* find_template(std::string_view name) {
    static std::map<std::string, std::unique_ptr<platform::Template>, std::less<>> templates;
    if (auto it = templates.find(name); it != templates.end()) return it->second.get();
    const std::string file_name = std::string(name) + ".template";
    const auto names = ContentFiles::instance().names();
    if (std::find(names.begin(), names.end(), file_name) == names.end()) return nullptr;
    auto file = std::make_shared<const SceneFile>(
        parse_scene_file("content/" + file_name, ContentFiles::instance().text(file_name)));
    const Block* head = file->blocks.empty() ? nullptr : &file->blocks.front();
    const std::string* root_name = head && head->kind == "template" ? head->attribute("name") : nullptr;
    if (!root_name)
        throw ContentError(file->path, head ? head->line : 1, "a template starts [template name=\"...\"]");
    auto t = std::make_unique<platform::Template>();
    t->name = *root_name;
    // Read once, unless a folder is being edited: then every clone reads the file afresh.
    t->build = [file, file_name](SceneObject& root) {
        SceneBuilder builder(root.runtime(), ComponentTypes::game());
        const ContentFiles& files = ContentFiles::instance();
        if (files.folder().empty())
            builder.build_under(root, *file);
        else
            builder.build_under(root, parse_scene_file("content/" + file_name, files.text(file_name)));
    };
    return templates.emplace(std::string(name), std::move(t)).first->second.get();
}

std::vector<SceneObject*> build_scene_file(platform::Runtime& runtime, std::string_view name,
                                           const RunSettings& settings) {
    const std::string path = "content/" + std::string(name) + ".scene";
    SceneBuilder builder(runtime, ComponentTypes::game(), settings);
    builder.build(parse_scene_file(path, ContentFiles::instance().text(std::string(name) + ".scene")));
    return builder.roots();
}

std::string quoted(std::string_view text) {
    std::string q = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') q.push_back('\\');
        q.push_back(c);
    }
    return q + "\"";
}

}  // namespace content
