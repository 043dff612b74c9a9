#pragma once
// The one builder of scenes from content files: each [node] block makes an object, each
// [component] block adds a component to the last node (or to the one its node="PATH" names) and
// sets its fields from its property lines, in the file's order, which is the order the objects
// come to life in; a [fields] block sets more fields on a component added earlier, once the
// objects they name exist. References are paths from the scene's root, resolved among the objects the
// file has made so far. [each] sets lines on every component of a type under a node, [rectangles]
// lays out everything under a node, and a `$NAME` value is a run setting the caller hands over.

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

class SceneBuilder final : public platform::References {
public:
    SceneBuilder(platform::Runtime& runtime, const ComponentTypes& types, const RunSettings& settings = {});
    // Builds the file into the current scene; a wrong line throws ContentError naming it.
    void build(const SceneFile& file);
    // Builds a template's file under the clone's root: nodes without a parent go under it, blocks
    // before the first node belong to it, and "." is its path.
    void build_under(platform::SceneObject& root, const SceneFile& file);

    // The objects made at the scene's root so far, in the order made.
    const std::vector<platform::SceneObject*>& roots() const { return roots_; }

    platform::SceneObject* object(std::string_view path, std::string& error) override;
    const void* asset(std::string_view kind, std::string_view name) override;

private:
    void build_node(const Block& b);
    void build_component(const Block& b);
    void build_physics(const Block& b);
    void build_each(const Block& b);
    void build_rectangles(const Block& b);
    void set_properties(platform::Component& c, const ComponentType& type, std::string_view type_name,
                        const Block& b);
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
    [[noreturn]] void fail(int line, const std::string& what) const;

    platform::Runtime& runtime_;
    const ComponentTypes& types_;
    RunSettings settings_;
    const SceneFile* file_ = nullptr;
    std::map<std::string, std::vector<platform::SceneObject*>, std::less<>> by_path_;
    platform::SceneObject* last_ = nullptr;
    platform::SceneObject* root_ = nullptr;
    std::vector<platform::SceneObject*> roots_;
};

// Builds the scene file named `name` ("paddock" for content/paddock.scene), its includes with it;
// the objects it made at the scene's root, in order.
std::vector<platform::SceneObject*> build_scene_file(platform::Runtime& runtime, std::string_view name,
                                                     const RunSettings& settings = {});
// A text as a file writes it: in double quotes, with \" and \\ inside.
std::string quoted(std::string_view text);
// The template content/NAME.template describes, read once; nullptr for no such file.
const platform::Template* find_template(std::string_view name);

}  // namespace content
