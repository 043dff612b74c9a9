#include "content/scenebuilder.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "content/assets.h"
#include "content/contenterror.h"
#include "content/contentfiles.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace content {

using platform::SceneObject;

SceneBuilder::SceneBuilder(platform::Runtime& runtime, const ComponentTypes& types,
                           const RunSettings& settings, Pieces pieces)
    : runtime_(runtime), types_(types), settings_(settings), pieces_(std::move(pieces)) {}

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
    remember(root, ".");
    build(file);
}

void SceneBuilder::build(const SceneFile& file) {
    file_ = &file;
    for (const Block& b : file.blocks) {
        if (b.kind == "node")
            build_node(b);
        else if (b.kind == "component")
            build_component(b);
        else if (b.kind == "fields")
            set_fields(b);
        else if (b.kind == "build")
            build_piece(b);
        else if (b.kind == "physics")
            build_physics(b);
        else if (b.kind == "template" && root_)
            set_node_properties(*root_, b);  // the root's own: a street prop's tag
        else if (b.kind == "include")
            include(b);
        else if (b.kind == "each")
            build_each(b);
        else if (b.kind == "rectangles")
            build_rectangles(b);
        else
            fail(b.line, "no block kind \"" + b.kind +
                             "\" (node, component, fields, each, rectangles, build, physics, include)");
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

std::vector<SceneObject*> SceneBuilder::objects(std::string_view path) {
    const auto it = by_path_.find(path);
    return it == by_path_.end() ? std::vector<SceneObject*>{} : it->second;
}

void SceneBuilder::remember(SceneObject& o, std::string path) {
    by_path_[path].push_back(&o);
    paths_.emplace(&o, std::move(path));
}

// The objects under `o` that the file has not made, each under its path, in the order of the
// tree: what a piece of code made, for the lines after it to name.
void SceneBuilder::remember_below(SceneObject& o, const std::string& path) {
    for (SceneObject* c : o.children()) {
        auto it = paths_.find(c);
        if (it == paths_.end()) {
            remember(*c, path + "/" + c->name());
            it = paths_.find(c);
        }
        remember_below(*c, it->second);
    }
}

// [build name="NAME" node="PATH"]: the scene's code makes that piece at this point of the file; a
// piece given the wrong object throws std::invalid_argument.
void SceneBuilder::build_piece(const Block& b) {
    const std::string* name = b.attribute("name");
    if (!name) fail(b.line, "a build needs a name=\"...\"");
    const auto piece = pieces_.find(*name);
    if (piece == pieces_.end()) fail(b.line, "no piece \"" + *name + "\" in this scene's code");
    const std::string* at = b.attribute("node");
    if (!at) fail(b.line, "a build needs a node=\"...\"");
    std::string why;
    SceneObject* o = object(*at, why);
    if (!o) fail(b.line, "the node should be " + why);
    if (!b.properties.empty()) fail(b.properties.front().line, "a build has no properties");
    try {
        piece->second(*o);
    } catch (const std::invalid_argument& e) {
        fail(b.line, e.what());
    }
    remember_below(*o, paths_.at(o));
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
    remember(o, path);
    if (!parent) roots_.push_back(&o);
    last_ = &o;
    set_node_properties(o, b);
}

void SceneBuilder::set_node_properties(SceneObject& o, const Block& b) {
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
        } else if (p.key == "look_at") {
            // Turned to face a point of its parent's space from where it stands, as a camera is
            // aimed at the rider.
            platform::Vec3 v;
            if (e = platform::fields::read(p.value, v); e.empty())
                o.set_local_rotation(platform::Quat::look_rotation(v - o.local_position()));
        } else if (p.key == "tag") {
            std::string v;
            if (e = platform::fields::read(p.value, v); e.empty()) o.set_tag(v);
        } else {
            fail(p.line,
                 "no node property \"" + p.key + "\" (position, rotation, look_at, scale, active, tag)");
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
    try {
        c = &type->add(*o, b, *this);
    } catch (const std::invalid_argument& e) {
        fail(b.line, e.what());
    }
    for (const Property& p : b.properties) set_property(*type, *type_name, *c, p);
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
        if (platform::Component* c = type->find(o))
            for (const Property& p : b.properties) set_property(*type, *type_name, *c, p);
        for (SceneObject* child : o.children()) visit(*child);
    };
    visit(*top);
}

namespace {

constexpr float kCanvasWidth = 1920, kCanvasHeight = 1080;  // what a scene's rects are drawn on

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

// A widget on the screen keeps to the edge or the middle that its third of the reference canvas
// is at, on each axis, so a wide screen spreads counters and corner buttons out to its edges; a
// group spread on the screen covers it, and its widgets do the same.
void spread_on_screen(SceneObject& o) {
    if (o.get<platform::RectTransform>()) return;
    auto& r = o.add<platform::RectTransform>();
    const auto* w = o.get<platform::Widget>();
    if (!w) {
        r.size = {0, 0};
        r.fill = {1, 1};
        for (SceneObject* c : o.children()) spread_on_screen(*c);
        return;
    }
    auto third = [](float from, float length, float canvas) {
        const float centre = from + length / 2;
        return centre < canvas / 3 ? 0.0f : centre > canvas * 2 / 3 ? 1.0f : 0.5f;
    };
    r.anchor = r.pivot = {third(w->rect.x, w->rect.width, kCanvasWidth),
                          third(w->rect.y, w->rect.height, kCanvasHeight)};
    r.size = {w->rect.width, w->rect.height};
    r.position = {w->rect.x + r.pivot.x * w->rect.width - r.anchor.x * kCanvasWidth,
                  w->rect.y + r.pivot.y * w->rect.height - r.anchor.y * kCanvasHeight};
    for (SceneObject* c : o.children()) place_in_rectangles(*c, {w->rect.x, w->rect.y});
}

// A group on the screen is a panel drawn on the whole reference canvas: it stays whole in the
// middle of any screen, scaled to fit, and its parts together on it.
void place_on_screen(SceneObject& o, const std::vector<std::string>& spread) {
    if (o.get<platform::RectTransform>()) return;
    if (o.get<platform::Widget>() || std::find(spread.begin(), spread.end(), o.name()) != spread.end()) {
        spread_on_screen(o);
        return;
    }
    auto& r = o.add<platform::RectTransform>();
    r.anchor = r.pivot = {0.5f, 0.5f};
    r.size = {kCanvasWidth, kCanvasHeight};
    r.fit = true;
    for (SceneObject* c : o.children()) place_in_rectangles(*c, {0, 0});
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
    std::vector<std::string> spread;
    for (const Property& p : b.properties) {
        if (p.key != "spread") fail(p.line, "rectangles takes only spread = NAMES");
        for (std::size_t at = 0; at < p.value.size();) {
            const std::size_t space = std::min(p.value.find(' ', at), p.value.size());
            if (space > at) spread.emplace_back(p.value.substr(at, space - at));
            at = space + 1;
        }
    }
    for (SceneObject* c : top->children()) place_on_screen(*c, spread);
}

// Fields set later than the component was added: they name objects made after it. With several
// types and nodes, paired in order, the same lines set the fields of each: scripts that keep
// copies of the same values (the run flow's and the rider controller's track).
void SceneBuilder::set_fields(const Block& b) {
    const std::string* types = b.attribute("type");
    const std::string* nodes = b.attribute("node");
    if (!types || !nodes) fail(b.line, "fields need a type=\"...\" and a node=\"...\"");
    auto words = [](std::string_view text) {
        std::vector<std::string> out;
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t space = std::min(text.find(' ', at), text.size());
            out.emplace_back(text.substr(at, space - at));
            at = space + 1;
        }
        return out;
    };
    const auto type_names = words(*types);
    const auto paths = words(*nodes);
    if (type_names.size() != paths.size())
        fail(b.line, "fields name as many nodes as types (" + std::to_string(type_names.size()) + " types, " +
                         std::to_string(paths.size()) + " nodes)");
    for (std::size_t i = 0; i < type_names.size(); ++i) {
        const ComponentType* type = types_.find(type_names[i]);
        if (!type) fail(b.line, "no component type \"" + type_names[i] + "\"");
        std::string why;
        SceneObject* o = object(paths[i], why);
        if (!o) fail(b.line, "the node should be " + why);
        platform::Component* c = type->find(*o);
        if (!c) fail(b.line, "the node holds no " + type_names[i] + " yet");
        for (const Property& p : b.properties) set_property(*type, type_names[i], *c, p);
    }
}

void SceneBuilder::set_property(const ComponentType& type, const std::string& type_name,
                                platform::Component& c, const Property& p) {
    if (p.key.starts_with("on_")) {
        bind_listener(c, p);
        return;
    }
    if (p.key == "saved_number") {
        show_saved_number(c, p);
        return;
    }
    if (p.key == "enabled") {
        // Scripts and sound sources a later rule switches on (the rider controller after "GO!").
        bool on = true;
        if (!platform::fields::read(p.value, on).empty()) fail(p.line, "enabled should be true or false");
        if (auto* script = dynamic_cast<platform::Behaviour*>(&c))
            script->set_enabled(on);
        else if (auto* source = dynamic_cast<platform::AudioSource*>(&c))
            source->set_enabled(on);
        else
            fail(p.line, "only a script or a sound source is switched off in a file");
        return;
    }
    const platform::Field* f = type.bindings->field(p.key);
    if (!f) fail(p.line, "no field \"" + p.key + "\" in " + type_name);
    if (std::string e = f->set(c, setting_or(p.value, p.line), *this); !e.empty())
        fail(p.line, type_name + "." + p.key + " (" + std::string(f->type) + ") should be " + e);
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
    if (p.key == "on_event" && dynamic_cast<platform::Animator*>(&c)) {
        bind_event(c, p);
        return;
    }
    if (auto* button = dynamic_cast<platform::Button*>(&c)) {
        if (p.key == "on_click") {
            const Call k = call(p);
            if (std::string e = k.operation->bind(*button, *k.script, k.argument, *this); !e.empty())
                fail(p.line, std::string(k.operation->name) + "'s argument should be " + e);
            return;
        }
        if (p.key == "on_click_hide" || p.key == "on_click_show") {
            const bool show = p.key == "on_click_show";
            const std::size_t space = p.value.find(' ');
            SceneObject* target = nullptr;
            if (std::string e = platform::fields::read_value(p.value.substr(0, space), target, *this);
                !e.empty())
                fail(p.line, p.key + "'s object should be " + e);
            if (space == std::string::npos) fail(p.line, p.key + " is written @PATH NAME");
            button->add_listener([target, show] { target->set_active(show); }, p.value.substr(space + 1));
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

// on_event = EVENT @PATH Type.operation [argument]: the animator's clip event calls the operation,
// each line one more handler, in order (the hoof beats at their volumes).
void SceneBuilder::bind_event(platform::Component& c, const Property& p) {
    const std::size_t space = p.value.find(' ');
    if (space == std::string::npos || space == 0)
        fail(p.line, "on_event is written EVENT @PATH Type.operation");
    Property rest = p;
    rest.value = p.value.substr(space + 1);
    const Call k = call(rest);
    std::function<void()> action;
    if (std::string e = k.operation->action(*k.script, k.argument, *this, action); !e.empty())
        fail(p.line, std::string(k.operation->name) + "'s argument should be " + e);
    static_cast<platform::Animator&>(c).on_event(p.value.substr(0, space), std::move(action));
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

namespace {

// content/NAME.template read once, with its root's name; nullptr for no such file.
struct TemplateFile {
    std::string file_name;
    std::shared_ptr<const SceneFile> file;
    std::string root_name;
    platform::Quat rotation = platform::Quat::identity();  // the template's own, clones are made with
};
const TemplateFile* template_file(std::string_view name) {
    static std::map<std::string, TemplateFile, std::less<>> files;
    if (auto it = files.find(name); it != files.end()) return &it->second;
    const std::string file_name = std::string(name) + ".template";
    const auto names = ContentFiles::instance().names();
    if (std::find(names.begin(), names.end(), file_name) == names.end()) return nullptr;
    auto file = std::make_shared<const SceneFile>(
        parse_scene_file("content/" + file_name, ContentFiles::instance().text(file_name)));
    const Block* head = file->blocks.empty() ? nullptr : &file->blocks.front();
    const std::string* root_name = head && head->kind == "template" ? head->attribute("name") : nullptr;
    if (!root_name)
        throw ContentError(file->path, head ? head->line : 1, "a template starts [template name=\"...\"]");
    // [template name="arrow" rotation="-90 0 0"]: the turn it is stored with, in Euler degrees.
    platform::Quat rotation = platform::Quat::identity();
    if (const std::string* turn = head->attribute("rotation")) {
        platform::Vec3 v;
        if (!platform::fields::read(*turn, v).empty())
            throw ContentError(file->path, head->line, "a template's rotation should be three numbers");
        rotation = platform::Quat::euler(v.x, v.y, v.z);
    }
    const std::string root = *root_name;
    return &files.emplace(std::string(name), TemplateFile{file_name, std::move(file), root, rotation})
                .first->second;
}

// Builds the template's blocks under `root`; read once, unless a folder is being edited: then
// every build reads the file afresh.
void build_template_file(SceneObject& root, const TemplateFile& t) {
    SceneBuilder builder(root.runtime(), ComponentTypes::game());
    const ContentFiles& files = ContentFiles::instance();
    if (files.folder().empty())
        builder.build_under(root, *t.file);
    else
        builder.build_under(root, parse_scene_file("content/" + t.file_name, files.text(t.file_name)));
}

}  // namespace

const platform::Template* find_template(std::string_view name) {
    static std::map<std::string, std::unique_ptr<platform::Template>, std::less<>> templates;
    if (auto it = templates.find(name); it != templates.end()) return it->second.get();
    const TemplateFile* file = template_file(name);
    if (!file) return nullptr;
    auto t = std::make_unique<platform::Template>();
    t->name = file->root_name;
    t->rotation = file->rotation;
    t->build = [file](SceneObject& root) { build_template_file(root, *file); };
    return templates.emplace(std::string(name), std::move(t)).first->second.get();
}

SceneObject& build_in_place(SceneObject& parent, std::string_view name, platform::Vec3 at) {
    const TemplateFile* file = template_file(name);
    if (!file) throw ContentError("content/" + std::string(name) + ".template", 1, "no such template file");
    SceneObject& root = parent.runtime().scene().create(file->root_name, &parent);
    root.set_local_position(at);
    build_template_file(root, *file);
    return root;
}

SceneFile read_scene_file(std::string_view name) {
    const std::string file = std::string(name) + ".scene";
    return parse_scene_file("content/" + file, ContentFiles::instance().text(file));
}

std::vector<SceneObject*> build_scene_file(platform::Runtime& runtime, std::string_view name,
                                           const RunSettings& settings, const Pieces& pieces) {
    SceneBuilder builder(runtime, ComponentTypes::game(), settings, pieces);
    builder.build(read_scene_file(name));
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
