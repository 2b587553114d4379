#include "korvex/host/inspect/world_dump.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvex/host/inspect/object_path.h"
#include "korvex/host/inspect/value_json.h"
#include "korvex/host/render/mesh.h"
#include "korvex/host/runtime/scene_random.h"
#include "korvex/host/runtime/state_machine.h"
#include "korvex/host/services/calendar_system.h"
#include "korvex/host/services/clock.h"
#include "korvex/host/services/device_locale.h"
#include "korvex/host/services/memory_statistics.h"
#include "korvex/host/services/time_settings.h"
#include "korvex/host/world.h"

namespace korvex {

namespace {

using Json = nlohmann::ordered_json;

Json vector_json(Vector3 v) { return scalar_json(Scalar(v)); }
Json quaternion_json(Quaternion q) {
    return Json::array({float_json(q.x), float_json(q.y), float_json(q.z), float_json(q.w)});
}
// The two forms of the rotation differ in what they keep. Euler angles are wrapped into [0, 360),
// so a turn of -90 degrees about Y reads as about 270, and near X = 90 or 270 the Z turn is folded
// into Y. The quaternion gives the four components as they are.
Json placement_json(Vector3 position, Quaternion rotation, Vector3 scale) {
    Json j;
    j["position"] = vector_json(position);
    j["rotation"] = vector_json(rotation.euler_angles());
    j["quaternion"] = quaternion_json(rotation);
    j["scale"] = vector_json(scale);
    return j;
}

// Starts from an explicit object so that an empty list gives {}; a default Json would print as
// null. Two fields of one name would share a key, and the later value would stand.
Json fields_json(const Fields& fields, const ObjectNamer& namer) {
    Json j = Json::object();
    for (const FieldInfo& f : fields.list()) j[std::string(f.name)] = field_json(f, &namer);
    return j;
}

// Declared fields and run state are gathered in separate lists. "fields" is present even when it
// is empty, while "state" is left out when there is nothing to show.
Json component_json(Component& c, const ObjectNamer& namer) {
    Json j;
    j["class"] = std::string(c.class_name());
    if (const auto* m = dynamic_cast<const StateMachine*>(&c)) j["machine"] = m->name();
    j["enabled"] = c.enabled();
    Fields fields;
    c.describe(fields);
    j["fields"] = fields_json(fields, namer);
    Fields state;
    c.describe_state(state);
    if (!state.list().empty()) j["state"] = fields_json(state, namer);
    return j;
}

Json object_json(const GameObject& g, const std::string& path, const ObjectNamer& namer) {
    Json j;
    j["path"] = path;
    j["name"] = g.name();
    j["active"] = g.active_self();
    j["active_in_hierarchy"] = g.active_in_hierarchy();
    j["layer"] = g.layer();
    j["keep_alive"] = g.keep_alive();
    const Transform& t = g.transform();
    j["local"] = placement_json(t.local_position(), t.local_rotation(), t.local_scale());
    j["world"] = placement_json(t.position(), t.rotation(), t.lossy_scale());
    auto components = Json::array();
    for (const auto& c : g.components()) components.push_back(component_json(*c, namer));
    j["components"] = std::move(components);
    return j;
}

Json vectors_json(const std::vector<Vector3>& list) {
    auto out = Json::array();
    for (const Vector3& v : list) out.push_back(vector_json(v));
    return out;
}

/// The bytes of a vector's elements, for comparing and hashing mesh data bit for bit.
template <class T>
std::string_view bytes_of(const std::vector<T>& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)};
}

std::size_t mesh_data_hash(const Mesh& mesh) {
    std::size_t h = std::hash<std::string_view>{}(bytes_of(mesh.vertices));
    const auto mix = [&h](std::size_t x) { h ^= x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string_view>{}(bytes_of(mesh.normals)));
    mix(std::hash<std::string_view>{}(bytes_of(mesh.uv)));
    for (const auto& indices : mesh.submeshes) mix(std::hash<std::string_view>{}(bytes_of(indices)) + indices.size());
    return h;
}

bool same_mesh_data(const Mesh& a, const Mesh& b) {
    if (bytes_of(a.vertices) != bytes_of(b.vertices) || bytes_of(a.normals) != bytes_of(b.normals) ||
        bytes_of(a.uv) != bytes_of(b.uv) || a.submeshes.size() != b.submeshes.size())
        return false;
    for (std::size_t i = 0; i < a.submeshes.size(); ++i)
        if (bytes_of(a.submeshes[i]) != bytes_of(b.submeshes[i])) return false;
    return true;
}

/// Counts and bounds first, then the data; each sub-mesh's triangles as [a, b, c] triples, one to
/// a line, with a short last one when a code-built mesh has a stray index or two. With `data_of`,
/// the index of an earlier mesh of the same data, which stands for the data.
Json mesh_json(const Mesh& mesh, std::optional<std::size_t> data_of = std::nullopt) {
    Json j;
    j["name"] = mesh.name;
    j["vertex_count"] = mesh.vertex_count();
    j["index_count"] = mesh.index_count();
    const Bounds b = mesh.bounds();
    j["bounds"] = Json{{"min", vector_json(b.min)}, {"max", vector_json(b.max)}};
    if (data_of) {
        j["data_of"] = *data_of;
        return j;
    }
    j["vertices"] = vectors_json(mesh.vertices);
    j["normals"] = vectors_json(mesh.normals);
    auto uv = Json::array();
    for (const Vector2& t : mesh.uv) uv.push_back(Json::array({float_json(t.x), float_json(t.y)}));
    j["uv"] = std::move(uv);
    auto submeshes = Json::array();
    for (const auto& indices : mesh.submeshes) {
        auto triangles = Json::array();
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            auto t = Json::array();
            for (std::size_t k = i; k < std::min(i + 3, indices.size()); ++k) t.push_back(indices[k]);
            triangles.push_back(std::move(t));
        }
        submeshes.push_back(Json{{"index_count", indices.size()}, {"triangles", std::move(triangles)}});
    }
    j["submeshes"] = std::move(submeshes);
    return j;
}

/// Two-space indented like nlohmann's pretty form, except that an array of plain values (a vector,
/// a colour, a list of names) stays on one line. Invalid UTF-8 in texts is replaced.
void write_pretty(const Json& j, std::string& out, int indent) {
    // Compact form, with non-ASCII text kept as it is. The replace handler matters: with
    // nlohmann's default one, dump throws on invalid UTF-8 and no text would come out at all.
    const auto plain = [](const Json& v) { return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); };
    const auto newline = [&](int level) {
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    // The caller has already written the indentation or key in front of this value, so the opening
    // bracket goes out at once. Members sit one level deeper, and the closing bracket returns to
    // indent.
    if (j.is_object()) {
        if (j.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, value] : j.items()) {
            if (!first) out += ',';
            first = false;
            newline(indent + 1);
            out += plain(Json(key));
            out += ": ";
            write_pretty(value, out, indent + 1);
        }
        newline(indent);
        out += '}';
    } else if (j.is_array()) {
        // One object or array among the elements is enough to break the whole array over lines. So
        // [[0, 1, 2], [2, 1, 3]] puts each triple on its own line, and each triple, being flat,
        // stays whole.
        const bool flat = std::none_of(j.begin(), j.end(), [](const Json& v) { return v.is_structured(); });
        if (j.empty() || flat) {
            out += '[';
            for (std::size_t i = 0; i < j.size(); ++i) {
                if (i) out += ", ";
                out += plain(j[i]);
            }
            out += ']';
            return;
        }
        out += '[';
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (i) out += ',';
            newline(indent + 1);
            write_pretty(j[i], out, indent + 1);
        }
        newline(indent);
        out += ']';
    } else {
        out += plain(j);
    }
}

/// The clock, the device locale and the memory statistics, each once the run made or pinned it.
void add_device_json(const World& world, Json& root) {
    const ServiceTable& services = world.services();
    const CalendarSystem* calendar = services.find<CalendarSystem>();
    const TimeSettings pins = calendar ? calendar->pinned() : TimeSettings{};
    if (const Clock* clock = services.find<Clock>()) {
        const Ticks utc = clock->utc_ticks();
        const std::string zone = clock->time_zone();
        Json j;
        j["now"] = format_wall_time(clock->local_ticks());
        j["utc"] = format_wall_time(utc, 0);
        j["time_zone"] = zone.empty() ? Json(nullptr) : Json(zone);
        j["pinned"] = clock->pinned();
        j["pinned_now"] = pins.now ? Json(format_wall_time(pins.now->ticks, pins.now->utc_offset_seconds)) : Json(nullptr);
        j["pinned_time_zone"] = pins.time_zone ? Json(*pins.time_zone) : Json(nullptr);
        root["clock"] = std::move(j);
    }
    if (const DeviceLocale* locale = services.find<DeviceLocale>()) {
        Json j;
        j["id"] = locale->id();
        j["calendar"] = locale->calendar();
        j["first_day"] = std::string(day_name(locale->first_day()));
        j["week_rule"] = std::string(week_rule_name(locale->week_rule()));
        j["minimal_days"] = locale->minimal_days();
        j["pinned_locale"] = pins.locale ? Json(*pins.locale) : Json(nullptr);
        j["first_day_pinned"] = locale->first_day_overridden();
        j["week_rule_pinned"] = locale->week_rule_overridden();
        root["locale"] = std::move(j);
    }
    if (const MemoryStatistics* memory = services.find<MemoryStatistics>())
        root["memory"] = {{"allocated_bytes", memory->allocated_bytes()}, {"measure", memory->measure()}};
    // The seeded generator once something drew from it: where the sequence stands.
    if (const SceneRandom* random = services.find<SceneRandom>())
        root["random"] = {{"seed", random->seed()}, {"draws", random->draws()}};
}

}  // namespace

nlohmann::ordered_json world_json(World& world) {
    const ObjectPaths paths(world.scene());
    const ObjectNamer namer = [&paths](const GameObject& g) { return Json(paths.path(g)); };

    Json root;
    root["frame"] = world.frame();
    root["time"] = time_json(world.time());
    const RenderBuffers& buffers = world.render_buffers();
    root["render_buffers"] = {{"width_factor", float_json(buffers.width_factor())},
                              {"height_factor", float_json(buffers.height_factor())},
                              {"width", RenderBuffers::scaled(world.settings().screen_width, buffers.width_factor())},
                              {"height", RenderBuffers::scaled(world.settings().screen_height, buffers.height_factor())}};
    root["platform"] = {{"name", std::string(platform_name(world.settings().platform))},
                        {"sleep_timeout", world.sleep_timeout()}};
    add_device_json(world, root);
    auto machines = Json::array();
    for (const StateMachine* m : world.machines()) {
        Json jm;
        jm["object"] = m->game_object().name();
        jm["path"] = paths.path(m->game_object());
        jm["machine"] = m->name();
        jm["state"] = m->active_state() ? Json(m->active_state()->name()) : Json(nullptr);
        auto vars = Json::object();
        for (const Variable& v : m->variables()) vars[v.name()] = variable_json(v);
        jm["variables"] = std::move(vars);
        // Actions with run state, in every state of the machine.
        auto actions = Json::array();
        Fields action_state;
        for (const auto& state : m->states())
            for (const auto& a : state->actions()) {
                action_state.clear();
                a->describe_state(action_state);
                if (action_state.list().empty()) continue;
                Json ja;
                ja["in_state"] = state->name();
                ja["index"] = a->index();
                ja["class"] = std::string(a->class_name());
                ja["state"] = fields_json(action_state, namer);
                actions.push_back(std::move(ja));
            }
        if (!actions.empty()) jm["actions"] = std::move(actions);
        // The last ray-cast hit, once a ray-cast action has stored one that is not the zeroed record.
        const RaycastHit& hit = m->last_raycast_hit();
        if (hit.collider.object_ref() != ObjectRef() || hit.point != Vector3::zero() || hit.normal != Vector3::zero() ||
            hit.distance != 0.0f) {
            Json jh;
            const GameObject* object = hit.game_object();
            jh["object"] = object ? Json(object->name()) : Json(nullptr);
            jh["path"] = object ? Json(paths.path(*object)) : Json(nullptr);
            jh["point"] = scalar_json(hit.point);
            jh["normal"] = scalar_json(hit.normal);
            jh["distance"] = float_json(hit.distance);
            jm["raycast_hit"] = std::move(jh);
        }
        // The last contact event the machine received, once it received one.
        if (const Contact& c = m->last_contact(); c.received()) {
            Json jc;
            const GameObject* other = c.other.get();
            jc["event"] = std::string(c.event);
            jc["object"] = other ? Json(other->name()) : Json(nullptr);
            jc["path"] = other ? Json(paths.path(*other)) : Json(nullptr);
            jc["point"] = scalar_json(c.point);
            jc["normal"] = scalar_json(c.normal);
            jm["contact"] = std::move(jc);
        }
        machines.push_back(std::move(jm));
    }
    root["machines"] = std::move(machines);

    auto objects = Json::array();
    for (const GameObject* g : paths.order()) objects.push_back(object_json(*g, paths.path(*g), namer));
    root["objects"] = std::move(objects);

    auto materials = Json::array();
    for (const AssetRef& a : world.scene().assets()) {
        const auto* material = dynamic_cast<const Material*>(a.get());
        if (!material) continue;
        Json jm;
        jm["name"] = material->name;
        jm["shader"] = material->shader.empty() ? Json(nullptr) : Json(material->shader);
        auto colors = Json::object();
        for (const auto& [property, color] : material->colors) colors[property] = scalar_json(Scalar(color));
        jm["colors"] = std::move(colors);
        materials.push_back(std::move(jm));
    }
    root["materials"] = std::move(materials);

    // A mesh whose data is that of one written before it (copies, and merges of the same parts at
    // the same place) is written once: the later ones name the first by its index.
    auto meshes = Json::array();
    std::unordered_map<std::size_t, std::vector<std::pair<const Mesh*, std::size_t>>> written;
    for (const AssetRef& a : world.scene().assets()) {
        const auto* mesh = dynamic_cast<const Mesh*>(a.get());
        if (!mesh) continue;
        auto& same_hash = written[mesh_data_hash(*mesh)];
        const auto first =
            std::find_if(same_hash.begin(), same_hash.end(), [&](const auto& w) { return same_mesh_data(*w.first, *mesh); });
        if (first != same_hash.end()) {
            meshes.push_back(mesh_json(*mesh, first->second));
        } else {
            same_hash.emplace_back(mesh, meshes.size());
            meshes.push_back(mesh_json(*mesh));
        }
    }
    root["meshes"] = std::move(meshes);
    return root;
}

std::string dump_world(World& world) {
    std::string out;
    write_pretty(world_json(world), out, 0);
    // write_pretty stops right after the closing bracket, so the final line break is added here.
    out += '\n';
    return out;
}

}  // namespace korvex
