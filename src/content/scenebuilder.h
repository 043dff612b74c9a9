#pragma once
// The one builder of scenes from content files: each [node] block makes an object, each
// [component] block adds a component to the last node (or to the one its node="PATH" names) and
// sets its fields from its property lines, in the file's order, which is the order the objects
// come to life in; a [fields] block sets more fields on a component added earlier, once the
// objects they name exist; one [fields] block may set the same values on several scripts. A [build]
// block runs a piece of the scene that code makes (a rule, not a layout), and the objects it made
// may be named from then on. References are paths from the scene's root, resolved among the
// objects the file has made so far. [each] sets lines on every component of a type under a node,
// [rectangles] lays out everything under a node, and a `$NAME` value is a run setting the caller
// hands over.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/componenttypes.h"
#include "content/scenefile.h"
#include "platform/fields.h"

namespace platform {
class Runtime;
class SceneObject;
}  // namespace platform

namespace content {

// What a file's `$NAME` stands for: values only the running game knows (the daily reward's wait, a
// link the launch chose), each written as the file would write it ("\"https://...\"", "86400").
using RunSettings = std::map<std::string, std::string, std::less<>>;

// The pieces a scene's code makes, by the name a [build name="NAME" node="PATH"] block calls them;
// each is given the object at PATH.
using Pieces = std::map<std::string, std::function<void(platform::SceneObject&)>, std::less<>>;

class SceneBuilder final : public platform::References {
public:
    SceneBuilder(platform::Runtime& runtime, const ComponentTypes& types, const RunSettings& settings = {},
                 Pieces pieces = {});
    // Builds the file into the current scene; a wrong line throws ContentError naming it.
    void build(const SceneFile& file);
    // Builds a template's file under the clone's root: nodes without a parent go under it, blocks
    // before the first node belong to it, and "." is its path.
    void build_under(platform::SceneObject& root, const SceneFile& file);

    // The objects made at the scene's root so far, in the order made.
    const std::vector<platform::SceneObject*>& roots() const { return roots_; }

    platform::SceneObject* object(std::string_view path, std::string& error) override;
    const void* asset(std::string_view kind, std::string_view name) override;
    std::vector<platform::SceneObject*> objects(std::string_view path) override;

private:
    void build_node(const Block& b);
    void set_node_properties(platform::SceneObject& o, const Block& b);
    void build_component(const Block& b);
    void set_fields(const Block& b);
    void set_property(const ComponentType& type, const std::string& type_name, platform::Component& c,
                      const Property& p);
    void build_piece(const Block& b);
    void remember(platform::SceneObject& o, std::string path);
    void remember_below(platform::SceneObject& o, const std::string& path);
    void build_physics(const Block& b);
    void build_each(const Block& b);
    void build_rectangles(const Block& b);
    void include(const Block& b);
    // "@PATH Type.operation [argument]": the script and the operation a listener calls.
    struct Call {
        platform::Component* script;
        const platform::Operation* operation;
        std::string_view argument;
    };
    Call call(const Property& p);
    void bind_listener(platform::Component& c, const Property& p);
    void show_saved_number(platform::Component& c, const Property& p);
    // The text itself, or the run setting a `$NAME` text names.
    std::string_view setting_or(std::string_view text, int line) const;
    void bind_event(platform::Component& c, const Property& p);
    [[noreturn]] void fail(int line, const std::string& what) const;

    platform::Runtime& runtime_;
    const ComponentTypes& types_;
    RunSettings settings_;
    Pieces pieces_;
    const SceneFile* file_ = nullptr;
    std::map<std::string, std::vector<platform::SceneObject*>, std::less<>> by_path_;
    std::map<const platform::SceneObject*, std::string> paths_;
    platform::SceneObject* last_ = nullptr;
    platform::SceneObject* root_ = nullptr;
    std::vector<platform::SceneObject*> roots_;
};

// The scene file named `name` ("paddock" for content/paddock.scene), read.
SceneFile read_scene_file(std::string_view name);
// Builds the scene file named `name`, its includes with it, with the run settings its `$NAME`
// values stand for and the pieces its [build] blocks call; the objects it made at the scene's
// root, in order.
std::vector<platform::SceneObject*> build_scene_file(platform::Runtime& runtime, std::string_view name,
                                                     const RunSettings& settings = {},
                                                     const Pieces& pieces = {});
// A text as a file writes it: in double quotes, with \" and \\ inside.
std::string quoted(std::string_view text);
// The template content/NAME.template describes, read once; nullptr for no such file.
const platform::Template* find_template(std::string_view name);
// The template's tree built as ordinary objects, not a clone: under `parent` at `at`, its root
// named as the template says (a street prop, which the dumps show as the street's own). No such
// file throws ContentError.
platform::SceneObject& build_in_place(platform::SceneObject& parent, std::string_view name,
                                      platform::Vec3 at);

}  // namespace content
