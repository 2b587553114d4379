#pragma once
// An object's path: the names from the root down, joined by '/', as in "Root/Arm/Hand". Where
// siblings (or roots) share a name, the first keeps the plain name and each later one gets its
// index among them: "Root/Kid", "Root/Kid[1]", "Root/Kid[2]". The trace, the log and the dump name
// objects this way.

#include <string>
#include <string_view>

namespace korvex {

class GameObject;

/// The path of one object, cached by its scene until the hierarchy or a name changes
/// (ObjectPaths in inspect/ for many at once).
std::string object_path(const GameObject& object);

/// The path worked out afresh: walks the object's ancestors and their siblings (and, for a root,
/// the roots before it).
std::string walk_object_path(const GameObject& object);

/// `name`, or `name[index]` for the index-th later sibling of that name.
std::string object_path_step(std::string_view name, std::size_t index);

}  // namespace korvex
