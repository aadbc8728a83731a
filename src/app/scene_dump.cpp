/*
 * Turns the engine's current scene into one JSON object and writes it to a file. scene_json starts
 * at the root objects and add_object recurses through their children, appending to one flat array,
 * so the hierarchy survives only in each entry's path. GameRun::finish calls the writer after the
 * last frame and turns a false return into exit code 1.
 */
#include "app/scene_dump.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_text.h"

namespace convoy {

namespace {

std::string class_name(const Component& component) {
    const char* mangled = typeid(component).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // rfind at position 0 matches only a leading prefix: "convoy::UiText" becomes "UiText".
    if (name.rfind("convoy::", 0) == 0) {
        name.erase(0, 8);
    }
    return name;
}

void add_object(const Engine& engine, const SceneObject& object, const std::string& parent_path,
                nlohmann::json& out) {
    // A child "Label" of root "Menu" gets "Menu/Label". Siblings with the same name share a path,
    // so it is no unique key.
    const std::string path = parent_path.empty() ? object.name() : parent_path + "/" + object.name();
    const glm::vec3 p = object.position();
    nlohmann::json entry = {{"name", object.name()},
                            {"path", path},
                            {"tag", object.tag()},
                            {"active", object.active_self()},
                            {"active_in_hierarchy", object.active_in_hierarchy()},
                            {"persistent", engine.survives_loads(object)},
                            {"position", {p.x, p.y, p.z}}};
    nlohmann::json components = nlohmann::json::array();
    for (const auto& c : object.components()) {
        components.push_back(class_name(*c));
    }
    entry["components"] = std::move(components);
    if (const auto* text = object.get_component<UiText>()) {
        entry["text"] = text->text;
    }
    // Pushed before the recursion, so a parent precedes its children.
    out.push_back(std::move(entry));
    for (const auto& child : object.children()) {
        add_object(engine, *child, path, out);
    }
}

}  // namespace

nlohmann::json scene_json(Engine& engine) {
    nlohmann::json objects = nlohmann::json::array();
    for (const SceneObject* root : engine.root_objects()) {
        add_object(engine, *root, "", objects);
    }
    return {{"TimeScale", engine.time().time_scale()},
            {"master_volume", engine.audio().master_volume()},
            {"screen", engine.screens().current()},
            {"objects", std::move(objects)}};
}

bool write_scene_dump(Engine& engine, const std::filesystem::path& file, std::string& error) {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        error = "cannot be opened for writing";
        return false;
    }
    out << scene_json(engine).dump(1) << "\n";
    // Forces buffered bytes out so that a late write error, such as a full disk, shows in the
    // check below instead of being lost in the destructor.
    out.flush();
    if (!out) {
        error = "could not be written";
        return false;
    }
    return true;
}

}  // namespace convoy
